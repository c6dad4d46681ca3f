/*
 * Drives a write-all through a fixed phase order: write, read back, compare, at most one rewrite
 * of the differing parameter groups, then a second read-back. WriteCarrying maps each compared
 * parameter to the deferred write whose frame carries it. The rewrite therefore sends whole
 * groups, and Compare sends each group once by its packed id. units_before_ adds up the units of
 * finished phases, so progress carries across phases. slow_ switches the sequence to design timing
 * from the first rewrite or repeated read-back on.
 */
#include "protocol/proven_write_all_job.h"

#include <algorithm>

#include "protocol/deferred_writes.h"

namespace velmora::protocol {

TimerRequestId WriteCarrying(const ParameterDifference& d, std::uint8_t a) {
  using P = VerifiedParameter;
  switch (d.parameter) {
    case P::kGain:
    case P::kMute:
      return TimerRequestId::Write(timer_code::kGains, a, d.side, d.channel);
    case P::kPolarity:
      return TimerRequestId::Write(timer_code::kPolarity, a, d.side, d.channel);
    case P::kDelay:
    case P::kDelayEnable:
      return TimerRequestId::Write(timer_code::kDelay, a, d.side, d.channel);
    case P::kEqEnable:
    case P::kEqFrequency:
    case P::kEqGain:
    case P::kEqQ:
    case P::kEqType:
      return TimerRequestId::Write(timer_code::kEqBand, a, d.side, d.channel, d.index);
    case P::kNoiseGateEnable:
    case P::kNoiseGateThreshold:
    case P::kNoiseGateReleaseLevel:
      return TimerRequestId::Write(timer_code::kNoiseGate, a, kSideInput, d.channel);
    case P::kFilterEnable:
    case P::kFilterFrequency:
    case P::kFilterShape:
      return TimerRequestId::Write(timer_code::kFilter, a, kSideOutput, d.channel, d.index);
    case P::kCompressorEnable:
    case P::kCompressorThreshold:
    case P::kCompressorAttack:
    case P::kCompressorRelease:
    case P::kCompressorRatio:
      return TimerRequestId::Write(timer_code::kCompressor, a, kSideOutput, d.channel);
    case P::kLimiterEnable:
    case P::kLimiterThreshold:
    case P::kLimiterRelease:
      return TimerRequestId::Write(timer_code::kLimiter, a, kSideOutput, d.channel);
    case P::kRouteEnable:
    case P::kRouteLevel:
      return TimerRequestId::MatrixRow(a, d.channel);
  }
  return {};
}

ProvenWriteAllJob::ProvenWriteAllJob(const ProgramSettings& settings) : settings_(settings), write_(settings) {}

// The write phase reports the write's own count. The read-back phases add the current read-back's
// count to what earlier phases finished. kRewrite and kDone report only finished phases.
int ProvenWriteAllJob::done_units() const {
  switch (phase_) {
    case Phase::kWrite: return write_.done_units();
    case Phase::kReadBack:
    case Phase::kSecondReadBack: return units_before_ + (read_back_ ? read_back_->done_units() : 0);
    default: return units_before_;
  }
}

int ProvenWriteAllJob::total_units() const {
  // The write and one read-back; a rewrite adds its frames and a second read-back.
  const int read = read_back_ ? read_back_->total_units() : 0;
  // Before a read-back exists, std::max(read, 1) reserves one unit for it. For example, 100 write
  // units give a total of 101, and a first read-back of 138 requests then gives 238.
  if (phase_ == Phase::kWrite) return write_.total_units() + std::max(read, 1);
  return units_before_ + std::max(read, 1) + (phase_ == Phase::kRewrite ? read : 0);
}

JobStatus ProvenWriteAllJob::StartReadBack(const DeviceRecord& record, Phase phase) {
  // Each read-back is a fresh job, so a repeated or second read-back starts from that job's
  // initial state.
  read_back_ = std::make_unique<ReadBackJob>(settings_, record);
  phase_ = phase;
  return JobStatus::kRunning;
}

JobStatus ProvenWriteAllJob::Compare(DeviceRecord& record, LinkQueue& link) {
  // Added before comparing, so progress includes the finished read-back whatever the outcome.
  units_before_ += read_back_->total_units();
  differences_ = CompareWrittenParameters(record, read_back_->read_back());
  if (differences_.empty()) {
    phase_ = Phase::kDone;
    record.sync = SyncState::kInSync;  // written and proven
    return JobStatus::kSucceeded;
  }
  if (!first_differences_.empty()) {  // the rewrite was made: no second one
    failure_ = SequenceFailure::kReadBackDiffers;
    phase_ = Phase::kDone;
    return JobStatus::kFailed;
  }
  // One rewrite of what differs, at design timing (the sequence slows down
  // once this phase asks for it), each parameter group's frame once.
  first_differences_ = differences_;
  slow_ = true;
  const auto address = static_cast<std::uint8_t>(record.address & 0xFF);
  // Packed ids already queued: several differences in one group, such as an EQ band's gain and Q,
  // send that band's frame only once.
  std::vector<std::uint32_t> sent;
  for (const ParameterDifference& d : differences_) {
    const TimerRequestId id = WriteCarrying(d, address);
    if (std::find(sent.begin(), sent.end(), id.Pack()) != sent.end()) continue;
    sent.push_back(id.Pack());
    // When no frame is built, nothing is queued and nothing is counted in rewritten_frames_.
    if (auto frame = BuildDeferredWrite(id, record, settings_)) {
      link.Enqueue(*frame);
      ++rewritten_frames_;
    }
  }
  phase_ = Phase::kRewrite;
  return JobStatus::kRunning;
}

JobStatus ProvenWriteAllJob::Tick(DeviceRecord& record, LinkQueue& link) {
  switch (phase_) {
    case Phase::kWrite: {
      // The inner write takes this job's pace on every tick, so a change of timing reaches it.
      write_.set_pace(pace());
      const JobStatus status = write_.Tick(record, link);
      if (status == JobStatus::kFailed) {
        failure_ = write_.failure();
        return status;
      }
      if (status == JobStatus::kRunning) return status;
      // The write's total becomes the base that the read-back's progress is added to.
      units_before_ = write_.total_units();
      return StartReadBack(record, Phase::kReadBack);
    }
    case Phase::kReadBack:
    case Phase::kSecondReadBack: {
      read_back_->set_pace(pace());
      const JobStatus status = read_back_->Tick(record, link);
      if (status == JobStatus::kRunning) return status;
      if (status == JobStatus::kFailed) {
        // Two devices at the address garble every reply: reading again, at
        // any timing, cannot tell which one holds what was written.
        if (read_back_->failure() == SequenceFailure::kAddressConflict) {
          failure_ = SequenceFailure::kAddressConflict;
          phase_ = Phase::kDone;
          return status;
        }
        // read_repeated_ is shared by both read-back phases: once either one has been repeated,
        // any later read-back failure ends the job.
        if (!read_repeated_) {  // once more, at design timing
          read_repeated_ = true;
          slow_ = true;
          // Restarts in the same phase, so a repeated second read-back still counts as the second
          // one when Compare runs.
          return StartReadBack(record, phase_);
        }
        failure_ = SequenceFailure::kReadBackFailed;
        phase_ = Phase::kDone;
        return status;
      }
      return Compare(record, link);
    }
    case Phase::kRewrite:
      // Read back once the rewrite's frames are on the line.
      if (!link.IsSendQueueEmpty()) return JobStatus::kRunning;
      return StartReadBack(record, Phase::kSecondReadBack);
    case Phase::kDone:
      break;
  }
  // Reached in kDone on any later tick: reports the result that Compare or a failure left in
  // failure_.
  return failure_ == SequenceFailure::kNone ? JobStatus::kSucceeded : JobStatus::kFailed;
}

}  // namespace velmora::protocol
