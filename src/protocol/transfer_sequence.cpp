#include "protocol/transfer_sequence.h"

#include "protocol/fast_mode.h"
#include "protocol/meter_poll.h"
#include "protocol/proven_write_all_job.h"
#include "protocol/read_all_job.h"
#include "protocol/timer_request_id.h"
#include "protocol/write_all_job.h"

namespace velmora::protocol {

void TransferSequence::Start(int pre_delay_ms, SequenceKind kind, const DeviceRecord& device) {
  std::unique_ptr<SequenceJob> job;
  if (kind == SequenceKind::kReadAll) job = std::make_unique<ReadAllJob>(context_.settings);
  // A write-all ends proven by a read-back unless verification is off.
  if (kind == SequenceKind::kWriteAll && context_.settings.verify_after_write)
    job = std::make_unique<ProvenWriteAllJob>(context_.settings);
  else if (kind == SequenceKind::kWriteAll)
    job = std::make_unique<WriteAllJob>(context_.settings);
  Start(pre_delay_ms, device, std::move(job));
}

void TransferSequence::Start(int pre_delay_ms, const DeviceRecord& device,
                             std::unique_ptr<SequenceJob> job) {
  context_.timers.KillTimer(timer_code::kMeterPoll);
  RestoreLinkTiming();  // a restart while a fallen-back sequence ran
  address_ = device.address;
  pre_delay_ms_ = pre_delay_ms;
  pre_delay_settles_line_ = pre_delay_ms <= kLineSettlePreDelayMs;
  job_ = std::move(job);
  reported_units_ = 0;
  done_ = false;
  failed_ = false;
  cancel_requested_ = false;
  cancelled_ = false;
  fast_ = false;
  fell_back_ = false;
  baseline_taken_ = false;
  if (!job_) {  // a kind without a job: nothing to run
    End(true);
    return;
  }
  // A device that once missed replies in fast mode starts at design timing.
  fast_ = context_.settings.fast_mode && job_->follows_replies() &&
          !NeedsDesignTiming(context_.settings, device.chip_id);
  pre_delay_until_ms_ = context_.timers.NowMs() + pre_delay_ms;
  EndPreDelayWhenLineIsIdle();  // nothing on the line: no wait at all
  context_.timers.SetTimer(timer_code::kSequenceTick, fast_ ? kFastSequenceTickMs : job_->tick_ms());
}

void TransferSequence::EndPreDelayWhenLineIsIdle() {
  if (pre_delay_ms_ > 0 && pre_delay_settles_line_ && context_.link.IsSendQueueEmpty()) {
    pre_delay_ms_ = 0;
    pre_delay_until_ms_ = context_.timers.NowMs();
  }
}

bool TransferSequence::PreDelayRunning() {
  EndPreDelayWhenLineIsIdle();
  if (fast_) {
    const std::int64_t left = pre_delay_until_ms_ - context_.timers.NowMs();
    pre_delay_ms_ = left > 0 ? static_cast<int>(left) : 0;
    return left > 0;
  }
  if (pre_delay_ms_ < 1) return false;
  pre_delay_ms_ -= 100;
  return true;
}

bool TransferSequence::MissesLikeASlowDevice() {
  // Missed before carried, as the engine counts them: never more missed than carried.
  const std::uint64_t missed = context_.link.requests_missed();
  const LinkCount now{context_.link.requests_carried(), missed};
  if (now.requests != link_counts_.back().requests || now.missed != link_counts_.back().missed)
    link_counts_.push_back(now);
  while (link_counts_.size() > 1 && link_counts_[1].requests + kFallBackRequests <= now.requests)
    link_counts_.pop_front();
  return now.missed - link_counts_.front().missed >= kFallBackMisses;
}

void TransferSequence::FallBack() {
  SlowDown();
  fell_back_ = true;  // said when the sequence ends, unless it ends in an address conflict
}

void TransferSequence::SlowDown() {
  fast_ = false;
  if (!timing_to_restore_) timing_to_restore_ = context_.link.timing();
  context_.link.SetTiming(LinkTiming::Design());
  context_.timers.SetTimer(timer_code::kSequenceTick, job_->tick_ms());
}

void TransferSequence::RestoreLinkTiming() {
  if (!timing_to_restore_) return;
  context_.link.SetTiming(*timing_to_restore_);
  timing_to_restore_.reset();
}

DeviceRecord* TransferSequence::Device() {
  if (address_ == 0) return context_.devices.empty() ? &context_.placeholder : nullptr;
  return FindDevice(context_.devices, address_);
}

void TransferSequence::Tick() {
  if (done_) {  // a stray tick after the end
    context_.timers.KillTimer(timer_code::kSequenceTick);
    return;
  }
  if (cancel_requested_) {
    if (DeviceRecord* device = Device()) job_->Cancelled(*device);
    cancelled_ = true;
    End(true);
    return;
  }
  if (PreDelayRunning()) return;
  DeviceRecord* device = Device();
  if (!device) {
    End(true);
    return;
  }
  if (!baseline_taken_) {  // from the first step on: what came before is not this device's
    baseline_taken_ = true;
    link_counts_.assign(1, {context_.link.requests_carried(), context_.link.requests_missed()});
  }
  // Before the job's tick, so that it already runs at design timing: a fast
  // tick would send the next request at once after a reply that needed a retry.
  if (fast_ && job_->may_fall_back() && MissesLikeASlowDevice()) FallBack();
  if (fast_ && job_->wants_design_timing()) SlowDown();
  job_->set_pace({fast_, context_.timers.NowMs()});
  const JobStatus status = job_->Tick(*device, context_.link);
  if (job_->done_units() != reported_units_) {
    reported_units_ = job_->done_units();
    context_.owner.OnSequenceProgress(job_->kind(), reported_units_, job_->total_units());
  }
  if (status == JobStatus::kSucceeded && reported_units_ != job_->total_units())
    context_.owner.OnSequenceProgress(job_->kind(), job_->total_units(), job_->total_units());
  if (status != JobStatus::kRunning) End(status == JobStatus::kFailed);
}

void TransferSequence::End(bool failed) {
  done_ = true;
  cancel_requested_ = false;
  failed_ = failed;
  context_.timers.KillTimer(timer_code::kSequenceTick);
  RestoreLinkTiming();
  DeviceRecord* device = Device();
  // Two devices answering one address garble every answer: that is no sign
  // of a device too slow for fast mode, and the record says what it is.
  const bool conflict = failed && failure() == SequenceFailure::kAddressConflict;
  if (conflict && device) device->sync = SyncState::kAddressConflict;
  if (fell_back_ && !conflict && device) context_.owner.OnFastModeFallback(job_->kind(), *device);
  if (!context_.devices.empty())
    context_.timers.SetTimer(timer_code::kMeterPoll, MeterPoll::TickMs(context_.settings));
  context_.owner.OnSequenceEnded(job_ ? job_->kind() : SequenceKind::kEffectsDump, failed);
}

}  // namespace velmora::protocol
