#pragma once
// A write-all that ends proven or fails. Writes are never answered, so the
// only proof that a device holds a record is reading it back: the write-all
// (fast when the sequence is), then a read-back into a record of its own at
// the same pace; a device that differs gets one rewrite of the differing
// parameters at design timing and a second read-back. A read-back that
// fails (the device missed replies) is repeated once at design timing before
// the device's content is given up as unknown. Success only when the device
// holds every parameter written; otherwise the job fails and names what
// still differs.

#include <memory>
#include <vector>

#include "model/record_comparison.h"
#include "protocol/read_back_job.h"
#include "protocol/sequence_job.h"
#include "protocol/timer_request_id.h"
#include "protocol/write_all_job.h"

namespace velmora::protocol {

// The deferred write that carries a compared parameter.
TimerRequestId WriteCarrying(const ParameterDifference& difference, std::uint8_t address);

class ProvenWriteAllJob : public SequenceJob {
 public:
  explicit ProvenWriteAllJob(const ProgramSettings& settings);

  SequenceKind kind() const override { return SequenceKind::kWriteAll; }
  bool follows_replies() const override { return true; }
  bool wants_design_timing() const override { return slow_; }
  JobStatus Tick(DeviceRecord& record, LinkQueue& link) override;
  int done_units() const override;
  int total_units() const override;
  SequenceFailure failure() const override { return failure_; }

  // What the first read-back found different (rewritten), and what still
  // differed after the rewrite (the failure's list).
  const std::vector<ParameterDifference>& first_differences() const { return first_differences_; }
  const std::vector<ParameterDifference>& differences() const { return differences_; }
  int rewritten_frames() const { return rewritten_frames_; }
  int fitted_values() const { return write_.fitted_values(); }
  const WriteAllJob& write_all() const { return write_; }

 private:
  enum class Phase { kWrite, kReadBack, kRewrite, kSecondReadBack, kDone };

  JobStatus StartReadBack(const DeviceRecord& record, Phase phase);
  // A device that holds the record is in sync from here on.
  JobStatus Compare(DeviceRecord& record, LinkQueue& link);

  const ProgramSettings& settings_;
  Phase phase_ = Phase::kWrite;
  WriteAllJob write_;
  std::unique_ptr<ReadBackJob> read_back_;
  int units_before_ = 0;  // of the phases already done
  std::vector<ParameterDifference> first_differences_;
  std::vector<ParameterDifference> differences_;
  int rewritten_frames_ = 0;
  bool slow_ = false;           // a rewrite or a repeated read-back: design timing from there on
  bool read_repeated_ = false;  // a failed read-back was read once more
  SequenceFailure failure_ = SequenceFailure::kNone;
};

}  // namespace velmora::protocol
