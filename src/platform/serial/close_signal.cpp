/*
 * Backs the close signal with a non-blocking eventfd counter: Raise adds one to it, Clear reads it
 * back to zero, and WaitForRoom polls the line and the counter together so that a raised signal
 * ends the wait at once. When the eventfd could not be made, Raise and Clear do nothing and
 * WaitForRoom watches only the line.
 */
#include "platform/serial/close_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/serial/poll_deadline.h"

namespace velmora {

// EFD_NONBLOCK lets Clear return at once when nothing was raised, instead of blocking on an empty
// counter.
CloseSignal::CloseSignal() : event_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CloseSignal::~CloseSignal() {
  if (event_fd_ >= 0) ::close(event_fd_);
}

void CloseSignal::Raise() {
  if (event_fd_ < 0) return;
  const std::uint64_t one = 1;
  (void)!::write(event_fd_, &one, sizeof one);
}

void CloseSignal::Clear() {
  if (event_fd_ < 0) return;
  std::uint64_t count = 0;
  (void)!::read(event_fd_, &count, sizeof count);
}

bool CloseSignal::WaitForRoom(int fd, std::chrono::steady_clock::time_point deadline) const {
  for (;;) {
    const int wait_ms = MillisecondsUntil(deadline);
    if (wait_ms == 0) return false;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {event_fd_, POLLIN, 0}};
    // Without an eventfd only the first entry is polled; the second keeps its zeroed revents, so
    // the signal test below stays false.
    const int ready = ::poll(fds, event_fd_ >= 0 ? 2 : 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;               // time-out
    // The signal is tested before POLLOUT, so Close wins even when room opened in the same poll.
    if (fds[1].revents & POLLIN) return false;  // Close wants the port
    if (fds[0].revents & POLLOUT) return true;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
  }
}

}  // namespace velmora
