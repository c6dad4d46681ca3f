#pragma once
// A preset store and what the wire can show of it. The devices confirm no
// store, and no request reports what a slot holds; what can be shown is that
// the device was on the line to hear the frame: it answers a status request
// just before the store, every one asked while it stores (the fixed time the
// console has always given it) and the one after that time, each at its first
// attempt. A device that missed any of them (a lost reply, the link engine's
// made-up no-answer reply, a repeated attempt) may have been off the line when
// the frame went out, so the store is then not proven.
//
// Design timing always: a status every kStatusEveryMs, as the meter poll asks.
// The job ends without failure either way (it reads nothing into the record);
// heard_throughout() is its verdict.

#include <cstdint>

#include "link/frame.h"
#include "protocol/sequence_job.h"
#include "protocol/wait_budget.h"

namespace velmora::protocol {

inline constexpr int kPresetStoreWaitMs = 2000;

class PresetStoreJob : public SequenceJob {
 public:
  // Ticks to wait for one status: its two attempts fit many times over; only
  // a line that makes up nothing (its port closed) leaves it unanswered.
  static constexpr int kStatusWaitTicks = 30;
  static constexpr int kStatusEveryMs = 200;

  // `store` is the StorePreset frame.
  PresetStoreJob(std::uint8_t address, Bytes store, int wait_ms = kPresetStoreWaitMs)
      : address_(address), store_(std::move(store)), wait_ms_(wait_ms) {}

  SequenceKind kind() const override { return SequenceKind::kReadAll; }
  JobStatus Tick(DeviceRecord& record, LinkQueue& link) override;
  int done_units() const override { return answered_; }
  int total_units() const override { return asked_; }

  bool heard_throughout() const { return ended_ && missed_ == 0; }
  int statuses_asked() const { return asked_; }
  int statuses_missed() const { return missed_; }

 private:
  enum class State { kAskBefore, kAwait, kPause };
  enum class Answer { kNone, kAnswered, kMissed };

  void Ask(LinkQueue& link);
  Answer Take(LinkQueue& link);

  std::uint8_t address_;
  Bytes store_;
  int wait_ms_;
  State state_ = State::kAskBefore;
  bool stored_ = false;
  std::int64_t stored_at_ms_ = 0;
  std::int64_t asked_at_ms_ = 0;
  WaitBudget status_wait_{kStatusWaitTicks};
  std::uint64_t failed_before_ = 0;
  int asked_ = 0;
  int answered_ = 0;
  int missed_ = 0;
  bool ended_ = false;
};

}  // namespace velmora::protocol
