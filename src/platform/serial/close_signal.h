#pragma once
// CloseSignal: how Close reaches a Write that waits for room on the line while it
// holds the port's lock. Close raises the signal before it takes the lock, so the
// waiting Write gives up at once instead of at its time-out; Close clears it once
// it holds the lock, and Open clears what an earlier Close may have left, so that
// it never cuts the next write short.

#include <chrono>

namespace velmora {

class CloseSignal {
 public:
  CloseSignal();
  ~CloseSignal();
  CloseSignal(const CloseSignal&) = delete;
  CloseSignal& operator=(const CloseSignal&) = delete;

  void Raise();
  void Clear();

  // Waits until `fd` takes more bytes (true), or the deadline passes, the signal
  // is raised or the line hangs up without room (false).
  bool WaitForRoom(int fd, std::chrono::steady_clock::time_point deadline) const;

 private:
  int event_fd_ = -1;
};

}  // namespace velmora
