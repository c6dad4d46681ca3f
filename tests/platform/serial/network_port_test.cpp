// The network lines against a loopback server of the test's own: connect
// failures, data and removal, the Telnet COM port negotiation, and the watcher
// finding a lost line again.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "platform/serial/any_port.h"
#include "platform/serial/network_lines.h"
#include "platform/serial/port_watcher.h"
#include "platform/serial/rfc2217_port.h"
#include "platform/serial/tcp_port.h"
#include "platform/serial/telnet_codec.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A listening socket on 127.0.0.1 and an ephemeral port.
class LoopbackServer {
 public:
  explicit LoopbackServer(int port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 4) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  int port() const { return port_; }
  std::string Name(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }
  // A connection within `wait_ms`, or -1.
  int Accept(int wait_ms = 5000) const {
    pollfd pfd{fd_, POLLIN, 0};
    if (::poll(&pfd, 1, wait_ms) <= 0) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port nobody listens on: bound once by us and let go again.
int FreePort() { return LoopbackServer().port(); }

void Send(int fd, const Bytes& bytes) { ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }

// Reads from `port` until `count` bytes came or 5 s passed.
Bytes ReadAtLeast(Port& port, std::size_t count) {
  Bytes got;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::uint8_t buffer[256];
    const ReadResult r = port.Read(buffer);
    if (r.removed) break;
    got.insert(got.end(), buffer, buffer + r.count);
    if (r.count == 0) std::this_thread::sleep_for(2ms);
  }
  return got;
}

// The server's side of a Telnet conversation: data and commands from the client.
struct TelnetPeer {
  int fd;
  telnet::Decoder decoder;
  Bytes data;
  std::vector<telnet::Event> events;
  // Reads until `done` holds or 5 s passed.
  bool ReadUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd pfd{fd, POLLIN, 0};
      if (::poll(&pfd, 1, 50) <= 0) continue;
      std::uint8_t buffer[512];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      decoder.Feed(std::span(buffer, static_cast<std::size_t>(n)), data, events);
    }
    return true;
  }
  bool Saw(telnet::Event::Kind kind, std::uint8_t verb, std::uint8_t option, std::uint8_t command = 0) const {
    for (const telnet::Event& e : events) {
      if (e.kind != kind || e.option != option) continue;
      if (kind == telnet::Event::Kind::kOption && e.verb == verb) return true;
      if (kind == telnet::Event::Kind::kSubnegotiation && !e.payload.empty() && e.payload[0] == command) return true;
    }
    return false;
  }
};

