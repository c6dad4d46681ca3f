/*
 * Opens a pseudo-terminal master, grants and unlocks its slave and keeps the slave's path. Tests
 * then write to, drain or read from the master while the code under test opens the slave by that
 * path.
 */
#include "pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

namespace velmora::testing {

PtyPair::PtyPair() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // If any of the three steps fails, the master is closed again, so ok() reports false.
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    std::perror("posix_openpt");
    CloseMaster();
    return;
  }
  slave_path_ = ::ptsname(master_);
}

PtyPair::~PtyPair() { CloseMaster(); }

void PtyPair::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

bool PtyPair::WriteMaster(const std::vector<std::uint8_t>& bytes) {
  return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void PtyPair::Drain() {
  pollfd pfd{master_, POLLIN, 0};
  std::uint8_t buf[256];
  // A zero poll timeout ends the drain as soon as nothing is waiting.
  while (::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) && ::read(master_, buf, sizeof buf) > 0) {
  }
}

std::vector<std::uint8_t> PtyPair::ReadMaster(std::size_t count, std::chrono::milliseconds timeout) {
  std::vector<std::uint8_t> out;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
    pollfd pfd{master_, POLLIN, 0};
    if (::poll(&pfd, 1, 50) <= 0) continue;
    std::uint8_t buf[256];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    // Each read takes up to 256 bytes, so more than count may be returned.
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

}  // namespace velmora::testing
