// The decoded monitor's reading of the line: every command of the catalogue by
// its name, replies by their request's, the engine's made-up replies and bytes
// that make no frame marked, frames split over reads or packed into one, and
// the filter and the line format the window and the CLI share.
#include "protocol/frame_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/device_list.h"
#include "model/device_record.h"
#include "model/program_settings.h"
#include "model/texts.h"
#include "protocol/catalogue.h"

namespace velmora::protocol {
namespace {

using Clock = std::chrono::system_clock;

// The time defaults to now; only the quiet-line test passes its own times.
MonitorChunk Chunk(MonitorDirection direction, const Bytes& bytes, Clock::time_point time = Clock::now()) {
  return {time, direction, bytes};
}

// Flushing at the end turns any bytes still held as a partial frame into a frame of their own.
std::vector<DecodedFrame> Decode(const std::vector<MonitorChunk>& chunks, bool flush = true) {
  FrameDecoder decoder;
  std::vector<DecodedFrame> out;
  for (const MonitorChunk& chunk : chunks) decoder.Add(chunk, out);
  if (flush) decoder.Flush(out);
  return out;
}

// A reply as a device sends it: class 0xF8, the request's address and opcode.
Bytes Reply(std::uint8_t address, std::uint8_t opcode, std::size_t length) {
  CommandFrame f(FrameClass::kReply, address, opcode);
  for (std::size_t i = kOffPayload; i + 1 < length; ++i) f.Byte(0);
  return f.Finish();
}

// The address byte is taken raw, so a broadcast 0xFF or a complemented address can be given; the
// first payload byte is set on its own for replies that carry an address.
Bytes ScanReply(std::uint8_t address_byte, std::uint8_t opcode, std::uint8_t first_payload, std::size_t length) {
  CommandFrame f(FrameClass::kScan, address_byte, opcode);
  f.Byte(first_payload);
  for (std::size_t i = kOffPayload + 1; i + 1 < length; ++i) f.Byte(0);
  return f.Finish();
}

// A placeholder record given address 3 and two channels per side, so the builders that take a
// record have channels to encode.
DeviceRecord Record(std::uint32_t address) {
  DeviceRecord r = MakePlaceholderRecord();
  r.address = address;
  r.channel_count[0] = 2;
  r.channel_count[1] = 2;
  return r;
}

struct SentCase {
  const char* name;
  Bytes frame;
  int address;
};

// Every frame the console builds, from the catalogue's own builders.
std::vector<SentCase> EveryCommand() {
  // Record-based builders address device 3 like the id-based ones; the scan commands expect
  // address 0.
  const DeviceRecord r = Record(3);
  const ProgramSettings s;
  ChipId chip{};
  // Builders returning an optional are dereferenced; WriteGains, WriteDelay and WritePolarity
  // appear twice because the one-input and all-outputs builders share a command name.
  return {
      {"ScanBegin", ScanBegin(), 0},
      {"ScanQuery", ScanQuery(), 0},
      {"ScanCollision", ScanCollision(), 0},
      {"AssignAddress", AssignAddress(4, chip), 0},
      {"WriteDeviceName", WriteDeviceName(3, "Stage"), 3},
      {"BeginFirmwareUpload", BeginFirmwareUpload(3), 3},
      {"BeginParameterUpload", BeginParameterUpload(3), 3},
      {"ReadInputGain", ReadInputGain(3, 1), 3},
      {"ReadOutputGains", ReadOutputGains(3), 3},
      {"ReadInputEq", ReadInputEq(3, 1, 16), 3},
      {"ReadOutputEq", ReadOutputEq(3, 0, 0), 3},
      {"ReadNoiseGate", ReadNoiseGate(3, 0), 3},
      {"ReadInputDelay", ReadInputDelay(3, 0), 3},
      {"ReadOutputDelay", ReadOutputDelay(3, 1), 3},
      {"ReadInputPolarity", ReadInputPolarity(3, 0), 3},
      {"ReadOutputPolarity", ReadOutputPolarity(3, 0), 3},
      {"ReadMatrixRow", ReadMatrixRow(3, 1), 3},
      {"ReadOutputFilter", ReadOutputFilter(3, 0, 1), 3},
      {"ReadLimiter", ReadLimiter(3, 0), 3},
      {"ReadCompressor", ReadCompressor(3, 0), 3},
      {"ReadPresetName", ReadPresetName(3, 5), 3},
      {"ReadStatus", ReadStatus(3), 3},
      {"ReadEffectsBlock", ReadEffectsBlock(3, 7), 3},
      {"StorePreset", *StorePreset(3, 2), 3},
      {"RecallPreset", *RecallPreset(3, 2), 3},
      {"WritePresetName", *WritePresetName(r, 2), 3},
      {"WriteGains", *WriteGainsOneInput(r, 1), 3},
      {"WriteGains", WriteGainsAllOutputs(r), 3},
      {"WriteMatrixRow", *WriteMatrixRow(r, 1), 3},
      {"WriteDelay", *WriteDelayOneInput(r, 0), 3},
      {"WriteDelay", WriteDelayAllOutputs(r), 3},
      {"WriteEqBand", *WriteEqBand(r, 0, 1, 4), 3},
      {"WriteNoiseGate", *WriteNoiseGate(r, 0, s), 3},
      {"WritePolarity", *WritePolarityOneInput(r, 1), 3},
      {"WritePolarity", WritePolarityAllOutputs(r), 3},
      {"WriteHighPass", *WriteHighPass(r, 0), 3},
      {"WriteLowPass", *WriteLowPass(r, 1), 3},
      {"WriteLimiter", *WriteLimiter(r, 0, s), 3},
      {"WriteCompressor", *WriteCompressor(r, 1, s), 3},
      {"PinkNoise", *PinkNoise(3, 0, true, s), 3},
  };
}

TEST(FrameDecoder, NamesEveryCommandTheConsoleSendsWithItsAddress) {
  std::vector<std::string> named;
  for (const SentCase& c : EveryCommand()) {
    SCOPED_TRACE(c.name);
    // Each frame is decoded alone, as one sent chunk, and must come out as exactly one frame.
    const std::vector<DecodedFrame> out = Decode({Chunk(MonitorDirection::kSent, c.frame)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].command, c.name);
    EXPECT_EQ(out[0].address, c.address);
    EXPECT_TRUE(out[0].sent);
    EXPECT_FALSE(out[0].reply);
    EXPECT_FALSE(out[0].made_up);
    EXPECT_EQ(out[0].garble, Garble::kNone);
    EXPECT_EQ(out[0].bytes, c.frame);
    named.push_back(c.name);
  }
  // The command filter offers each of them and the scan's two answers (only
  // ever received, below), and nothing it cannot name.
  named.push_back("ScanIdentity");
  named.push_back("AddressAssigned");
  // Every name the filter offers must be one produced here, so a name in CommandNames with no
  // builder in the list fails.
  for (const std::string& name : CommandNames())
    EXPECT_NE(std::find(named.begin(), named.end(), name), named.end()) << name;
}

struct ReplyCase {
  const char* what;
  Bytes bytes;
  const char* command;
  int address;
};

TEST(FrameDecoder, NamesRepliesByTheirRequestAndTheirDevice) {
  // The address byte 0xFC decodes as device 3, its complement; an AddressAssigned reply takes its
  // address from the first payload byte (4); an unknown opcode keeps the address but has no
  // command name.
  const std::vector<ReplyCase> cases = {
      {"a read's reply", Reply(2, op::kReadInputGain, 11), "ReadInputGain", 2},
      {"an EQ reply", Reply(7, op::kReadOutputEq, 166), "ReadOutputEq", 7},
      {"a status reply", Reply(1, op::kReadStatus, 20), "ReadStatus", 1},
      {"an identity to a broadcast", ScanReply(0xFF, op::kScanIdentity, 0, 14), "ScanIdentity", 0},
      {"an address assigned says which", ScanReply(0xFF, op::kAddressAssigned, 4, 29), "AddressAssigned", 4},
      {"a name written, complemented address", ScanReply(0xFC, op::kWriteDeviceName, 0, 6), "WriteDeviceName", 3},
      {"an opcode no table lists", Reply(1, 0x55, 8), "", 1},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<DecodedFrame> out = Decode({Chunk(MonitorDirection::kReceived, c.bytes)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].command, c.command);
    EXPECT_EQ(out[0].address, c.address);
    EXPECT_TRUE(out[0].reply);
    EXPECT_FALSE(out[0].sent);
    EXPECT_EQ(out[0].garble, Garble::kNone);
  }
}

// What one received stream becomes, frame by frame.
struct Expected {
  const char* command;
  int address;
  Garble garble;
  bool made_up = false;
};

struct StreamCase {
  const char* what;
  std::vector<MonitorChunk> chunks;
  std::vector<Expected> frames;
};

TEST(FrameDecoder, ReadsTheStreamAsItCameWithGarbledAndMadeUpRepliesMarked) {
  const Bytes request = ReadInputGain(2, 0);
  const Bytes reply = Reply(2, op::kReadInputGain, 11);
  const Bytes eq = Reply(2, op::kReadInputEq, 166);
  Bytes bad = reply;
  // The last byte is the checksum, as unknown_class shows, so flipping its low bit gives a
  // kBadChecksum frame.
  bad.back() ^= 0x01;
  // The 166-byte EQ reply is split after 70 bytes, as if read in two pieces.
  const Bytes first_half(eq.begin(), eq.begin() + 70);
  const Bytes second_half(eq.begin() + 70, eq.end());
  Bytes two = reply;
  two.insert(two.end(), eq.begin(), eq.end());
  // The three noise bytes before the reply become a kNoHeader frame of their own.
  Bytes noisy = {0x00, 0x13, 0x37};
  noisy.insert(noisy.end(), reply.begin(), reply.end());
  Bytes bad_then_good = bad;
  bad_then_good.insert(bad_then_good.end(), reply.begin(), reply.end());
  // The first 7 of the reply's 11 bytes, left unfinished until the next sent frame.
  const Bytes cut(reply.begin(), reply.begin() + 7);
  const Bytes unknown_class = [] {
    Bytes b = {0xA5, 0x06, 0x42, 0x02, 0x80, 0x00};
    // The checksum is recomputed, so the class byte alone is what the decoder rejects.
    b.back() = FrameChecksum(b);
    return b;
  }();
  using enum MonitorDirection;
  // Garbled frames carry the command and address of the request they follow; a frame of an unknown
  // class has no command and address -1.
  const std::vector<StreamCase> cases = {
      {"a request and its reply", {Chunk(kSent, request), Chunk(kReceived, reply)},
       {{"ReadInputGain", 2, Garble::kNone}, {"ReadInputGain", 2, Garble::kNone}}},
      {"a reply read in two pieces", {Chunk(kReceived, first_half), Chunk(kReceived, second_half)},
       {{"ReadInputEq", 2, Garble::kNone}}},
      {"two replies in one read", {Chunk(kReceived, two)},
       {{"ReadInputGain", 2, Garble::kNone}, {"ReadInputEq", 2, Garble::kNone}}},
      {"noise before a reply", {Chunk(kSent, request), Chunk(kReceived, noisy)},
       {{"ReadInputGain", 2, Garble::kNone}, {"ReadInputGain", 2, Garble::kNoHeader},
        {"ReadInputGain", 2, Garble::kNone}}},
      {"a bad checksum, then the retry's good reply", {Chunk(kSent, request), Chunk(kReceived, bad_then_good)},
       {{"ReadInputGain", 2, Garble::kNone}, {"ReadInputGain", 2, Garble::kBadChecksum},
        {"ReadInputGain", 2, Garble::kNone}}},
      {"a reply cut short by the retry", {Chunk(kSent, request), Chunk(kReceived, cut), Chunk(kSent, request)},
       {{"ReadInputGain", 2, Garble::kNone}, {"ReadInputGain", 2, Garble::kIncomplete},
        {"ReadInputGain", 2, Garble::kNone}}},
      {"a frame of a class no device sends", {Chunk(kReceived, unknown_class)}, {{"", -1, Garble::kBadClass}}},
      {"the engine's own reply to a silent device",
       {Chunk(kSent, ReadStatus(5)), Chunk(kMadeUp, MakeNoAnswerStatusReply(5))},
       {{"ReadStatus", 5, Garble::kNone}, {"ReadStatus", 5, Garble::kNone, true}}},
      {"a collision made up for a garbled scan answer",
       {Chunk(kSent, ScanQuery()), Chunk(kReceived, {0xA5, 0x0E, 0xF2}), Chunk(kMadeUp, MakeScanCollisionReply())},
       {{"ScanQuery", 0, Garble::kNone}, {"ScanQuery", 0, Garble::kIncomplete},
        {"ScanCollision", 0, Garble::kNone, true}}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<DecodedFrame> out = Decode(c.chunks);
    // The number of frames is checked before comparing them one by one, so a missing or extra
    // frame fails here.
    ASSERT_EQ(out.size(), c.frames.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(out[i].command, c.frames[i].command);
      EXPECT_EQ(out[i].address, c.frames[i].address);
      EXPECT_EQ(out[i].garble, c.frames[i].garble);
      EXPECT_EQ(out[i].made_up, c.frames[i].made_up);
    }
  }
}

TEST(FrameDecoder, AnUnfinishedFrameWaitsForItsRestUntilTheLineGoesQuiet) {
  const Bytes eq = Reply(1, op::kReadOutputEq, 166);
  const Clock::time_point t0 = Clock::now();
  FrameDecoder decoder;
  std::vector<DecodedFrame> out;
  decoder.Add(Chunk(MonitorDirection::kReceived, Bytes(eq.begin(), eq.begin() + 100), t0), out);
  // A held frame is flushed only when it is strictly older than the cut-off; with the same time t0
  // it stays held.
  decoder.FlushHeldBefore(t0, out);  // not older than the cut-off: still waiting
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.holding());
  // The rest arriving joins the held bytes into one complete frame and the decoder holds nothing
  // more.
  decoder.Add(Chunk(MonitorDirection::kReceived, Bytes(eq.begin() + 100, eq.end()), t0), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].garble, Garble::kNone);
  EXPECT_FALSE(decoder.holding());

