#pragma once
// A serial line behind a Telnet COM port control server ("rfc2217://HOST:PORT",
// RFC 2217), such as ser2net's telnet(rfc2217) mode or a gateway's "RFC 2217"
// setting. On open it negotiates binary transmission both ways, suppress-go-ahead
// and the COM port option, then sets the remote port to the baud rate given to
// Open with 8 data bits, no parity, one stop bit and no flow control, and waits
// for the server to confirm the rate. Data bytes 0xFF are doubled on the way out
// and undoubled on the way in; Telnet commands from the server (negotiations,
// line and modem state notices) never reach the reader. Everything else is
// TcpPort's: the connect time-out, the removal, the threads.

#include <array>
#include <cstdint>

#include "platform/serial/tcp_port.h"
#include "platform/serial/telnet_codec.h"

namespace velmora {

class Rfc2217Port : public TcpPort {
 public:
  // A server that refuses COM port control, or does not confirm the rate within
  // this time, is not a serial line: Open fails with kNotASerialPort.
  static constexpr int kNegotiationTimeoutMs = 3000;

  // The rate the server confirmed at the last Open (0 before).
  std::uint32_t confirmed_baud() const { return confirmed_baud_; }

 protected:
  NetworkAddress::Scheme scheme() const override { return NetworkAddress::Scheme::kRfc2217; }
  OpenResult StartLine(int baud) override;
  void Decode(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data) override;
  void Encode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire) override;
  std::size_t DataBytesSent(std::span<const std::uint8_t> data, std::size_t wire_sent) override;

 private:
  enum class OptionState : std::uint8_t { kOff, kAsked, kOn };

  void Handle(const telnet::Event& event);
  void Answer(std::uint8_t verb, std::uint8_t option);
  void SendLineSettings();

  telnet::Decoder decoder_;
  std::vector<telnet::Event> events_;
  std::array<OptionState, 256> ours_{};    // options we perform (WILL)
  std::array<OptionState, 256> theirs_{};  // options the server performs (DO)
  bool com_port_refused_ = false;
  bool settings_sent_ = false;
  std::uint32_t wanted_baud_ = 0;
  std::uint32_t confirmed_baud_ = 0;
  bool baud_confirmed_ = false;
};

}  // namespace velmora
