#include "protocol/read_all_job.h"

namespace velmora::protocol {

JobStatus ReadAllJob::Tick(DeviceRecord& record, LinkQueue& link) {
  for (;;) {
    const int step = step_index_;
    const int state = step_state_;
    const std::size_t item = item_;
    const JobStatus status = TickOnce(record, link);
    if (status != JobStatus::kRunning || !pace().fast) return status;
    // Fast: go on until the job waits for a reply that has not come.
    if (state == 2 && step_state_ == 2 && step == step_index_ && item == item_) return status;
  }
}

JobStatus ReadAllJob::TickOnce(DeviceRecord& record, LinkQueue& link) {
  if (step_index_ == 0) {
    before_ = record;
    step_index_ = only_step_ > 0 ? only_step_ : 1;
    step_state_ = 0;
    total_ = 0;
    for (int step = step_index_; step <= LastStep(); ++step)
      total_ += static_cast<int>(ReadStepItems(step, record, settings_).size());
  }
  switch (RunStep(record, link)) {
    case StepResult::kRunning:
      return JobStatus::kRunning;
    case StepResult::kFailed:
      return JobStatus::kFailed;
    case StepResult::kEnded:
      break;
  }
  if (step_index_ >= LastStep()) {
    step_index_ = LastStep() + 1;  // every step done
    return JobStatus::kSucceeded;
  }
  ++step_index_;
  step_state_ = 0;
  return JobStatus::kRunning;
}

void ReadAllJob::Cancelled(DeviceRecord& record) {
  if (before_) record = *before_;
}

ReadAllJob::StepResult ReadAllJob::RunStep(DeviceRecord& record, LinkQueue& link) {
  switch (step_state_) {
    case 0:
      items_ = ReadStepItems(step_index_, record, settings_);
      item_ = 0;
      step_state_ = 1;
      return StepResult::kRunning;
    case 1:
      if (item_ >= items_.size()) return StepResult::kEnded;  // a side without channels
      asker_.Ask(link, items_[item_].request);
      step_state_ = 2;
      reply_wait_.Start(pace());
      return StepResult::kRunning;
    default: {
      // Looked at before the replies: a transaction over by now has put its
      // reply (if it got one) on the reply queue already.
      const bool line_idle = link.IsSendQueueEmpty();
      bool drained = false;
      if (TakeItemReply(record, link, drained)) {
        ++answered_;
        if (++item_ >= items_.size()) return StepResult::kEnded;
        step_state_ = 1;
        return StepResult::kRunning;
      }
      if (asker_.Missed(link, line_idle, drained) == RequestAsker::Verdict::kConflict) {
        failure_ = SequenceFailure::kAddressConflict;
        return StepResult::kFailed;
      }
      return reply_wait_.Spent(pace(), tick_ms()) ? StepResult::kFailed : StepResult::kRunning;
    }
  }
}

bool ReadAllJob::TakeItemReply(DeviceRecord& record, LinkQueue& link, bool& drained) {
  // Design timing takes one reply per tick; fast mode every reply that has come.
  do {
    const auto reply = link.PopReply();
    if (!reply) {
      drained = true;
      return false;
    }
    // A reply must answer this item's request, index bytes included: a late
    // answer to the previous channel or band block would fill the wrong place.
    if (ReplyMatches(items_[item_].request, *reply) && Answered(items_[item_].apply(record, *reply)))
      return true;
  } while (pace().fast);
  return false;
}

}  // namespace velmora::protocol
