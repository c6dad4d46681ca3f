#pragma once
// Kind 1: writes a whole record to its device, one channel per batch, then
// waits for the send queue to drain. Every frame is the one the deferred write
// of the same parameter would send.
//
// Writes are never answered, so a device that leaves the line in the middle
// would take nothing and the console would not know. The job therefore sends
// each batch in chunks of at most kChunkFrames frames, each followed by a
// ReadStatus: a chunk counts as written once the device answers after it (and
// it answered before it, since each chunk starts after the previous answer or
// a probe). A chunk without an answer is written once more as soon as a probe
// finds the device again; a second miss, or a device silent for the whole
// probe budget, ends the write-all with kDeviceStoppedAnswering. Batches start
// at least kBatchGapMs apart, as before; in practice the line is slower.
//
// In fast mode batches follow one another as soon as the previous chunk is
// confirmed, so the link engine's gap alone paces the frames; the status
// wait keeps its time budget (kStatusWaitTicks design ticks) on the clock.

#include <deque>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "model/program_settings.h"
#include "protocol/sequence_job.h"
#include "protocol/timer_request_id.h"
#include "protocol/wait_budget.h"

namespace velmora::protocol {

// Batch b of a write-all: inputs 0..inputs-1, then outputs 0..outputs-1.
//   input c:  WriteGains, WritePolarity, WriteDelay (one-input forms),
//             WriteNoiseGate, WriteMatrixRow c, WriteEqBand for each input band;
//   output c: for output 0 first WriteGains, WritePolarity and WriteDelay in
//             their all-outputs forms; then WriteCompressor, WriteLimiter,
//             WriteHighPass, WriteLowPass, WriteEqBand for each output band.
std::vector<Bytes> WriteAllBatch(const DeviceRecord& record, const ProgramSettings& settings,
                                 int batch);
// The writes of batch `batch`, as the deferred writes' identifiers.
std::vector<TimerRequestId> WriteAllBatchWrites(const DeviceRecord& record, int batch);
// The same frames, the record fitted to what they carry (HoldWhatIsSent);
// `held` counts the values that changed.
std::vector<Bytes> WriteAllBatchHeld(DeviceRecord& record, const ProgramSettings& settings, int batch,
                                     int& held);
int WriteAllBatchCount(const DeviceRecord& record);

inline constexpr std::string_view kDeviceStoppedAnsweringText =
    "the device stopped answering; its settings are unknown";

class WriteAllJob : public SequenceJob {
 public:
  static constexpr int kBatchGapMs = 800;
  // About one second of line time per chunk: a device gone for a second or
  // more always misses a ReadStatus.
  static constexpr std::size_t kChunkFrames = 20;
  // Ticks to wait for the answer to one ReadStatus: the chunk before it (about
  // 1.1 s) and two attempts fit easily; only a closed port leaves it unanswered.
  static constexpr int kStatusWaitTicks = 30;
  // Probes for a device that did not answer, about 3 s in all.
  static constexpr int kProbeBudget = 10;

  explicit WriteAllJob(const ProgramSettings& settings) : settings_(settings) {}

  SequenceKind kind() const override { return SequenceKind::kWriteAll; }
  bool follows_replies() const override { return true; }
  JobStatus Tick(DeviceRecord& record, LinkQueue& link) override;
  int done_units() const override { return batch_; }
  int total_units() const override { return total_; }
  SequenceFailure failure() const override { return failure_; }

  int rewritten_chunks() const { return rewritten_chunks_; }
  // Values of the record that did not fit their fields and were sent (and
  // are now held) as the nearest value the field carries.
  int fitted_values() const { return fitted_values_; }

 private:
  enum class State { kProbe, kAwaitProbe, kNextChunk, kAwaitChunk, kDrain };
  enum class Answer { kNone, kAnswered, kSilent };

  // The next status reply of the record's device, if one has come.
  Answer TakeStatus(const DeviceRecord& record, LinkQueue& link);
  void SplitBatch(DeviceRecord& record);
  // Asks the device's status, counting the link's missed attempts from here.
  void AskStatus(std::uint8_t address, LinkQueue& link);
  // A status that did not come: whether every attempt at it was garbled.
  void NoteSilence(LinkQueue& link);
  // Two devices at the address garble every status; a device gone leaves the line quiet.
  JobStatus Fail();

  const ProgramSettings& settings_;
  State state_ = State::kProbe;
  int batch_ = 0;  // batches fully confirmed
  int total_ = 0;
  int ticks_since_batch_ = 0;  // the next batch waits nine ticks after the previous one
  std::deque<std::vector<Bytes>> chunks_;  // of the current batch, not yet confirmed
  bool chunk_rewritten_ = false;           // the front chunk is on its second write
  bool resend_after_probe_ = false;
  WaitBudget status_wait_{kStatusWaitTicks};  // for the status asked after a probe or a chunk
  int probes_left_ = kProbeBudget;
  int rewritten_chunks_ = 0;
  int fitted_values_ = 0;
  std::uint64_t failed_before_ = 0;   // the link's missed attempts when the status was asked
  std::uint64_t garbled_before_ = 0;
  int silences_ = 0;                  // statuses that did not come
  int garbled_silences_ = 0;          // of them, garbled at every attempt
  SequenceFailure failure_ = SequenceFailure::kNone;
};

}  // namespace velmora::protocol
