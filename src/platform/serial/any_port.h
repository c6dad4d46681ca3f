#pragma once
// The port the programs use: one object whose Open picks the transport by the
// name: "tcp://HOST:PORT" a raw TCP line (TcpPort), "rfc2217://HOST:PORT" a
// Telnet COM port control line (Rfc2217Port), anything else a tty (CSerialPort).
// The link engine owns one port for its whole life and opens names of any kind
// in turn through it.
//
// Threads: as every Port. The transport is replaced only by Open on the
// user-interface thread, and only while the port is closed; Read and Write on
// the engine's threads reach it under `mutex_`, which Close does not hold while
// the transport shuts (so a Write waiting for room is woken at once).

#include <memory>
#include <mutex>
#include <string>

#include "platform/serial/port.h"

namespace velmora {

// A closed port of the kind that opens `name`.
std::unique_ptr<Port> MakePortFor(const std::string& name);

class AnyPort : public Port {
 public:
  AnyPort();

  OpenResult Open(const std::string& name, int baud) override;
  void Close() override;
  bool IsOpen() const override;
  ReadResult Read(std::span<std::uint8_t> buffer) override;
  std::size_t Write(std::span<const std::uint8_t> bytes) override;

 private:
  enum class Kind { kTty, kTcp, kRfc2217 };
  static Kind KindOf(const std::string& name);

  mutable std::mutex mutex_;  // guards the choice of transport, not its I/O
  std::shared_ptr<Port> port_;
  Kind kind_ = Kind::kTty;
};

}  // namespace velmora
