#pragma once
// A serial line reached over TCP ("tcp://HOST:PORT"): the raw byte stream of a
// serial device server or RS-485 gateway (ser2net's raw mode, most gateways'
// "TCP server" mode). The baud rate is the server's business here; rfc2217://
// sets it from our side (Rfc2217Port, which builds on this class).
//
// Connect: within kConnectTimeoutMs to the host's first address that answers. A
// server that hangs up at once (its port is held, for instance by the connection
// this port closed a moment ago) is tried again within that time, then reported
// busy.
// Nagle is off (a frame goes out at once) and keepalive plus a user time-out are
// set, so a line whose far end vanished without a word is noticed in about 15 s.
//
// Removal: the server closing the connection, a reset or an error reported by a
// read is the adapter being pulled out: the bytes that arrived before it are
// still handed on, then Read closes the port and reports `removed` once, and the
// line is marked lost for the port watcher (network_lines.h). A Write that meets
// a broken connection stops short and leaves the port open, so that the next
// Read reports the removal, as CSerialPort does.
//
// Threads and locks: as CSerialPort. `io_mutex_` guards the socket and the
// buffered data; Close raises `close_signal_` before it takes the lock, so a Write
// waiting for room gives up at once. `open_` is atomic.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/serial/close_signal.h"
#include "platform/serial/network_name.h"
#include "platform/serial/port.h"

namespace velmora {

class TcpPort : public Port {
 public:
  TcpPort();
  ~TcpPort() override;
  TcpPort(const TcpPort&) = delete;
  TcpPort& operator=(const TcpPort&) = delete;

  // Refused when a port is open already, the name is not a tcp:// name of this
  // port's kind, or nobody answers at the address in time (kUnreachable, with
  // ECONNREFUSED, ETIMEDOUT... in system_errno).
  OpenResult Open(const std::string& name, int baud) override;
  void Close() override;
  bool IsOpen() const override;
  ReadResult Read(std::span<std::uint8_t> buffer) override;
  std::size_t Write(std::span<const std::uint8_t> bytes) override;

  std::string Name() const;

  static constexpr int kConnectTimeoutMs = 3000;
  static constexpr int kWriteTimeoutMs = 1000;
  static constexpr int kSettleMs = 150;

 protected:
  using Deadline = std::chrono::steady_clock::time_point;

  // The kind of name this port opens.
  virtual NetworkAddress::Scheme scheme() const { return NetworkAddress::Scheme::kTcp; }
  // After the connection is made, before the port counts as open (io_mutex_ held).
  // Failing with the connection ended (the server hung up) makes Open try again.
  // Raw TCP waits kSettleMs for a hang-up.
  virtual OpenResult StartLine(int baud);
  // Wire bytes from the socket into data bytes for the reader (io_mutex_ held).
  virtual void Decode(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data) {
    data.insert(data.end(), wire.begin(), wire.end());
  }
  // Data bytes from the writer into wire bytes (io_mutex_ held).
  virtual void Encode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire) {
    wire.insert(wire.end(), data.begin(), data.end());
  }
  // How many of `data`'s bytes had gone out whole when `wire_sent` wire bytes had.
  virtual std::size_t DataBytesSent(std::span<const std::uint8_t> /*data*/, std::size_t wire_sent) {
    return wire_sent;
  }

  // For subclasses, io_mutex_ held. Sends all of `wire` before `deadline`; false
  // when the time ran out, Close wanted the port or the connection broke.
  bool SendWire(std::span<const std::uint8_t> wire, Deadline deadline);
  // Reads what the socket holds (waiting until `deadline` for the first byte when
  // it lies in the future) and decodes it into the read buffer. False once the
  // connection has ended.
  bool ReceiveWire(Deadline deadline);
  std::deque<std::uint8_t>& received() { return received_; }

 private:
  void CloseLocked();

  mutable std::mutex io_mutex_;
  int fd_ = -1;
  std::string name_;
  std::atomic<bool> open_{false};
  std::size_t last_sent_ = 0;  // wire bytes the last SendWire got out
  bool ended_ = false;  // the far end has gone; reported once the buffer is empty
  std::deque<std::uint8_t> received_;
  CloseSignal close_signal_;
};

}  // namespace velmora
