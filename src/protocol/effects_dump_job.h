#pragma once
// Kind 3: the effects dump. Reads the device's effects image block by block
// (ReadEffectsBlock 0 .. blocks-1, one in flight) at 20 ms ticks and keeps
// the data parts of the replies, in block order, for the owner to save once
// the dump has succeeded. A reply counts only when it carries the block
// asked for; 151 ticks without one (about 3 s) end the dump with failure.
// A block whose transaction is over without a valid reply is asked again, up
// to kAsks times in all within those 151 ticks, as the read does: one lost
// reply among 64 blocks must not end the dump (RequestAsker); a block garbled
// at every attempt ends it at once as an address conflict.
//
// While it runs, whoever started it hears the percentage for the device's tip
// label through the job's percentage callback, each time it changes: block x
// 100 / blocks for each block received (so 0 is not repeated and 100 never
// shown).

#include <cstdint>
#include <functional>
#include <string>

#include "link/frame.h"
#include "protocol/request_asker.h"
#include "protocol/sequence_job.h"
#include "protocol/wait_budget.h"

namespace velmora::protocol {

inline constexpr int kEffectsDumpPreDelayMs = 10;

class EffectsDumpJob : public SequenceJob {
 public:
  static constexpr int kTickMs = 20;
  static constexpr int kMissLimit = 151;
  static constexpr int kAsks = RequestAsker::kAsks;

  using PercentCallback = std::function<void(const DeviceRecord& record, int percent)>;

  // `blocks` is config_effects; the starter refuses a value below 1
  // (EffectsDumpRefused) before it makes the job. `on_percent` may be empty.
  explicit EffectsDumpJob(int blocks, PercentCallback on_percent = {})
      : blocks_(blocks), on_percent_(std::move(on_percent)) {}

  SequenceKind kind() const override { return SequenceKind::kEffectsDump; }
  int tick_ms() const override { return kTickMs; }
  JobStatus Tick(DeviceRecord& record, LinkQueue& link) override { return DumpStep(record, link); }
  int done_units() const override { return received_; }
  int total_units() const override { return blocks_; }

  // One tick: 0 start, 1 request, 2 wait for the block, 3 done.
  JobStatus DumpStep(DeviceRecord& record, LinkQueue& link);

  // The image received so far, blocks in order.
  const Bytes& data() const { return data_; }
  Bytes TakeData() { return std::move(data_); }
  int step() const { return step_; }
  int block() const { return block_; }
  int misses() const { return block_wait_.ticks(); }
  int asks() const { return asker_.asks(); }  // times the current block was asked for
  SequenceFailure failure() const override { return failure_; }

 private:
  void Request(const DeviceRecord& record, LinkQueue& link);

  int blocks_;
  PercentCallback on_percent_;
  int step_ = 0;
  int block_ = 0;
  int received_ = 0;
  int last_percent_ = 0;
  Bytes request_;  // the current block's request
  RequestAsker asker_;
  SequenceFailure failure_ = SequenceFailure::kNone;
  WaitBudget block_wait_{kMissLimit};  // always at design timing
  Bytes data_;
};

// A config_effects below 1 gives nothing to read and no percentage.
inline bool EffectsDumpRefused(std::int32_t config_effects) { return config_effects < 1; }

// Texts of the dump (`language` 1 English, 0 Chinese).
std::string EffectsDumpStartTip(std::int32_t language);               // "Reading Effects(0%)"
std::string EffectsDumpPercentTip(int percent, std::int32_t language);  // "Saving Effects(25%)"
std::string EffectsDumpWaitText(std::int32_t language);               // "Reading Effects..."
std::string EffectsDumpRefusedText(std::int32_t language);
std::string CreateFileFailText(std::int32_t language);                // "Create file fail"

}  // namespace velmora::protocol
