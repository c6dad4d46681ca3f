#pragma once
// How long a job waits for a reply before it gives up: a number of ticks at
// design timing. In fast mode the job ticks every few milliseconds, so the same
// budget is measured on the owner's clock instead; a fall-back to design timing
// in the middle of a wait counts the ticks the clock says have passed, so the
// wait never starts over.

#include <cstdint>

#include "protocol/sequence_job.h"

namespace velmora::protocol {

class WaitBudget {
 public:
  explicit WaitBudget(int ticks) : limit_(ticks) {}

  // The awaited request has just gone out.
  void Start(const SequencePace& pace);
  // One more tick without the reply: whether the budget is spent. `tick_ms`
  // is the job's design tick.
  bool Spent(const SequencePace& pace, int tick_ms);
  // Ticks counted so far at design timing.
  int ticks() const { return ticks_; }

 private:
  int limit_;
  int ticks_ = 0;
  std::int64_t started_ms_ = 0;
  bool started_fast_ = false;
};

}  // namespace velmora::protocol
