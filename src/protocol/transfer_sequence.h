#pragma once
// The transfer sequence on timer 141: a pre-delay, then the ticks of one job
// (read all, write all, later the effects dump) on one device, then the end:
// the done flag, the timer killed, the meter poll restarted when devices
// exist, and the owner told whether it failed.
//
// The device is remembered by address and looked up at every tick (address 0
// is the placeholder), so a device deleted or rescanned away meanwhile ends
// the sequence with failure instead of being written through a stale record.
//
// In fast mode (the settings' fast_mode, for jobs that follow their replies)
// the timer ticks every few ms and the job moves on as soon as its reply is
// there. A reply lost or garbled on the line is asked again at fast timing
// (the link engine's second attempt, the jobs' re-asks). Only a device that
// misses replies as one too slow for fast mode does (kFallBackMisses of the
// last kFallBackRequests requests the link carried missed their first
// attempt) makes the rest of the sequence run at design timing (timer, job
// and the engine's gap, put back at the end); a device off the line is not
// slow, and its misses end the sequence after the same budget either way.
// The owner is told once, as the sequence ends, unless the misses were an
// address conflict: then the device's record is marked
// SyncState::kAddressConflict instead.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "protocol/flow_owner.h"
#include "protocol/sequence_job.h"

namespace velmora::protocol {

// Pre-delays of the starters, in ms. One of at most kLineSettlePreDelayMs only
// keeps the first request from meeting the answer to a request still on the
// line (the meter poll's last): it ends as soon as the link has nothing queued
// or in flight, at once when nothing is. Longer ones give the device time (a
// preset recall) and run out in full.
inline constexpr int kLineSettlePreDelayMs = 1000;
inline constexpr int kSyncPreDelayMs = 1000;         // tree selection, sync button, load from device
inline constexpr int kFactoryResetPreDelayMs = 16000;
inline constexpr int kPresetRecallPreDelayMs = 12000;
inline constexpr int kWriteAllPreDelayMs = 1;

class TransferSequence {
 public:
  static constexpr std::uint64_t kFallBackRequests = 8;
  static constexpr std::uint64_t kFallBackMisses = 6;

  explicit TransferSequence(FlowContext& context) : context_(context) {}

  // Kinds 0 and 1 on `device`. Stops the meter poll, clears the done flag and
  // arms the timer. A start while a sequence runs restarts it.
  void Start(int pre_delay_ms, SequenceKind kind, const DeviceRecord& device);
  // Any kind, with its job (the effects dump brings its own).
  void Start(int pre_delay_ms, const DeviceRecord& device, std::unique_ptr<SequenceJob> job);

  // Timer 141.
  void Tick();

  // Ends a running sequence at its next tick, as a failure that was asked
  // for: a read puts the record back as it was before (the device is then
  // not synchronised), a write-all leaves the device with the batches sent
  // so far, a mix of old and new values. Nothing when no sequence runs.
  void Cancel() { cancel_requested_ = !done_; }

  bool done() const { return done_; }
  bool failed() const { return failed_; }  // of the last sequence that ended
  bool cancelled() const { return cancelled_; }  // the same, by Cancel
  // Why it failed, when its job knows more (kNone otherwise).
  SequenceFailure failure() const { return job_ ? job_->failure() : SequenceFailure::kNone; }
  const SequenceJob* job() const { return job_.get(); }
  int pre_delay_ms() const { return pre_delay_ms_; }
  // Whether the running (or last) sequence follows its replies; false again
  // once its device missed one and it fell back to design timing.
  bool fast() const { return fast_; }
  bool fell_back() const { return fell_back_; }
  std::uint32_t device_address() const { return address_; }

 private:
  DeviceRecord* Device();
  void End(bool failed);
  bool PreDelayRunning();
  // A short pre-delay ends once nothing is queued or in flight (kLineSettlePreDelayMs).
  void EndPreDelayWhenLineIsIdle();
  // Whether the device's recent misses are those of a device too slow for
  // fast mode rather than of a noisy line (kFallBackMisses in kFallBackRequests).
  bool MissesLikeASlowDevice();
  // The device cannot keep up in fast mode: design timing from here on.
  void FallBack();
  // Design timing for the rest of the sequence, without the fall-back notice.
  void SlowDown();
  void RestoreLinkTiming();

  FlowContext& context_;
  bool done_ = true;
  bool failed_ = false;
  bool cancel_requested_ = false;
  bool cancelled_ = false;
  int pre_delay_ms_ = 0;
  bool pre_delay_settles_line_ = false;  // short: only for what is still on the line
  std::uint32_t address_ = 0;
  std::unique_ptr<SequenceJob> job_;
  int reported_units_ = 0;
  bool fast_ = false;
  bool fell_back_ = false;
  std::int64_t pre_delay_until_ms_ = 0;  // fast mode: the pre-delay on the clock
  bool baseline_taken_ = false;
  // The link's requests carried and missed, at the ticks where they changed
  // since the first step; the oldest kept is kFallBackRequests back.
  struct LinkCount {
    std::uint64_t requests = 0;
    std::uint64_t missed = 0;
  };
  std::deque<LinkCount> link_counts_;
  std::optional<LinkTiming> timing_to_restore_;
};

}  // namespace velmora::protocol
