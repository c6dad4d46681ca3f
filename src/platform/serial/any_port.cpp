/*
 * AnyPort forwards every call to one concrete Port, chosen by the name given to Open: an RFC 2217
 * address, another network name, or else a serial device. The current port sits in a shared_ptr
 * guarded by mutex_. Each call copies the pointer under the lock and runs the port's operation
 * outside it, so a slow open or read does not hold the lock, and a port that Open replaces stays
 * alive until the calls still using it return.
 */
#include "platform/serial/any_port.h"

#include "platform/serial/network_name.h"
#include "platform/serial/rfc2217_port.h"
#include "platform/serial/serial_port.h"
#include "platform/serial/tcp_port.h"

namespace velmora {

std::unique_ptr<Port> MakePortFor(const std::string& name) {
  const std::optional<NetworkAddress> address = ParseNetworkPortName(name);
  if (address && address->scheme == NetworkAddress::Scheme::kRfc2217) return std::make_unique<Rfc2217Port>();
  if (address || IsNetworkPortName(name)) return std::make_unique<TcpPort>();  // a bad address fails there
  return std::make_unique<CSerialPort>();
}

AnyPort::AnyPort() : port_(std::make_shared<CSerialPort>()) {}

// Uses the same tests, in the same order, as MakePortFor, so that the kind_ Open records describes
// the port just made.
AnyPort::Kind AnyPort::KindOf(const std::string& name) {
  const std::optional<NetworkAddress> address = ParseNetworkPortName(name);
  if (address && address->scheme == NetworkAddress::Scheme::kRfc2217) return Kind::kRfc2217;
  if (address || IsNetworkPortName(name)) return Kind::kTcp;
  return Kind::kTty;
}

OpenResult AnyPort::Open(const std::string& name, int baud) {
  std::shared_ptr<Port> port;
  {
    std::lock_guard lock(mutex_);
    // Refused while the current port is open, so a port in use is never swapped out.
    if (port_->IsOpen()) return {PortError::kAlreadyOpen, 0};
    const Kind kind = KindOf(name);
    // A port of the same kind is reused rather than made again.
    if (kind != kind_) {
      port_ = std::shared_ptr<Port>(MakePortFor(name));
      kind_ = kind;
    }
    port = port_;
  }
  return port->Open(name, baud);
}

void AnyPort::Close() {
  std::shared_ptr<Port> port;
  {
    std::lock_guard lock(mutex_);
    port = port_;
  }
  port->Close();
}

bool AnyPort::IsOpen() const {
  std::lock_guard lock(mutex_);
  return port_->IsOpen();
}

ReadResult AnyPort::Read(std::span<std::uint8_t> buffer) {
  std::shared_ptr<Port> port;
  {
    std::lock_guard lock(mutex_);
    port = port_;
  }
  return port->Read(buffer);
}

std::size_t AnyPort::Write(std::span<const std::uint8_t> bytes) {
  std::shared_ptr<Port> port;
  {
    std::lock_guard lock(mutex_);
    port = port_;
  }
  return port->Write(bytes);
}

}  // namespace velmora
