// The Telnet framing a COM port control server wraps the serial data in: data
// bytes 0xFF doubled, commands taken out of the stream, whatever the cut between
// two reads of the socket.
#include "platform/serial/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/serial/network_name.h"

namespace velmora::telnet {

// Defined in velmora::telnet so that gtest finds it by argument-dependent lookup and prints a
// failing Event field by field, with payload bytes as numbers.
void PrintTo(const Event& e, std::ostream* out) {
  *out << "{kind " << static_cast<int>(e.kind) << " verb " << int{e.verb} << " option " << int{e.option}
       << " payload";
  for (std::uint8_t b : e.payload) *out << ' ' << int{b};
  *out << '}';
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = Event::Kind;

// Each case gives the bytes as received on the socket, the data bytes the decoder must pass on,
// and the command events it must report, in order.
struct DecodeCase {
  const char* what;
  Bytes wire;
  Bytes data;
  std::vector<Event> events;
};

// kIac is the byte 0xFF, as the doubled-0xFF case shows. A subnegotiation left open by a new IAC
// command is closed there, and both events are reported.
const DecodeCase kDecodeCases[] = {
    {"plain data passes", {0xA5, 0x06, 0xF2, 0x00}, {0xA5, 0x06, 0xF2, 0x00}, {}},
    {"a doubled 0xFF is one data byte", {0x01, kIac, kIac, 0x02, kIac, kIac}, {0x01, 0xFF, 0x02, 0xFF}, {}},
    {"an option negotiation is taken out",
     {0x10, kIac, kDo, kOptionComPort, 0x11},
     {0x10, 0x11},
     {{Kind::kOption, kDo, kOptionComPort, {}}}},
    {"two-byte commands (NOP, GA) are taken out", {kIac, 241, 0x20, kIac, 249}, {0x20}, {{Kind::kCommand, 241, 0, {}}, {Kind::kCommand, 249, 0, {}}}},
    {"a subnegotiation with a doubled 0xFF inside",
     {0x30, kIac, kSb, kOptionComPort, 101, 0x00, kIac, kIac, 0xC2, 0x00, kIac, kSe, 0x31},
     {0x30, 0x31},
     {{Kind::kSubnegotiation, kSb, kOptionComPort, {101, 0x00, 0xFF, 0xC2, 0x00}}}},
    {"a modem state notice between two frames",
     {0xA5, kIac, kSb, kOptionComPort, 107, 0x30, kIac, kSe, 0xA5},
     {0xA5, 0xA5},
     {{Kind::kSubnegotiation, kSb, kOptionComPort, {107, 0x30}}}},
    {"a subnegotiation without its SE ends at the next command",
     {kIac, kSb, kOptionComPort, 106, 0x00, kIac, kWill, kOptionBinary, 0x40},
     {0x40},
     {{Kind::kSubnegotiation, kSb, kOptionComPort, {106, 0x00}}, {Kind::kOption, kWill, kOptionBinary, {}}}},
    {"a YMODEM block header with 0xFF",
     {0x01, 0x00, kIac, kIac},
     {0x01, 0x00, 0xFF},
     {}},
};

struct Decoded {
  Bytes data;
  std::vector<Event> events;
};

// Cuts are ascending offsets into wire, and every piece goes to the same decoder so its state
// carries across calls. For example, a 5-byte wire with cuts {2} is fed as bytes 0 to 1, then
// bytes 2 to 4.
Decoded FeedInPieces(const Bytes& wire, const std::vector<std::size_t>& cuts) {
  Decoder decoder;
  Decoded out;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    decoder.Feed(std::span(wire).subspan(from, cut - from), out.data, out.events);
    from = cut;
  }
  decoder.Feed(std::span(wire).subspan(from), out.data, out.events);
  return out;
}

TEST(TelnetDecoder, SplitsDataFromCommandsWhereverTheReadsAreCut) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.what);
    // Whole, cut once at every place, and one byte at a time.
    std::vector<std::vector<std::size_t>> cuttings{{}};
    for (std::size_t i = 1; i < c.wire.size(); ++i) cuttings.push_back({i});
    std::vector<std::size_t> every;
    for (std::size_t i = 1; i < c.wire.size(); ++i) every.push_back(i);
    cuttings.push_back(every);
    for (const auto& cuts : cuttings) {
      const Decoded got = FeedInPieces(c.wire, cuts);
      EXPECT_EQ(got.data, c.data) << "cuts: " << cuts.size() << (cuts.empty() ? 0 : cuts[0]);
      EXPECT_EQ(got.events, c.events) << "cuts: " << cuts.size() << (cuts.empty() ? 0 : cuts[0]);
    }
  }
}

