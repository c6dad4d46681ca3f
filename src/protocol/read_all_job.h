#pragma once
// Kind 0: reads the whole parameter set, step by step, one request in flight.
// Each item costs at least two ticks (send, then take the reply); a step that
// sees no matching reply for kMissLimit ticks ends the read with failure, and
// what was read so far stays in the record.
//
// In fast mode a tick does everything up to the next wait for a reply: it
// takes every reply that has come, and as soon as the item's reply is among
// them it sends the next request. The miss limit keeps its time budget
// (kMissLimit design ticks), measured on the owner's clock.
//
// A request whose transaction is over without a valid reply (the link engine
// tried twice: the reply was lost or garbled on the way) is asked again, up to
// kAsks times in all, within the same budget (RequestAsker): a field master
// re-asks, and a slightly noisy line must not end a read of 138 requests. In
// fast mode the missed attempt has already put the sequence at design timing
// by then. A request garbled at every attempt of every ask ends the read at
// once as an address conflict (failure() says so).

#include <optional>

#include "model/program_settings.h"
#include "protocol/read_steps.h"
#include "protocol/request_asker.h"
#include "protocol/sequence_job.h"
#include "protocol/wait_budget.h"

namespace velmora::protocol {

class ReadAllJob : public SequenceJob {
 public:
  static constexpr int kMissLimit = 21;  // about 2 s at 100 ms per tick
  static constexpr int kAsks = RequestAsker::kAsks;

  // Every step, or only `only_step` (2 reads the 17 preset names alone).
  explicit ReadAllJob(const ProgramSettings& settings, int only_step = 0)
      : settings_(settings), only_step_(only_step) {}

  SequenceKind kind() const override { return SequenceKind::kReadAll; }
  bool follows_replies() const override { return true; }
  JobStatus Tick(DeviceRecord& record, LinkQueue& link) override;
  // Puts the record back as it was when the read began.
  void Cancelled(DeviceRecord& record) override;
  // Requests answered, of every request the read will make.
  int done_units() const override { return answered_; }
  int total_units() const override { return total_; }

  int step_index() const { return step_index_; }  // 0 before the first step, then 1..11
  int misses() const { return reply_wait_.ticks(); }
  // Times the current item's request went out.
  int asks() const { return asker_.asks(); }
  SequenceFailure failure() const override { return failure_; }

 private:
  enum class StepResult { kRunning, kEnded, kFailed };
  JobStatus TickOnce(DeviceRecord& record, LinkQueue& link);
  StepResult RunStep(DeviceRecord& record, LinkQueue& link);
  // State 2: whether the item's reply has come (the replies before it are
  // dropped). `drained`: the reply queue was found empty.
  bool TakeItemReply(DeviceRecord& record, LinkQueue& link, bool& drained);

  int LastStep() const { return only_step_ > 0 ? only_step_ : kReadSteps; }

  const ProgramSettings& settings_;
  int only_step_ = 0;
  std::optional<DeviceRecord> before_;
  int answered_ = 0;
  int total_ = 0;
  int step_index_ = 0;
  int step_state_ = 0;
  std::vector<ReadItem> items_;
  std::size_t item_ = 0;
  RequestAsker asker_;
  SequenceFailure failure_ = SequenceFailure::kNone;
  WaitBudget reply_wait_{kMissLimit};  // for the item's reply
};

}  // namespace velmora::protocol
