#pragma once
// Deadlines for poll(2), which takes the time left rather than the time to stop.

#include <chrono>

namespace velmora {

// What is left of the time until `deadline`, in whole milliseconds (0 when past).
inline int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace velmora
