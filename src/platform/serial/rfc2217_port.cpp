/*
 * Runs the Telnet side of a COM port control connection on top of TcpPort's socket helpers.
 * StartLine resets all negotiation state, sends the WILL and DO offers, then pumps ReceiveWire.
 * ReceiveWire passes each chunk through Decode, which runs the Telnet decoder and hands every
 * event to Handle. Handle answers option requests, sends the line settings once the server agrees
 * to COM port control, and records the confirmed rate, which ends StartLine's loop. On the write
 * path, Encode doubles 0xFF bytes, and DataBytesSent maps a short send back to whole data bytes.
 */
#include "platform/serial/rfc2217_port.h"

#include <cerrno>

namespace velmora {
namespace {

using namespace telnet;

// COM port control commands (client to server); the server answers each with the
// same command plus 100.
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kSetControl = 5;
constexpr std::uint8_t kServerReplyOffset = 100;

constexpr std::uint8_t kParityNone = 1;
constexpr std::uint8_t kStopBitsOne = 1;
constexpr std::uint8_t kNoFlowControl = 1;

// Options we agree to perform when the server sends DO; a DO for any other option is answered with
// WONT.
bool WeMayPerform(std::uint8_t option) {
  return option == kOptionBinary || option == kOptionSuppressGoAhead || option == kOptionComPort;
}

// Options the server may perform. COM port control is not among them, so a server's WILL for it
// gets DONT.
bool TheyMayPerform(std::uint8_t option) {
  return option == kOptionBinary || option == kOptionSuppressGoAhead;
}

}  // namespace

OpenResult Rfc2217Port::StartLine(int baud) {
  // TcpPort::Open may call StartLine again on a fresh connection after a hang-up, so decoder and
  // option state from the dropped connection must not carry over.
  decoder_ = {};
  events_.clear();
  ours_.fill(OptionState::kOff);
  theirs_.fill(OptionState::kOff);
  com_port_refused_ = false;
  settings_sent_ = false;
  baud_confirmed_ = false;
  // Open has already rejected rates of zero or less, so the cast keeps the value.
  wanted_baud_ = static_cast<std::uint32_t>(baud);
  confirmed_baud_ = 0;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kNegotiationTimeoutMs);
  std::vector<std::uint8_t> hello;
  for (std::uint8_t option : {kOptionComPort, kOptionBinary, kOptionSuppressGoAhead}) {
    const auto will = OptionCommand(kWill, option);
    hello.insert(hello.end(), will.begin(), will.end());
    // Marking the option as asked means the server's DO reply is taken as an answer in Handle, not
    // echoed with another WILL.
    ours_[option] = OptionState::kAsked;
  }
  for (std::uint8_t option : {kOptionBinary, kOptionSuppressGoAhead}) {
    const auto request = OptionCommand(kDo, option);
    hello.insert(hello.end(), request.begin(), request.end());
    theirs_[option] = OptionState::kAsked;
  }
  if (!SendWire(hello, deadline)) return {PortError::kUnreachable, EPIPE};

  // Each ReceiveWire waits at most once, up to the deadline, so the refusal and time-out checks
  // run between chunks.
  while (!baud_confirmed_) {
    // A DONT for COM port control is checked before the time-out, so a refusal is reported as such
    // even near the deadline.
    if (com_port_refused_) return {PortError::kNotASerialPort, EPROTONOSUPPORT};
    if (std::chrono::steady_clock::now() >= deadline) return {PortError::kNotASerialPort, ETIMEDOUT};
    // False means the connection ended; TcpPort::Open sees that as a hang-up and tries again.
    if (!ReceiveWire(deadline)) return {PortError::kUnreachable, ECONNRESET};
  }
  return {};
}

