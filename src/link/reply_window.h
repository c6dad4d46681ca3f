#pragma once
// How long the first attempt at a request waits for its answer to begin, at
// fast timing. Design timing waits each opcode's whole window, as the devices
// were built against. Fast timing waits the whole window too once an answer
// has begun, but for its first byte only as long as the line has shown the
// devices to need: twice the slowest first byte of the last kRemembered
// answers and kMargin more, at least kFloor, at most the whole window (all of
// it while nothing is known). So a reply lost on a noisy line costs tens of
// milliseconds instead of the whole window. An answer that begins later still
// is not lost: the repeated attempt waits its whole window, and the pause
// after a missed attempt lasts LateAnswerWait(), so that a late answer is off
// the line before the next frame.
//
// One per link, used by the thread that runs its transactions.

#include <array>
#include <chrono>
#include <cstddef>

namespace velmora {

class ReplyWindow {
 public:
  static constexpr std::size_t kRemembered = 32;
  static constexpr std::chrono::microseconds kFloor{20000};
  static constexpr std::chrono::microseconds kMargin{5000};

  // An answer's first byte came `after` its request was written.
  void Answered(std::chrono::microseconds after);
  // The first byte's wait of a first attempt whose whole window is `whole`.
  std::chrono::microseconds FirstByteWait(std::chrono::microseconds whole) const;
  // How long an answer the line has seen may take to begin (the longest
  // window's first-byte wait): the pause after a missed attempt.
  std::chrono::microseconds LateAnswerWait() const;

 private:
  std::array<std::chrono::microseconds, kRemembered> recent_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

}  // namespace velmora
