/*
 * Keeps a registry of the network lines known to be lost, each with its probe schedule; a name
 * missing from it counts as present. MarkNetworkLineLost enters a name, and
 * MarkNetworkLineReachable or a probe that connects removes it. NetworkLinePresent, called at each
 * watcher poll, starts a non-blocking connect when one is due, checks it on later calls without
 * waiting, and doubles the gap after each attempt that fails or times out. One mutex covers every
 * entry and the sockets of the probes in flight.
 */
#include "platform/serial/network_lines.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>

#include "platform/serial/network_name.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Gaps between attempts run 1 s after the loss, then 2, 4, 8 and 16 s, and stay at 16 s.
constexpr auto kFirstProbeAfter = std::chrono::seconds(1);
constexpr auto kLongestProbeGap = std::chrono::seconds(16);
// A connect that has neither succeeded nor failed after this long counts as failed.
constexpr auto kProbeTimeout = std::chrono::seconds(3);

struct LostLine {
  Clock::time_point next_probe;
  Clock::duration gap = kFirstProbeAfter;
  // Owned by the entry; EndProbe closes it before the entry is erased or the probe is retried.
  int probe_fd = -1;  // a connect in flight
  Clock::time_point probe_started;
};

std::mutex registry_mutex;
std::map<std::string, LostLine> lost_lines;

void EndProbe(LostLine& line) {
  if (line.probe_fd >= 0) ::close(line.probe_fd);
  line.probe_fd = -1;
}

// A non-blocking connect to the name's first address; -1 when none could start.
// Names that are not numeric addresses are looked up here, which may take a moment;
// the lines in a console's list are nearly always numeric or in /etc/hosts.
int StartProbe(const std::string& name) {
  const std::optional<NetworkAddress> address = ParseNetworkPortName(name);
  if (!address) return -1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(address->port);
  // Only the first address returned is tried.
  if (::getaddrinfo(address->host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return -1;
  int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                    found->ai_protocol);
  if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(found);
  return fd;
}

// 1 connected, 0 still trying, -1 failed.
int ProbeOutcome(int fd) {
  pollfd pfd{fd, POLLOUT, 0};
  // Zero time-out: never waits. A writable socket means the connect has finished, and SO_ERROR
  // then tells success from failure.
  if (::poll(&pfd, 1, 0) <= 0) return 0;
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return -1;
  return 1;
}

}  // namespace

void MarkNetworkLineReachable(const std::string& name) {
  std::lock_guard lock(registry_mutex);
  const auto it = lost_lines.find(name);
  if (it == lost_lines.end()) return;
  EndProbe(it->second);
  lost_lines.erase(it);
}

void MarkNetworkLineLost(const std::string& name) {
  std::lock_guard lock(registry_mutex);
  // A repeated loss keeps the running probe and its grown gap instead of starting over at 1 s.
  if (lost_lines.count(name)) return;  // already probing, at its own pace
  LostLine line;
  line.next_probe = Clock::now() + kFirstProbeAfter;
  lost_lines.emplace(name, line);
}

bool NetworkLinePresent(const std::string& name) {
  std::lock_guard lock(registry_mutex);
  const auto it = lost_lines.find(name);
  if (it == lost_lines.end()) return true;
  LostLine& line = it->second;
  const Clock::time_point now = Clock::now();
  if (line.probe_fd >= 0) {
    const int outcome = ProbeOutcome(line.probe_fd);
    if (outcome > 0) {
      EndProbe(line);
      lost_lines.erase(it);
      return true;
    }
    // Still connecting within the time-out keeps the line absent; a failure or an expired probe
    // falls through to the back-off.
    if (outcome == 0 && now - line.probe_started < kProbeTimeout) return false;
    EndProbe(line);
    line.gap = std::min<Clock::duration>(line.gap * 2, kLongestProbeGap);
    line.next_probe = now + line.gap;
    return false;
  }
  if (now >= line.next_probe) {
    line.probe_fd = StartProbe(name);
    line.probe_started = now;
    // A probe that could not even start counts as a failed attempt and backs off the same way.
    if (line.probe_fd < 0) {
      line.gap = std::min<Clock::duration>(line.gap * 2, kLongestProbeGap);
      line.next_probe = now + line.gap;
    }
  }
  return false;
}

void ResetNetworkLines() {
  std::lock_guard lock(registry_mutex);
  for (auto& [name, line] : lost_lines) EndProbe(line);
  lost_lines.clear();
}

}  // namespace velmora