// The payload is capped at kMaxPayload, its surplus bytes must not leak into the data, and the
// byte after SE still arrives as data.
TEST(TelnetDecoder, AnOverlongSubnegotiationIsCutAndTheStreamGoesOn) {
  Bytes wire{kIac, kSb, kOptionComPort};
  wire.insert(wire.end(), Decoder::kMaxPayload + 100, 0x55);
  wire.insert(wire.end(), {kIac, kSe, 0x77});
  const Decoded got = FeedInPieces(wire, {});
  ASSERT_EQ(got.events.size(), 1u);
  EXPECT_EQ(got.events[0].payload.size(), Decoder::kMaxPayload);
  EXPECT_EQ(got.data, Bytes{0x77});
}

TEST(TelnetEncoding, DoublesEvery0xFFInDataAndInsideSubnegotiations) {
  const struct {
    Bytes data, wire;
  } cases[] = {
      {{}, {}},
      {{0x01, 0x02}, {0x01, 0x02}},
      {{0xFF}, {0xFF, 0xFF}},
      {{0x02, 0x01, 0xFE, 0xFF, 0xFF, 0x1A}, {0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x1A}},
  };
  for (const auto& c : cases) {
    Bytes wire;
    // AppendEscaped doubles each 0xFF. Feeding the result back through the decoder must give the
    // original data, which checks the round trip.
    AppendEscaped(c.data, wire);
    EXPECT_EQ(wire, c.wire);
    // and back
    const Decoded back = FeedInPieces(wire, {});
    EXPECT_EQ(back.data, c.data);
  }
  const Bytes rate{1, 0x00, 0x00, 0xFF, 0x00};
  // Subnegotiation wraps the payload in IAC SB, the option, then IAC SE, and doubles the 0xFF
  // inside the payload.
  EXPECT_EQ(Subnegotiation(kOptionComPort, rate),
            (Bytes{kIac, kSb, kOptionComPort, 1, 0x00, 0x00, 0xFF, 0xFF, 0x00, kIac, kSe}));
}

TEST(NetworkPortName, ReadsTheSchemeHostAndPortOrRefusesTheName) {
  using Scheme = NetworkAddress::Scheme;
  // Scheme case and a trailing slash are accepted. A bare IPv6 host, a missing host or port, port
  // 0 or above 65535, a non-digit port, user info and plain device paths are refused.
  const struct {
    const char* name;
    bool ok;
    Scheme scheme;
    const char* host;
    int port;
  } cases[] = {
      {"tcp://127.0.0.1:4001", true, Scheme::kTcp, "127.0.0.1", 4001},
      {"TCP://gateway.local:502/", true, Scheme::kTcp, "gateway.local", 502},
      {"rfc2217://10.0.0.7:2217", true, Scheme::kRfc2217, "10.0.0.7", 2217},
      {"tcp://[::1]:7000", true, Scheme::kTcp, "::1", 7000},
      {"tcp://::1:7000", false, Scheme::kTcp, "", 0},
      {"tcp://host", false, Scheme::kTcp, "", 0},
      {"tcp://host:0", false, Scheme::kTcp, "", 0},
      {"tcp://host:65536", false, Scheme::kTcp, "", 0},
      {"tcp://host:40x1", false, Scheme::kTcp, "", 0},
      {"tcp://:4001", false, Scheme::kTcp, "", 0},
      {"tcp://user@host:4001", false, Scheme::kTcp, "", 0},
      {"/dev/ttyUSB0", false, Scheme::kTcp, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto address = ParseNetworkPortName(c.name);
    // The ASSERT stops a case before the address is dereferenced when parsing gave no value.
    ASSERT_EQ(address.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(address->scheme, c.scheme);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
  EXPECT_TRUE(IsNetworkPortName("tcp://host"));  // a network name, if a broken one
  EXPECT_FALSE(IsNetworkPortName("ttyUSB0"));
}

}  // namespace
}  // namespace velmora::telnet
