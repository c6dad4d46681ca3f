/*
 * Measures a reply wait in design ticks at design pace, and in milliseconds on the clock while
 * fast.
 */
#include "protocol/wait_budget.h"

namespace velmora::protocol {

void WaitBudget::Start(const SequencePace& pace) {
  ticks_ = 0;
  started_ms_ = pace.now_ms;
  started_fast_ = pace.fast;
}

bool WaitBudget::Spent(const SequencePace& pace, int tick_ms) {
  const std::int64_t waited = pace.now_ms - started_ms_;
  if (pace.fast) return waited >= static_cast<std::int64_t>(limit_) * tick_ms;
  if (started_fast_) {
    started_fast_ = false;
    // For example, 1250 ms waited with 100 ms ticks resumes the count at 12, and this tick makes
    // it 13.
    ticks_ = static_cast<int>(waited / tick_ms);
  }
  return ++ticks_ >= limit_;
}

}  // namespace velmora::protocol
