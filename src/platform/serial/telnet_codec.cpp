/*
 * Encodes and decodes the Telnet byte stream. AppendEscaped doubles IAC, OptionCommand and
 * Subnegotiation build commands, and Decoder::Feed is a byte-by-byte state machine that splits
 * data bytes from option, command and subnegotiation events. The decoder's state persists between
 * Feed calls, so a command split across chunks still decodes.
 */
#include "platform/serial/telnet_codec.h"

namespace velmora::telnet {

void AppendEscaped(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire) {
  for (std::uint8_t b : data) {
    wire.push_back(b);
    // Data 01 FF becomes 01 FF FF, so a data 0xFF is never read as a command start.
    if (b == kIac) wire.push_back(kIac);
  }
}

std::vector<std::uint8_t> OptionCommand(std::uint8_t verb, std::uint8_t option) {
  return {kIac, verb, option};
}

std::vector<std::uint8_t> Subnegotiation(std::uint8_t option, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> wire{kIac, kSb, option};
  // The payload is escaped too, so an IAC inside it cannot be taken for the closing IAC SE.
  AppendEscaped(payload, wire);
  wire.push_back(kIac);
  wire.push_back(kSe);
  return wire;
}

void Decoder::Feed(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data,
                   std::vector<Event>& events) {
  for (std::uint8_t b : wire) {
    switch (state_) {
      case State::kData:
        if (b == kIac) state_ = State::kIac;
        else data.push_back(b);
        break;
      case State::kIac:
        if (b == kIac) {
          data.push_back(kIac);
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kOptionVerb;
        } else if (b == kSb) {
          state_ = State::kSbOption;
        } else {
          events.push_back({Event::Kind::kCommand, b, 0, {}});
          state_ = State::kData;
        }
        break;
      case State::kOptionVerb:
        events.push_back({Event::Kind::kOption, verb_, b, {}});
        state_ = State::kData;
        break;
      case State::kSbOption:
        sub_ = {Event::Kind::kSubnegotiation, kSb, b, {}};
        state_ = State::kSb;
        break;
      case State::kSb:
        if (b == kIac) state_ = State::kSbIac;
        else if (sub_.payload.size() < kMaxPayload) sub_.payload.push_back(b);
        break;
      case State::kSbIac:
        if (b == kSe) {
          events.push_back(std::move(sub_));
          sub_ = {};
          state_ = State::kData;
        } else if (b == kIac) {
          if (sub_.payload.size() < kMaxPayload) sub_.payload.push_back(kIac);
          state_ = State::kSb;
        } else {
          // IAC followed by anything else inside a subnegotiation: the peer forgot
          // the SE. End the subnegotiation there and read the byte as a command.
          events.push_back(std::move(sub_));
          sub_ = {};
          state_ = State::kIac;
          const std::uint8_t again[] = {b};
          // The recursion goes only one level: in the kIac state the byte is consumed without
          // returning to kSbIac.
          Feed(again, data, events);
        }
        break;
    }
  }
}

}  // namespace velmora::telnet
