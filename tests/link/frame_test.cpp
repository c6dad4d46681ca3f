/*
 * Exercises the serial framing layer with table-driven cases: building command frames, finding and
 * checking replies in raw reads, matching a reply to the request it answers, sizing the first-byte
 * wait, CRC-16 and the monitor's rendering. Frames spelled out by hand share one layout: 0xA5, a
 * length byte counting the whole frame, a class byte, an address, an opcode, the payload, and a
 * last byte summing the length through the payload modulo 256. FindReply reports an offset and
 * ExtractReply the frame's bytes, while ExtractMatchingReply and ReplySearchIsOver also weigh the
 * request the reply must answer.
 */
#include "link/crc16.h"
#include "link/frame.h"
#include "link/monitor_text.h"
#include "link/reply_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <string>

namespace velmora {
namespace {

// Joins byte buffers end to end in the order given, so cases can put noise, stale replies or
// broken frames ahead of a good one.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The checksum adds the bytes from the length through the next-to-last and keeps the low byte:
// 0x06+0xF2+0x00+0xE3 = 0x1DB gives 0xDB. A wrong header or an empty buffer yields 0, and a length
// past the buffer sums only what is there, 0x40+0x01+0x02 = 0x43.
TEST(FrameChecksum, SumsLengthThroughPayload) {
  struct Case { Bytes frame; std::uint8_t expected; };
  const Case cases[] = {
      {{0xA5, 0x06, 0xF2, 0x00, 0xE3, 0x00}, 0xDB},
      {{0xA5, 0x06, 0xF2, 0x00, 0xE1, 0x00}, 0xD9},
      {{0xA5, 0x06, 0xF2, 0x00, 0xEF, 0x00}, 0xE7},
      {{0x5A, 0x06, 0xF2, 0x00, 0xEF, 0x00}, 0x00},  // wrong header
      {{}, 0x00},
      {{0xA5, 0x40, 0x01, 0x02, 0x03}, 0x43},  // length beyond the buffer: only what is there
  };
  for (const Case& c : cases) EXPECT_EQ(FrameChecksum(c.frame), c.expected);
}

TEST(CommandFrame, FillsLengthAndChecksum) {
  // A two-byte payload makes an eight-byte frame, so the length byte is 0x08; the checksum
  // 0x08+0xF7+0x01+0xD0 = 0x1D0 keeps 0xD0.
  const Bytes status = CommandFrame(FrameClass::kRequest, 1, 0xD0).Le16(0).Finish();
  EXPECT_EQ(status, (Bytes{0xA5, 0x08, 0xF7, 0x01, 0xD0, 0x00, 0x00, 0xD0}));

  const Bytes be = CommandFrame(FrameClass::kPinkNoise, 2, 0x10).Be16(0x1234).Le32(0xA1B2C3D4).Finish();
  // The payload starts at offset 5 and ends before the checksum; Be16 writes the high byte first,
  // Le32 the low byte first.
  EXPECT_EQ(Bytes(be.begin() + 5, be.end() - 1), (Bytes{0x12, 0x34, 0xD4, 0xC3, 0xB2, 0xA1}));
}

TEST(CommandFrame, PayloadBeyondTheLengthFieldIsCut) {
  CommandFrame frame(FrameClass::kWrite, 1, 0x01);
  // Far more payload than one length byte can describe: the builder keeps what fits, flags the
  // overflow, and still checksums the frame it returns.
  for (int i = 0; i < 300; ++i) frame.Byte(static_cast<std::uint8_t>(i));
  const Bytes bytes = frame.Finish();
  EXPECT_TRUE(frame.overflowed());
  EXPECT_EQ(bytes.size(), kMaxFrameLength);
  EXPECT_EQ(bytes[kOffLength], 0xFF);
  EXPECT_EQ(bytes.back(), FrameChecksum(bytes));
}

TEST(MadeUpReplies, HaveTheFixedBytes) {
  // The made-up collision reply is the same frame as the first checksum case: class 0xF2, address
  // 0, opcode 0xE3.
  EXPECT_EQ(MakeScanCollisionReply(), (Bytes{0xA5, 0x06, 0xF2, 0x00, 0xE3, 0xDB}));
  const Bytes status = MakeNoAnswerStatusReply(3);
  ASSERT_EQ(status.size(), 13u);
  // Only the first eleven bytes are fixed: header, length 13, class 0xF8, the address passed in,
  // the status opcode and six 0xFF bytes; the checksum is checked on its own.
  EXPECT_EQ(Bytes(status.begin(), status.begin() + 11),
            (Bytes{0xA5, 0x0D, 0xF8, 0x03, 0xD0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(status.back(), FrameChecksum(status));
}

// Shared fixtures: an eight-byte reply-class frame from address 2, and a fourteen-byte scan-class
// frame from address 0xFF carrying eight 0x11 bytes.
const Bytes kGoodReply = CommandFrame(FrameClass::kReply, 2, 0xD0).Byte(1).Byte(2).Finish();
const Bytes kScanReply = CommandFrame(FrameClass::kScan, 0xFF, 0xE1).Raw(Bytes(8, 0x11)).Finish();

TEST(FindReply, SearchRules) {
  Bytes badChecksum = kGoodReply;
  badChecksum.back() ^= 0x01;
  // A length of 4 puts the checksum at offset 3, and 0x04+0xF8 = 0xFC checks out, yet a frame
  // needs six bytes to hold an opcode.
  Bytes shortLength = {0xA5, 0x04, 0xF8, 0xFC, 0x00, 0x00};  // sums up, but holds no opcode

  struct Case { const char* name; Bytes read; std::optional<std::size_t> at; };
  // Each case gives the offset of the first valid reply, or none. A stray 0xA5 is passed over when
  // its class is foreign or its length runs past the data, but a complete frame with a wrong
  // checksum ends the search even with a good reply after it.
  const Case cases[] = {
      {"reply alone", kGoodReply, 0},
      {"noise then reply", Concat({{0x00, 0x13, 0xA5, 0x77}, kGoodReply}), 4},
      {"0xA5 with a foreign class is skipped", Concat({{0xA5, 0x06, 0xF7}, kGoodReply}), 3},
      {"bad checksum stops the search", Concat({badChecksum, kGoodReply}), std::nullopt},
      {"length past the end is skipped", Concat({{0xA5, 0xF0, 0xF8}, kGoodReply}), 3},
      {"scan class accepted", kScanReply, 0},
      {"fewer than six bytes", {0xA5, 0x05, 0xF8, 0x01, 0xD0}, std::nullopt},
      {"length below a frame", shortLength, std::nullopt},
      {"nothing but noise", Bytes(40, 0x55), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindReply(c.read), c.at) << c.name;
}

TEST(FindReply, StreamCutAtEveryOffsetNeverYieldsAPartialFrame) {
  // The stray 0xA5 at offset 1 reads the reply's own header as a length of 0xA5, past the end, so
  // no prefix of the stream passes for a frame until the whole reply is in.
  const Bytes stream = Concat({{0x00, 0xA5}, kGoodReply});
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    const ByteView head(stream.data(), cut);
    const auto reply = ExtractReply(head);
    if (cut == stream.size())
      EXPECT_EQ(reply, kGoodReply);
    else
      EXPECT_FALSE(reply.has_value()) << "cut at " << cut;
  }
}

TEST(ReplyMatches, ClassDecidesWhatIsCompared) {
  // For scan-class requests the reply's address is the bitwise complement of the request's, so
  // broadcast 0 is answered from 0xFF; request-class frames need the same address and opcode.
  const Bytes broadcast = CommandFrame(FrameClass::kScan, 0, 0xE1).Finish();
  const Bytes statusTo2 = CommandFrame(FrameClass::kRequest, 2, 0xD0).Finish();
  const Bytes gainTo2 = CommandFrame(FrameClass::kRequest, 2, 0xD1).Finish();
  const Bytes statusTo3 = CommandFrame(FrameClass::kRequest, 3, 0xD0).Finish();

  EXPECT_TRUE(ReplyMatches(broadcast, kScanReply));        // 0xFF is ~0, opcode ignored
  EXPECT_TRUE(ReplyMatches(statusTo2, kGoodReply));
  EXPECT_FALSE(ReplyMatches(gainTo2, kGoodReply));         // other opcode
  EXPECT_FALSE(ReplyMatches(statusTo3, kGoodReply));       // other address
  EXPECT_FALSE(ReplyMatches(statusTo2, kScanReply));       // ~0xFF is 0, not 2
}

// A reply of the right address and opcode still answers only the request
// whose index bytes it repeats.
TEST(ReplyMatches, IndexBytesOfReadsMustBeRepeated) {
  auto request = [](std::uint8_t opcode, Bytes payload) {
    return CommandFrame(FrameClass::kRequest, 2, opcode).Raw(payload).Finish();
  };
  auto reply = [](std::uint8_t opcode, Bytes payload) {
    // Pads each reply to at least twelve payload bytes with 0x33, so only the leading index bytes
    // differ between cases.
    payload.resize(std::max<std::size_t>(payload.size(), 12), 0x33);
    return CommandFrame(FrameClass::kReply, 2, opcode).Raw(payload).Finish();
  };
  struct Case {
    const char* what;
    Bytes request, reply;
    bool matches;
  };
  // A reply repeats the request's index bytes in its own layout: for 0x81 the channel and first
  // band of the block, for 0xA2 the filter before the output, so request {4, 4, 1} is answered by
  // {1, 4}.
  const Case cases[] = {
      {"same input", request(0x80, {3, 3}), reply(0x80, {3}), true},
      {"other input", request(0x80, {3, 3}), reply(0x80, {2}), false},
      {"EQ: same channel and first band", request(0x81, {1, 1, 16, 31}), reply(0x81, {1, 16}), true},
      {"EQ: the other band block", request(0x81, {1, 1, 16, 31}), reply(0x81, {1, 0}), false},
      {"EQ: another channel", request(0xA1, {1, 1, 0, 15}), reply(0xA1, {2, 0}), false},
      {"filter: same output and filter", request(0xA2, {4, 4, 1}), reply(0xA2, {1, 4}), true},
      {"filter: the other filter", request(0xA2, {4, 4, 1}), reply(0xA2, {0, 4}), false},
      {"filter: another output", request(0xA2, {4, 4, 1}), reply(0xA2, {1, 3}), false},
      {"preset name: same slot", request(0xD7, {9}), reply(0xD7, {9}), true},
      {"preset name: another slot", request(0xD7, {9}), reply(0xD7, {8}), false},
      {"effects block: another block", request(0xD6, {0x05, 0x01, 0xFF}), reply(0xD6, {0x04, 0x01}), false},
      {"output gains carry no index", request(0xA0, {}), reply(0xA0, {0x0A}), true},
      {"a reply too short to repeat the index", request(0x80, {3, 3}),
       CommandFrame(FrameClass::kReply, 2, 0x80).Finish(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplyMatches(c.request, c.reply), c.matches) << c.what;

  // Class 0xF2 answers only scan and identity requests.
  const Bytes name_answer = CommandFrame(FrameClass::kScan, 0xFD, 0xE6).Finish();
  // 0xFD is the complement of 2, so the name answer fits a scan-class request to address 2 but not
  // a request-class read.
  EXPECT_TRUE(ReplyMatches(CommandFrame(FrameClass::kScan, 2, 0xE6).Finish(), name_answer));
  EXPECT_FALSE(ReplyMatches(CommandFrame(FrameClass::kRequest, 2, 0xD0).Finish(), name_answer));
}

TEST(ExtractMatchingReply, SkipsRepliesToSomethingElse) {
  const Bytes request = CommandFrame(FrameClass::kRequest, 2, 0x80).Byte(1).Byte(1).Finish();
  const Bytes late = CommandFrame(FrameClass::kReply, 2, 0x80).Raw(Bytes{0, 0, 1, 5, 5}).Finish();
  const Bytes right = CommandFrame(FrameClass::kReply, 2, 0x80).Raw(Bytes{1, 0, 1, 6, 6}).Finish();
  Bytes broken = right;
  broken.back() ^= 0xFF;
  // A valid reply whose index bytes differ is skipped, as is noise between frames; a broken frame
  // ends the search before the right reply, and no matching frame at all gives nothing.
  EXPECT_EQ(ExtractMatchingReply(request, Concat({late, right})), right);
  EXPECT_EQ(ExtractMatchingReply(request, Concat({{0x00}, late, {0x13}, right})), right);
  EXPECT_EQ(ExtractMatchingReply(request, late), std::nullopt);
  EXPECT_EQ(ExtractMatchingReply(request, Concat({late, broken, right})), std::nullopt);
  EXPECT_EQ(ExtractMatchingReply(request, Concat({late, late})), std::nullopt);
}

// An attempt may stop waiting once its search can no longer succeed: a whole
// garbled frame ends it; a partial one, a late reply to something else, or
// nothing yet do not.
TEST(ReplySearchIsOver, OnlyOnceAGarbledFrameIsComplete) {
  const Bytes request = CommandFrame(FrameClass::kRequest, 2, 0x80).Byte(1).Byte(1).Finish();
  const Bytes late = CommandFrame(FrameClass::kReply, 2, 0x80).Raw(Bytes{0, 0, 1, 5, 5}).Finish();
  const Bytes right = CommandFrame(FrameClass::kReply, 2, 0x80).Raw(Bytes{1, 0, 1, 6, 6}).Finish();
  Bytes broken = right;
  broken.back() ^= 0xFF;
  // Six bytes of an eleven-byte frame: the length has arrived but the checksum has not.
  const Bytes half(broken.begin(), broken.begin() + 6);
  EXPECT_FALSE(ReplySearchIsOver(request, {}));
  EXPECT_FALSE(ReplySearchIsOver(request, half));
  EXPECT_FALSE(ReplySearchIsOver(request, late));
  EXPECT_FALSE(ReplySearchIsOver(request, Concat({late, half})));
  // A matching reply means the search succeeded, which is not the same as being over without one.
  EXPECT_FALSE(ReplySearchIsOver(request, right));
  EXPECT_TRUE(ReplySearchIsOver(request, broken));
  EXPECT_TRUE(ReplySearchIsOver(request, Concat({late, broken})));
  EXPECT_TRUE(ReplySearchIsOver(request, Concat({broken, right})));  // the search never looks past it
}

// The first byte's wait at fast timing: all of the window while nothing is
// known, then what the last answers needed, twice over and a margin more.
TEST(ReplyWindow, WaitsForTheFirstByteAsLongAsRecentAnswersNeeded) {
  using std::chrono::microseconds, std::chrono::milliseconds;
  const microseconds whole = milliseconds(100);
  ReplyWindow window;
  EXPECT_EQ(window.FirstByteWait(whole), whole);
  for (int i = 0; i < 10; ++i) window.Answered(milliseconds(3));
  EXPECT_EQ(window.FirstByteWait(whole), ReplyWindow::kFloor);
  window.Answered(milliseconds(30));
  // The wait is twice the slowest remembered answer plus 5 ms, never below kFloor: 2 × 30 + 5 = 65
  // ms here, and 2 × 12 + 5 = 29 ms once the 30 ms answer is forgotten.
  EXPECT_EQ(window.FirstByteWait(whole), milliseconds(65));
  EXPECT_EQ(window.FirstByteWait(milliseconds(60)), milliseconds(60));  // never past the window
  // LateAnswerWait takes no window and gives the same 65 ms from the remembered answers.
  EXPECT_EQ(window.LateAnswerWait(), milliseconds(65));
  // The slow answer is forgotten once kRemembered quicker ones came after it.
  for (std::size_t i = 0; i < ReplyWindow::kRemembered; ++i) window.Answered(milliseconds(12));
  EXPECT_EQ(window.FirstByteWait(whole), milliseconds(29));
}

TEST(Crc16, XmodemCheckValues) {
  const std::string digits = "123456789";
  // The standard check input for CRC-16/XMODEM; its zero start value is why a run of zero bytes
  // also gives 0.
  EXPECT_EQ(Crc16({reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()}), 0x31C3);
  EXPECT_EQ(Crc16(Bytes(128, 0)), 0);
}

TEST(MonitorText, HexShowsOneFramePerLineAndOtherBytesApart) {
  const struct {
    const char* behaviour;
    Bytes read;
    std::string shown;
  } cases[] = {
      {"one frame", {0xA5, 0x06, 0xF2, 0x00, 0xE1, 0xD9}, "A5 06 F2 00 E1 D9 \n"},
      {"two frames in one read", {0xA5, 0x06, 0xF2, 0x00, 0xE1, 0xD9, 0xA5, 0x06, 0xF7, 0x01, 0xD0, 0xCE},
       "A5 06 F2 00 E1 D9 \nA5 06 F7 01 D0 CE \n"},
      {"noise, a frame, a cut frame", {0x13, 0x00, 0xA5, 0x06, 0xF2, 0x00, 0xE1, 0xD9, 0xA5, 0x09, 0x01},
       "13 00 \nA5 06 F2 00 E1 D9 \nA5 09 01 \n"},
  };
  // In hex mode each byte is two upper-case digits and a space; a frame gets its own line, bytes
  // before it form another, and a frame cut short by the end of the read still ends its line.
  for (const auto& c : cases) EXPECT_EQ(FormatMonitorText(c.read, true), c.shown) << c.behaviour;
  // Text shows as text only when it is; a frame, or a zero among text, as hex.
  EXPECT_EQ(FormatMonitorText(Bytes{'o', 'k', '\r', '\n'}, false), "ok\r\n");
  // One zero byte turns the whole read into hex, and a read holding a frame shows as hex even with
  // the hex monitor off.
  EXPECT_EQ(FormatMonitorText(Bytes{'o', 'k', 0, 'x'}, false), "6F 6B 00 78 \n");
  EXPECT_EQ(FormatMonitorText(Bytes{0xA5, 0x06, 0xF2, 0x00, 0xE1, 0xD9}, false), "A5 06 F2 00 E1 D9 \n");
}

}  // namespace
}  // namespace velmora
