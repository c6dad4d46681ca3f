/*
 * Reaches a serial line over a TCP stream. Open resolves and connects to the named address, tunes
 * the socket, then runs the virtual StartLine under io_mutex_, retrying with a growing pause while
 * the server hangs up at once. Read serves bytes from received_, which ReceiveWire refills by
 * passing each socket chunk through the virtual Decode. Write encodes through Encode, sends with
 * SendWire and maps a short send back through DataBytesSent. ended_ records that the far end went
 * away; Read reports the removal once received_ is drained. Subclasses such as Rfc2217Port plug in
 * through these virtual hooks.
 */
#include "platform/serial/tcp_port.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/serial/network_lines.h"
#include "platform/serial/poll_deadline.h"

namespace velmora {
namespace {

// Failures are ignored, so an option the system refuses keeps its default.
void SetOption(int fd, int level, int option, int value) {
  (void)::setsockopt(fd, level, option, &value, sizeof value);
}

// A frame goes out at once; a far end that vanished silently is noticed within
// about 15 s (keepalive after 5 s idle, 3 probes 2 s apart; unacknowledged data
// for 10 s).
void TuneSocket(int fd) {
  SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
  SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
  // TCP_KEEPIDLE and TCP_KEEPINTVL take seconds, while TCP_USER_TIMEOUT below takes milliseconds
  // (10000 is 10 s).
  SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, 5);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, 2);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, 3);
  SetOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, 10000);
}

// A connected non-blocking socket, or -errno.
int Connect(const NetworkAddress& address, std::chrono::steady_clock::time_point deadline) {
  addrinfo hints{};
  // AF_UNSPEC returns both IPv4 and IPv6 addresses, which are tried in getaddrinfo's order.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(address.port);
  const int looked_up = ::getaddrinfo(address.host.c_str(), service.c_str(), &hints, &found);
  // getaddrinfo codes other than EAI_SYSTEM are not errno values, so they become EHOSTUNREACH.
  if (looked_up != 0) return looked_up == EAI_SYSTEM ? -errno : -EHOSTUNREACH;

  int last_error = ETIMEDOUT;
  int connected = -1;
  // All addresses share the one deadline, so time spent waiting on an earlier address is lost to
  // the later ones.
  for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last_error = errno;
      continue;
    }
    int error = 0;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        pollfd pfd{fd, POLLOUT, 0};
        int ready;
        do {
          // Writability means the non-blocking connect has finished; SO_ERROR then tells whether
          // it succeeded.
          ready = ::poll(&pfd, 1, MillisecondsUntil(deadline));
        } while (ready < 0 && errno == EINTR);
        socklen_t length = sizeof error;
        if (ready <= 0) error = ETIMEDOUT;
        else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
      }
    }
    if (error == 0) {
      connected = fd;
    } else {
      last_error = error;
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  // The sign separates the two results: a descriptor is non-negative, an error is the negated
  // errno of the last address tried.
  return connected >= 0 ? connected : -last_error;
}

}  // namespace

TcpPort::TcpPort() = default;

TcpPort::~TcpPort() { Close(); }

OpenResult TcpPort::Open(const std::string& name, int baud) {
  std::lock_guard lock(io_mutex_);
  if (open_.load()) return {PortError::kAlreadyOpen, 0};
  if (name.empty()) return {PortError::kNoName, 0};
  const std::optional<NetworkAddress> address = ParseNetworkPortName(name);
  if (!address || address->scheme != scheme()) return {PortError::kNoSuchPort, EINVAL};
  // The rate is only checked to be positive here; raw TCP never uses it.
  if (baud <= 0) return {PortError::kUnsupportedBaud, EINVAL};

  // One deadline covers every connect and every retry after a hang-up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
  auto retry_gap = std::chrono::milliseconds(50);
  for (;;) {
    const int fd = Connect(*address, deadline);
    if (fd < 0) {
      MarkNetworkLineLost(name);
      return {PortError::kUnreachable, -fd};
    }
    TuneSocket(fd);
    // StartLine may wait in SendWire on close_signal_, so a signal left raised by an earlier Close
    // must be cleared first.
    close_signal_.Clear();
    fd_ = fd;
    ended_ = false;
    received_.clear();
    const OpenResult started = StartLine(baud);
    if (started) break;
    // A server whose port is still held, by another client or by the connection
    // we closed a moment ago, accepts and hangs up at once (ser2net says "Port
    // already in use"). Try again while the connect time lasts.
    const bool hung_up = ended_;
    // ended_ is read before this because CloseLocked resets it.
    CloseLocked();
    if (!hung_up) return started;
    // The pause doubles after each hang-up and is capped: 50, 100, 200, 400, 400 ms. Busy is
    // reported once the next pause would reach the deadline.
    if (std::chrono::steady_clock::now() + retry_gap >= deadline) return {PortError::kBusy, EBUSY};
    std::this_thread::sleep_for(retry_gap);
    retry_gap = std::min(retry_gap * 2, std::chrono::milliseconds(400));
  }
  name_ = name;
  open_.store(true);
  MarkNetworkLineReachable(name);
  return {};
}

