/*
 * Keeps a ring of the most recent first-byte delays and derives from them how long an answer may
 * take to begin.
 */
#include "link/reply_window.h"

#include <algorithm>

namespace velmora {

namespace {
// The longest reply window of any opcode (the EQ reads').
constexpr std::chrono::microseconds kLongestWindow{120000};
}  // namespace

void ReplyWindow::Answered(std::chrono::microseconds after) {
  // A negative delay is stored as zero.
  recent_[next_] = std::max(after, std::chrono::microseconds(0));
  // Once full, the ring overwrites its oldest entry.
  next_ = (next_ + 1) % kRemembered;
  count_ = std::min(count_ + 1, kRemembered);
}

std::chrono::microseconds ReplyWindow::FirstByteWait(std::chrono::microseconds whole) const {
  // Nothing heard yet: wait the whole window.
  if (count_ == 0) return whole;
  const auto slowest = *std::max_element(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(count_));
  // Example: slowest 10 ms gives 2·10 + 5 = 25 ms, above the 20 ms floor; a 100 ms window keeps 25
  // ms.
  return std::min(whole, std::max(kFloor, 2 * slowest + kMargin));
}

std::chrono::microseconds ReplyWindow::LateAnswerWait() const { return FirstByteWait(kLongestWindow); }

}  // namespace velmora
