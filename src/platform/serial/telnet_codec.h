#pragma once
// Telnet framing of a byte stream (RFC 854/855), as a serial server speaking
// COM port control (RFC 2217) uses it. Data bytes 0xFF travel doubled (IAC IAC);
// every other IAC starts a command: a two-byte command (NOP, GA...), an option
// negotiation (WILL/WONT/DO/DONT option) or a subnegotiation (IAC SB option ...
// IAC SE). The decoder keeps its state between calls, so a command split across
// two reads of the socket is still recognised, and data bytes never include any
// part of a command.

#include <cstdint>
#include <span>
#include <vector>

namespace velmora::telnet {

inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

inline constexpr std::uint8_t kOptionBinary = 0;
inline constexpr std::uint8_t kOptionEcho = 1;
inline constexpr std::uint8_t kOptionSuppressGoAhead = 3;
inline constexpr std::uint8_t kOptionComPort = 44;

// One command taken out of the stream.
struct Event {
  enum class Kind {
    kCommand,          // IAC x, x not an option verb (NOP, GA, BRK...): `verb` = x
    kOption,           // IAC WILL/WONT/DO/DONT option: `verb`, `option`
    kSubnegotiation,   // IAC SB option payload IAC SE: `option`, `payload` (IAC IAC undone)
  };
  Kind kind = Kind::kCommand;
  std::uint8_t verb = 0;
  std::uint8_t option = 0;
  std::vector<std::uint8_t> payload;
  bool operator==(const Event&) const = default;
};

// Appends `data` to `wire` with each 0xFF doubled.
void AppendEscaped(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire);

// IAC verb option.
std::vector<std::uint8_t> OptionCommand(std::uint8_t verb, std::uint8_t option);
// IAC SB option payload (escaped) IAC SE.
std::vector<std::uint8_t> Subnegotiation(std::uint8_t option, std::span<const std::uint8_t> payload);

class Decoder {
 public:
  // Splits `wire` into data (appended to `data`) and commands (appended to `events`).
  void Feed(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data,
            std::vector<Event>& events);

  // A subnegotiation longer than this is a broken peer; its bytes are dropped
  // (the command itself is still reported, cut to this size).
  static constexpr std::size_t kMaxPayload = 512;

 private:
  enum class State { kData, kIac, kOptionVerb, kSb, kSbOption, kSbIac };
  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  Event sub_;
};

}  // namespace velmora::telnet