void TcpPort::Close() {
  close_signal_.Raise();
  std::lock_guard lock(io_mutex_);
  CloseLocked();
  close_signal_.Clear();
}

// Clears the state even when no socket is open, so it can run on a port that is already closed.
void TcpPort::CloseLocked() {
  open_.store(false);
  name_.clear();
  received_.clear();
  ended_ = false;
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

bool TcpPort::IsOpen() const { return open_.load(); }

std::string TcpPort::Name() const {
  std::lock_guard lock(io_mutex_);
  return name_;
}

OpenResult TcpPort::StartLine(int /*baud*/) {
  // Raw TCP has no handshake: a server that turns us away hangs up at once.
  const Deadline settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
  while (std::chrono::steady_clock::now() < settled) {
    if (!ReceiveWire(settled)) return {PortError::kBusy, ECONNRESET};
  }
  return {};
}

bool TcpPort::ReceiveWire(Deadline deadline) {
  if (fd_ < 0 || ended_) return false;
  std::uint8_t chunk[4096];
  std::vector<std::uint8_t> data;
  bool waited = false;
  // Keeps reading full chunks until a short one shows that the socket is drained for now.
  for (;;) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      data.clear();
      Decode(std::span<const std::uint8_t>(chunk, static_cast<std::size_t>(n)), data);
      received_.insert(received_.end(), data.begin(), data.end());
      if (static_cast<std::size_t>(n) < sizeof chunk) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int wait_ms = MillisecondsUntil(deadline);
      // The poll happens at most once per call. A deadline in the past, such as the default one
      // Read passes, never waits.
      if (waited || wait_ms == 0) return true;
      waited = true;
      pollfd pfd{fd_, POLLIN, 0};
      (void)::poll(&pfd, 1, wait_ms);
      continue;
    }
    ended_ = true;  // 0: the far end closed; otherwise a reset or a network error
    return false;
  }
}

ReadResult TcpPort::Read(std::span<std::uint8_t> buffer) {
  std::lock_guard lock(io_mutex_);
  if (fd_ < 0 || buffer.empty()) return {};
  // Refills without waiting, and only when the buffered bytes cannot fill the caller's buffer.
  if (received_.size() < buffer.size()) ReceiveWire({});
  // The removal is reported only after every byte received before the end has been handed on.
  if (received_.empty() && ended_) {
    // Copied because CloseLocked clears name_.
    const std::string name = name_;
    CloseLocked();
    MarkNetworkLineLost(name);
    return {0, true};
  }
  const std::size_t count = std::min(buffer.size(), received_.size());
  std::copy_n(received_.begin(), count, buffer.begin());
  received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(count));
  return {count, false};
}

bool TcpPort::SendWire(std::span<const std::uint8_t> wire, Deadline deadline) {
  std::size_t sent = 0;
  while (sent < wire.size()) {
    const ssize_t n = ::send(fd_, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (close_signal_.WaitForRoom(fd_, deadline)) continue;
      break;
    }
    break;  // EPIPE, ECONNRESET...: the next Read reports the removal
  }
  // Write needs this to turn a short send back into a count of data bytes.
  last_sent_ = sent;
  return sent == wire.size();
}

std::size_t TcpPort::Write(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(io_mutex_);
  // After the far end has gone, nothing is attempted; the next Read reports the removal.
  if (fd_ < 0 || ended_) return 0;
  std::vector<std::uint8_t> wire;
  Encode(bytes, wire);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  // A full send reports the data length, not the longer wire length.
  if (SendWire(wire, deadline)) return bytes.size();
  return DataBytesSent(bytes, last_sent_);
}

}  // namespace velmora