  out.clear();
  decoder.Add(Chunk(MonitorDirection::kReceived, Bytes(eq.begin(), eq.begin() + 100), t0), out);
  // One millisecond past the chunk's time the held 100 bytes come out as an incomplete frame.
  decoder.FlushHeldBefore(t0 + std::chrono::milliseconds(1), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].garble, Garble::kIncomplete);
  EXPECT_EQ(out[0].bytes.size(), 100u);
  EXPECT_FALSE(decoder.holding());
}

TEST(FrameDecoder, TheFilterKeepsOneDevicesAndOneCommandsFramesGarbledRepliesIncluded) {
  Bytes garbled = Reply(2, op::kReadLimiter, 11);
  // Byte 6 is flipped so the reply fails its check, yet it still takes its request's device and
  // command.
  garbled[6] ^= 0xFF;
  using enum MonitorDirection;
  const std::vector<DecodedFrame> out =
      Decode({Chunk(kSent, ReadLimiter(1, 0)), Chunk(kReceived, Reply(1, op::kReadLimiter, 11)),
              Chunk(kSent, ReadLimiter(2, 0)), Chunk(kReceived, garbled), Chunk(kSent, ReadStatus(2)),
              Chunk(kReceived, Reply(2, op::kReadStatus, 20))});
  ASSERT_EQ(out.size(), 6u);
  struct FilterCase {
    MonitorFilter filter;
    std::vector<bool> kept;
  };
  // A filter is an address and a command; -1 and "" match any, and address 9, which no frame has,
  // keeps nothing.
  const std::vector<FilterCase> cases = {
      {{}, {true, true, true, true, true, true}},
      {{2, ""}, {false, false, true, true, true, true}},
      {{-1, "ReadLimiter"}, {true, true, true, true, false, false}},
      {{2, "ReadLimiter"}, {false, false, true, true, false, false}},
      {{9, ""}, {false, false, false, false, false, false}},
  };
  for (const FilterCase& c : cases)
    for (std::size_t i = 0; i < out.size(); ++i)
      EXPECT_EQ(c.filter.Matches(out[i]), c.kept[i]) << c.filter.address << " " << c.filter.command << " " << i;
}

