#pragma once
// One kind of transfer sequence: what each tick does once the pre-delay is
// over. Read-all and write-all live here; the effects dump adds its own job.

#include <cstdint>
#include <memory>

#include "link/link_queue.h"
#include "model/device_record.h"
#include "protocol/flow_owner.h"

namespace velmora::protocol {

enum class JobStatus { kRunning, kSucceeded, kFailed };

// Why a job failed, where the owner can say more than that it failed.
enum class SequenceFailure {
  kNone,
  kDeviceStoppedAnswering,  // a write-all lost its device: its settings are unknown
  kReadBackFailed,          // a proven write-all could not read the device back
  kReadBackDiffers,         // the device still differs after the rewrite
  kAddressConflict,         // two devices answer the address: the device is in conflict
};

// How the sequence paces its job, set before each tick.
struct SequencePace {
  bool fast = false;        // follow the replies; budgets measured on the clock
  std::int64_t now_ms = 0;  // the owner's clock at this tick
};

class SequenceJob {
 public:
  virtual ~SequenceJob() = default;
  virtual SequenceKind kind() const = 0;
  // The tick period of this kind at design timing.
  virtual int tick_ms() const { return 100; }
  // Whether this kind can follow its replies in fast mode (the sequence then
  // ticks every few ms and the job keeps its budgets in time); the others
  // keep design timing.
  virtual bool follows_replies() const { return false; }
  // Whether missed replies in fast mode make the rest of the job run at design
  // timing, and are said. A check of one request has no rest to slow down,
  // and a device that misses it is not shown to be too slow for fast mode.
  virtual bool may_fall_back() const { return true; }
  // Whether the job asks for design timing from now on (a rewrite after a
  // fast write-all); the sequence then slows down without a fall-back notice.
  virtual bool wants_design_timing() const { return false; }
  void set_pace(const SequencePace& pace) { pace_ = pace; }
  // One tick on the sequence's device.
  virtual JobStatus Tick(DeviceRecord& record, LinkQueue& link) = 0;
  // The sequence was cancelled before this job ended: undo what can be
  // undone on the device's record (a read puts the record back as it was).
  virtual void Cancelled(DeviceRecord& record) { (void)record; }
  // Progress for the owner: units done of the total (requests, batches, blocks).
  virtual int done_units() const = 0;
  virtual int total_units() const = 0;
  virtual SequenceFailure failure() const { return SequenceFailure::kNone; }

 protected:
  const SequencePace& pace() const { return pace_; }

 private:
  SequencePace pace_;
};

}  // namespace velmora::protocol