// Set first so a repeated DO for COM port control never sends the settings twice. The rate goes
// big-endian: 115200 (0x0001C200) becomes 1, 0x00, 0x01, 0xC2, 0x00.
void Rfc2217Port::SendLineSettings() {
  settings_sent_ = true;
  const std::uint8_t rate[] = {kSetBaudRate, static_cast<std::uint8_t>(wanted_baud_ >> 24),
                               static_cast<std::uint8_t>(wanted_baud_ >> 16),
                               static_cast<std::uint8_t>(wanted_baud_ >> 8),
                               static_cast<std::uint8_t>(wanted_baud_)};
  const std::uint8_t size[] = {kSetDataSize, 8};
  const std::uint8_t parity[] = {kSetParity, kParityNone};
  const std::uint8_t stop[] = {kSetStopSize, kStopBitsOne};
  const std::uint8_t control[] = {kSetControl, kNoFlowControl};
  std::vector<std::uint8_t> wire;
  for (std::span<const std::uint8_t> command :
       {std::span<const std::uint8_t>(rate), std::span<const std::uint8_t>(size),
        std::span<const std::uint8_t>(parity), std::span<const std::uint8_t>(stop),
        std::span<const std::uint8_t>(control)}) {
    const auto sub = Subnegotiation(kOptionComPort, command);
    wire.insert(wire.end(), sub.begin(), sub.end());
  }
  // The result is ignored; if the send fails, the rate stays unconfirmed and StartLine ends on the
  // time-out or the hang-up.
  SendWire(wire, std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs));
}

void Rfc2217Port::Answer(std::uint8_t verb, std::uint8_t option) {
  const auto wire = OptionCommand(verb, option);
  SendWire(wire, std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs));
}

// Option negotiation without loops (RFC 1143 in short): answer only requests that
// change an option's state, and never answer an answer to our own request.
void Rfc2217Port::Handle(const Event& event) {
  if (event.kind == Event::Kind::kSubnegotiation) {
    if (event.option != kOptionComPort || event.payload.empty()) return;
    // The server's answer to the set-rate command is 1 + 100 = 101, followed by the rate in four
    // big-endian bytes. Whatever rate it reports is stored and counts as confirmation.
    if (event.payload[0] == kSetBaudRate + kServerReplyOffset && event.payload.size() >= 5) {
      confirmed_baud_ = (std::uint32_t{event.payload[1]} << 24) | (std::uint32_t{event.payload[2]} << 16) |
                        (std::uint32_t{event.payload[3]} << 8) | std::uint32_t{event.payload[4]};
      baud_confirmed_ = true;
    }
    return;  // the other replies and the line and modem state notices: nothing to do
  }
  // Plain Telnet commands (kCommand events) need no answer.
  if (event.kind != Event::Kind::kOption) return;
  const std::uint8_t option = event.option;
  switch (event.verb) {
    case kDo:
      if (!WeMayPerform(option)) {
        if (ours_[option] != OptionState::kOff) ours_[option] = OptionState::kOff;
        Answer(kWont, option);
        break;
      }
      // Answer only when the option was off; in the asked state this DO is the server's reply to
      // our WILL.
      if (ours_[option] == OptionState::kOff) Answer(kWill, option);
      ours_[option] = OptionState::kOn;
      // The line settings follow the first DO for COM port control, whether it answers our offer
      // or comes unasked.
      if (option == kOptionComPort && !settings_sent_) SendLineSettings();
      break;
    case kDont:
      if (ours_[option] == OptionState::kOn) Answer(kWont, option);
      ours_[option] = OptionState::kOff;
      // Makes StartLine fail with kNotASerialPort.
      if (option == kOptionComPort) com_port_refused_ = true;
      break;
    case kWill:
      if (!TheyMayPerform(option)) {
        Answer(kDont, option);
        break;
      }
      if (theirs_[option] == OptionState::kOff) Answer(kDo, option);
      theirs_[option] = OptionState::kOn;
      break;
    case kWont:
      if (theirs_[option] == OptionState::kOn) Answer(kDont, option);
      theirs_[option] = OptionState::kOff;
      break;
    default:
      break;
  }
}

void Rfc2217Port::Decode(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data) {
  // Only the events are per call; the decoder keeps its state, so a command split across two recv
  // chunks still decodes.
  events_.clear();
  decoder_.Feed(wire, data, events_);
  for (const Event& event : events_) Handle(event);
}

void Rfc2217Port::Encode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire) {
  AppendEscaped(data, wire);
}

// Counts data bytes whose wire form went out whole. With data 41 FF 42 (wire 41 FF FF 42) and
// wire_sent 2, the count is 1: the half-sent escaped 0xFF counts as not sent.
std::size_t Rfc2217Port::DataBytesSent(std::span<const std::uint8_t> data, std::size_t wire_sent) {
  std::size_t count = 0, wire = 0;
  for (std::uint8_t b : data) {
    wire += b == kIac ? 2 : 1;
    if (wire > wire_sent) break;
    ++count;
  }
  return count;
}

}  // namespace velmora