TEST(FrameDecoder, ALineSaysTimeDirectionDeviceCommandMarkAndBytesInEitherLanguage) {
  using enum MonitorDirection;
  // The two lone bytes make no frame and come out as garbled noise.
  const std::vector<DecodedFrame> out = Decode({Chunk(kSent, ReadStatus(5)), Chunk(kMadeUp, MakeNoAnswerStatusReply(5)),
                                                Chunk(kReceived, {0x01, 0x02})});
  ASSERT_EQ(out.size(), 3u);
  const std::string sent = FormatDecodedLine(out[0], kLanguageEnglish);
  EXPECT_NE(sent.find("  >  5    ReadStatus "), std::string::npos) << sent;
  EXPECT_NE(sent.find("A5 07 F7 05 D0 00 "), std::string::npos) << sent;
  // The line starts with the time, with ':' at index 2 and '.' at index 8.
  EXPECT_EQ(sent[2], ':');
  EXPECT_EQ(sent[8], '.');
  const std::string made_up = FormatDecodedLine(out[1], kLanguageEnglish);
  EXPECT_NE(made_up.find("  <  5    ReadStatus reply"), std::string::npos) << made_up;
  EXPECT_NE(made_up.find(texts::kMonitorMadeUp.english), std::string::npos) << made_up;
  const std::string noise = FormatDecodedLine(out[2], kLanguageEnglish);
  EXPECT_NE(noise.find(texts::kMonitorGarbledNoFrame.english), std::string::npos) << noise;
  EXPECT_NE(noise.find("01 02"), std::string::npos) << noise;
  // Language 0 gives the Chinese texts, here the reply word after the command name and the made-up
  // mark.
  const std::string chinese = FormatDecodedLine(out[1], 0);
  EXPECT_NE(chinese.find(std::string("ReadStatus ") + texts::kMonitorReply.chinese), std::string::npos) << chinese;
  EXPECT_NE(chinese.find(texts::kMonitorMadeUp.chinese), std::string::npos) << chinese;
}

}  // namespace
}  // namespace velmora::protocol