TEST(TcpPort, ARefusedOrMalformedAddressIsReportedAndTheWatcherFindsTheLineWhenItComesBack) {
  ResetNetworkLines();
  const int port = FreePort();
  const std::string name = "tcp://127.0.0.1:" + std::to_string(port);
  AnyPort line;
  const OpenResult refused = line.Open(name, 115200);
  EXPECT_EQ(refused.error, PortError::kUnreachable);
  EXPECT_EQ(refused.system_errno, ECONNREFUSED);
  EXPECT_FALSE(line.IsOpen());
  EXPECT_EQ(line.Open("tcp://127.0.0.1", 115200).error, PortError::kNoSuchPort);

  PortWatcher watcher({.explicit_ports = {name}, .roots = {}});
  EXPECT_TRUE(watcher.present().empty()) << "a line that refused us is absent";
  // Nothing listens yet: polls report nothing (and probe at most now and then).
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(watcher.Poll().empty());

  LoopbackServer server(port);
  ASSERT_TRUE(server.ok());
  std::vector<PortChange> changes;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (changes.empty() && std::chrono::steady_clock::now() < deadline) {
    changes = watcher.Poll();
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(changes, (std::vector<PortChange>{{PortChange::Kind::kArrived, name}}));
  EXPECT_TRUE(watcher.Poll().empty()) << "an arrival is reported once";
  const int probe = server.Accept();
  ASSERT_GE(probe, 0) << "the probe connected";
  char byte;
  EXPECT_EQ(::recv(probe, &byte, 1, 0), 0) << "and closed at once, sending nothing";
  ::close(probe);
}

TEST(TcpPort, PassesBytesBothWaysThenReportsTheDropOnceAfterTheLastBytes) {
  ResetNetworkLines();
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  const std::string name = server.Name("tcp");
  AnyPort line;
  ASSERT_TRUE(line.Open(name, 115200));
  const int peer = server.Accept();
  ASSERT_GE(peer, 0);

  const Bytes frame{0xA5, 0x08, 0xF7, 0x01, 0xD0, 0x00, 0x00, 0xFF};
  EXPECT_EQ(line.Write(frame), frame.size());
  Bytes at_peer(frame.size());
  ASSERT_EQ(::recv(peer, at_peer.data(), at_peer.size(), MSG_WAITALL), static_cast<ssize_t>(frame.size()));
  EXPECT_EQ(at_peer, frame) << "raw TCP sends 0xFF as it is";

  PortWatcher watcher({.explicit_ports = {name}, .roots = {}});
  EXPECT_EQ(watcher.present().size(), 1u);

  Send(peer, {0x01, 0xFF, 0x02});
  ::close(peer);  // the server goes, right after its last bytes
  EXPECT_EQ(ReadAtLeast(line, 3), (Bytes{0x01, 0xFF, 0x02}));
  int removals = 0;
  for (int i = 0; i < 200 && line.IsOpen(); ++i) {
    std::uint8_t buffer[16];
    removals += line.Read(buffer).removed ? 1 : 0;
    std::this_thread::sleep_for(5ms);
  }
  std::uint8_t buffer[16];
  removals += line.Read(buffer).removed ? 1 : 0;
  EXPECT_EQ(removals, 1);
  EXPECT_FALSE(line.IsOpen());
  EXPECT_EQ(line.Write(frame), 0u);
  EXPECT_EQ(watcher.Poll(), (std::vector<PortChange>{{PortChange::Kind::kRemoved, name}}))
      << "a dropped line leaves the present set, like a pulled adapter";
}

TEST(TcpPort, AServerThatHangsUpAtOnceIsTriedAgainThenReportedBusy) {
  ResetNetworkLines();
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  // Its port is still held the first time (as ser2net's is for a moment after a
  // client left): it accepts and hangs up; the second time it keeps the line.
  std::thread server_side([&] {
    ::close(server.Accept());
    const int kept = server.Accept();
    ASSERT_GE(kept, 0);
    std::uint8_t byte = 0;
    EXPECT_EQ(::recv(kept, &byte, 1, 0), 1);
    EXPECT_EQ(byte, 0xA5);
    ::close(kept);
  });
  AnyPort line;
  ASSERT_TRUE(line.Open(server.Name("tcp"), 115200));
  EXPECT_EQ(line.Write(Bytes{0xA5}), 1u);
  server_side.join();
  line.Close();

  // A server that always hangs up: busy, within the connect time.
  std::atomic<bool> serving{true};
  std::thread refuser([&] {
    while (serving) {
      const int fd = server.Accept(20);
      if (fd >= 0) ::close(fd);
    }
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(line.Open(server.Name("tcp"), 115200).error, PortError::kBusy);
  EXPECT_LE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(TcpPort::kConnectTimeoutMs + 1000));
  serving = false;
  refuser.join();
}

TEST(Rfc2217Port, AServerThatRefusesComPortControlIsNotASerialLine) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  std::thread server_side([&] {
    TelnetPeer peer{server.Accept(), {}, {}, {}};
    ASSERT_GE(peer.fd, 0);
    ASSERT_TRUE(peer.ReadUntil([&] { return peer.Saw(telnet::Event::Kind::kOption, telnet::kWill, telnet::kOptionComPort); }));
    Send(peer.fd, telnet::OptionCommand(telnet::kDont, telnet::kOptionComPort));
    peer.ReadUntil([] { return false; });  // until the client hangs up
    ::close(peer.fd);
  });
  AnyPort line;
  EXPECT_EQ(line.Open(server.Name("rfc2217"), 115200).error, PortError::kNotASerialPort);
  EXPECT_FALSE(line.IsOpen());
  server_side.join();
}

TEST(Rfc2217Port, SetsTheRemoteLineThenEscapesDataBothWaysAndHidesTheServersCommands) {
  LoopbackServer server;
  ASSERT_TRUE(server.ok());
  using namespace telnet;
  using Kind = Event::Kind;
  std::thread server_side([&] {
    TelnetPeer peer{server.Accept(), {}, {}, {}};
    ASSERT_GE(peer.fd, 0);
    // ser2net's greeting, sent a byte at a time.
    for (std::uint8_t b : Bytes{kIac, kWill, kOptionSuppressGoAhead, kIac, kWill, kOptionEcho, kIac, kDo,
                                kOptionBinary, kIac, kDo, kOptionComPort}) {
      Send(peer.fd, {b});
    }
    ASSERT_TRUE(peer.ReadUntil([&] { return peer.Saw(Kind::kSubnegotiation, kSb, kOptionComPort, 5); }));
    EXPECT_TRUE(peer.Saw(Kind::kOption, kWill, kOptionComPort));
    EXPECT_TRUE(peer.Saw(Kind::kOption, kDont, kOptionEcho)) << "no echo of our own frames";
    for (const Event& e : peer.events) {
      if (e.kind != Kind::kSubnegotiation) continue;
      const std::map<std::uint8_t, Bytes> expected{
          {1, {1, 0x00, 0x00, 0x96, 0x00}},  // 38400 baud
          {2, {2, 8}},                       // 8 data bits
          {3, {3, 1}},                       // no parity
          {4, {4, 1}},                       // one stop bit
          {5, {5, 1}}};                      // no flow control
      EXPECT_EQ(e.payload, expected.at(e.payload.at(0)));
    }
    Send(peer.fd, Subnegotiation(kOptionComPort, Bytes{101, 0x00, 0x00, 0x96, 0x00}));
    // A frame with 0xFF in it, a modem state notice cutting through it.
    Send(peer.fd, {0xA5, kIac, kIac, kIac, kSb, kOptionComPort, 107, 0x30, kIac});
    Send(peer.fd, {kSe, 0x01, kIac, kIac});
    ASSERT_TRUE(peer.ReadUntil([&] { return peer.data.size() >= 4; }));
    EXPECT_EQ(peer.data, (Bytes{0xFF, 0x00, 0xFF, 0x1A}));
    ::close(peer.fd);
  });
  // (the server checks what it received once the client wrote it)

  AnyPort line;
  const OpenResult opened = line.Open(server.Name("rfc2217"), 38400);
  EXPECT_TRUE(opened) << DescribePortError(opened.error);
  EXPECT_EQ(ReadAtLeast(line, 4), (Bytes{0xA5, 0xFF, 0x01, 0xFF}));
  EXPECT_EQ(line.Write(Bytes{0xFF, 0x00, 0xFF, 0x1A}), 4u);
  server_side.join();
}

}  // namespace
}  // namespace velmora
