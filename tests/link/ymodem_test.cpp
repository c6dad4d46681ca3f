// The YMODEM sender against a scripted receiver (no real time passes: the
// receiver's line sleeps instantly) and the blocks' bytes on the wire.
#include "link/ymodem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "link/crc16.h"
#include "scratch_dir.h"

namespace velmora {
namespace {

// Control bytes of XMODEM and YMODEM: the receiver's ACK and NAK, the sender's end of
// transmission, and CAN, which either side sends to abort a transfer.
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kCan = 0x18;

// Answers the sender's n-th write with answers[n]; write number `cut_write` is
// accepted only in part.
class ScriptedReceiver final : public YmodemLine {
 public:
  // Write numbers count from 0: the mode command is write 0 and block 0 is write 1. A `cut_write`
  // of the largest size_t value never matches, so no write is cut.
  ScriptedReceiver(std::vector<Bytes> answers, std::size_t cut_write)
      : answers_(std::move(answers)), cut_write_(cut_write) {}

  // Answers are keyed by the write's position, not its content, so a resent block takes the next
  // answer in the script. Writes past the end of the script queue nothing, and the sender then
  // reads silence.
  std::size_t Write(ByteView bytes) override {
    const std::size_t index = writes.size();
    writes.emplace_back(bytes.begin(), bytes.end());
    // This runs before the answer is queued, so a cancel requested here is already pending when
    // the sender reads the reply to this very write.
    if (on_write) on_write(index);
    // A cut write is still recorded whole in `writes`, but its count comes back one short and no
    // answer is queued for it.
    if (index == cut_write_) return bytes.size() - 1;
    if (index < answers_.size()) inbound_.insert(inbound_.end(), answers_[index].begin(), answers_[index].end());
    return bytes.size();
  }
  // Returns 0 when nothing is queued, which the sender must treat like a quiet line. Bytes left
  // over from one answer stay queued for the next Read; for example, the 'C' in {ACK, 'C'} is read
  // after the ACK.
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    // Everything that has arrived at once, as a quick receiver's ACK and 'C' do.
    const std::size_t n = std::min(buffer.size(), inbound_.size());
    std::copy_n(inbound_.begin(), n, buffer.begin());
    inbound_.erase(inbound_.begin(), inbound_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }
  // Returns at once and true, so each of the sender's waits or time-outs costs no real time.
  bool Sleep(int) override { return true; }

  // Every write in order, including resends and a cut write in full. The tables below compare
  // against this.
  std::vector<Bytes> writes;
  std::function<void(std::size_t)> on_write;  // with the write's number, before it is answered

 private:
  std::vector<Bytes> answers_;
  std::size_t cut_write_;
  // Filled by Write from the script and drained by Read, front first.
  std::deque<std::uint8_t> inbound_;
};

// Writes `content` into a file of the given name inside its own scratch directory, which lasts as
// long as the object.
class TempFile {
 public:
  explicit TempFile(const Bytes& content, const std::string& name = "image.bin") : path_(dir_ / name) {
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                static_cast<std::streamsize>(content.size()));
  }
  std::string path() const { return path_.string(); }

 private:
  // Declared before `path_` so that it is built first. Members are initialised in declaration
  // order, and `path_` is made from it.
  testing::ScratchDir dir_{"ymodem"};
  std::filesystem::path path_;
};

// Byte i is (i*7+3) mod 256, so bytes 0, 1 and 2 are 3, 10 and 17. The sequence repeats every 256
// bytes.
Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

struct ReceiverCase {
  const char* behaviour;
  std::vector<Bytes> answers;  // to: mode command, block 0, data block, EOT
  std::size_t cut_write;       // none: npos
  // The first this-many entries of the expected sequence (mode, block 0, data block, EOT) must
  // match `writes` exactly.
  std::size_t writes;          // how many writes the sender made
  int result;
};

TEST(YmodemSender, EndsAsTheReceiverAnswers) {
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  const Bytes ready{'C'}, ack{kAck}, ack_ready{kAck, 'C'};
  // A 'C' that comes before the ACK of block 0 is passed over. When an answer is missing, the
  // upload stops at that step, and each step gives its own result. A write cut short at index 0,
  // 1, 2 or 3 gives the failure for the mode command, the block or the EOT.
  const ReceiverCase cases[] = {
      {"ACK on the first EOT", {ready, ack_ready, ack, ack}, kNone, 4, upload_result::kSent},
      {"a stale 'C' before the ACK", {ready, {'C', kAck, 'C'}, ack, ack}, kNone, 4, upload_result::kSent},
      {"missing final ACK", {ready, ack_ready, ack, {}}, kNone, 4, upload_result::kNoAck},
      {"a receiver that sends nothing", {}, kNone, 1, upload_result::kNoReadyByte},
      {"no ACK for block 0", {ready, {}}, kNone, 2, upload_result::kNoAck},
      {"no 'C' after block 0", {ready, ack}, kNone, 2, upload_result::kNoReadyByte},
      {"no ACK for a data block", {ready, ack_ready, {}}, kNone, 3, upload_result::kNoAck},
      {"mode command cut short", {}, 0, 1, upload_result::kModeCommandFailed},
      {"block 0 cut short", {ready}, 1, 2, upload_result::kBlockNotWritten},
      {"data block cut short", {ready, ack_ready}, 2, 3, upload_result::kBlockNotWritten},
      {"EOT not written", {ready, ack_ready, ack}, 3, 4, upload_result::kEotNotWritten},
  };
  // 100 bytes fit in one data block, so a full upload makes exactly four writes.
  const Bytes content = Pattern(100);
  TempFile file(content, "fw.bin");
  for (const ReceiverCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    Ymodem ymodem;
    ASSERT_TRUE(ymodem.Load(file.path()));
    ScriptedReceiver receiver(c.answers, c.cut_write);
    // The 3 passed here appears again as the second argument of the expected mode command.
    // kFirmware appears as its 0xD0; kParameters gives 0xD6 further down.
    EXPECT_EQ(ymodem.Upload(receiver, 3, UploadKind::kFirmware), c.result);
    const std::vector<Bytes> expected{CommandFrame(FrameClass::kWrite, 3, 0xD0).Finish(),
                                      Ymodem::MakeBlock0("fw.bin", 100),
                                      Ymodem::MakeDataBlock(1, content), Bytes{kEot}};
    EXPECT_EQ(receiver.writes, std::vector<Bytes>(expected.begin(), expected.begin() + c.writes));
    // file_size() reads 0 after every outcome, success and failure alike.
    EXPECT_EQ(ymodem.file_size(), 0u);  // the file is closed whatever happened
  }
}

// What the sender writes, by name, for the resend table below.
std::vector<std::string> Names(const std::vector<Bytes>& writes, const Bytes& block0, const Bytes& block1) {
  std::vector<std::string> names;
  for (const Bytes& w : writes) {
    if (w == block0) names.push_back("block 0");
    else if (w == block1) names.push_back("block 1");
    else if (w == Bytes{kEot}) names.push_back("EOT");
    else if (w.size() == 6) names.push_back("mode");
    else names.push_back("other");
  }
  return names;
}

struct ResendCase {
  const char* behaviour;
  std::vector<Bytes> answers;  // to each write in turn
  std::vector<std::string> writes;
  int result;
};

// A refused block is sent again, ten times at most; nothing else is: a
// cancel or silence ends the upload, a 'C' before the ACK of block 0 is the
// receiver's earlier call and no request.
TEST(YmodemSender, SendsARefusedBlockAgainUpToTenTimes) {
  const Bytes ready{'C'}, ack{kAck}, ack_ready{kAck, 'C'}, nak{kNak};
  // One NAK for each of 11 sendings of block 1, which is the first sending plus ten resends, all
  // refused.
  std::vector<Bytes> eleven_naks{ready, ack_ready};
  std::vector<std::string> eleven_sends{"mode", "block 0"};
  for (int i = 0; i < 11; ++i) {
    eleven_naks.push_back(nak);
    eleven_sends.push_back("block 1");
  }
  // This drops the eleventh NAK and adds an ACK for the eleventh sending and an ACK for the EOT.
  // The tenth resend is still allowed.
  std::vector<Bytes> ten_naks(eleven_naks.begin(), eleven_naks.end() - 1);
  ten_naks.push_back(ack);
  ten_naks.push_back(ack);
  std::vector<std::string> ten_resends = eleven_sends;
  ten_resends.push_back("EOT");
  // A single CAN followed by an ACK counts as an ACK. A 'C' where an ACK is due leads to a resend,
  // as a NAK does. Bytes around a NAK or ACK are passed over.
  const ResendCase cases[] = {
      {"a NAK for the data block", {ready, ack_ready, nak, ack, ack},
       {"mode", "block 0", "block 1", "block 1", "EOT"}, upload_result::kSent},
      {"a NAK for block 0", {ready, nak, ack_ready, ack, ack},
       {"mode", "block 0", "block 0", "block 1", "EOT"}, upload_result::kSent},
      {"'C' and no ACK for block 0", {ready, ready, ack_ready, ack, ack},
       {"mode", "block 0", "block 0", "block 1", "EOT"}, upload_result::kSent},
      {"'C' and no ACK for the first data block", {ready, ack_ready, ready, ack, ack},
       {"mode", "block 0", "block 1", "block 1", "EOT"}, upload_result::kSent},
      {"a NAK for the first EOT", {ready, ack_ready, ack, nak, ack},
       {"mode", "block 0", "block 1", "EOT", "EOT"}, upload_result::kSent},
      {"noise around the NAK", {ready, ack_ready, {0x00, kNak, 0x7F}, {0x55, kAck}, ack},
       {"mode", "block 0", "block 1", "block 1", "EOT"}, upload_result::kSent},
      {"ten NAKs, then an ACK", ten_naks, ten_resends, upload_result::kSent},
      {"eleven NAKs", eleven_naks, eleven_sends, upload_result::kNoAck},
      {"the receiver cancels", {ready, ack_ready, {kCan, kCan}}, {"mode", "block 0", "block 1"},
       upload_result::kNoAck},
      {"a NAK, then silence", {ready, ack_ready, nak, {}}, {"mode", "block 0", "block 1", "block 1"},
       upload_result::kNoAck},
      {"one CAN is line noise", {ready, ack_ready, {kCan, kAck}, ack}, {"mode", "block 0", "block 1", "EOT"},
       upload_result::kSent},
  };
  const Bytes content = Pattern(100);
  TempFile file(content, "fw.bin");
  for (const ResendCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    Ymodem ymodem;
    ASSERT_TRUE(ymodem.Load(file.path()));
    ScriptedReceiver receiver(c.answers, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(ymodem.Upload(receiver, 3, UploadKind::kFirmware), c.result);
    EXPECT_EQ(Names(receiver.writes, Ymodem::MakeBlock0("fw.bin", 100), Ymodem::MakeDataBlock(1, content)),
              c.writes);
  }
}

// What the sender writes, by kind and number, for the cancel table below.
std::vector<std::string> WriteNames(const std::vector<Bytes>& writes) {
  std::vector<std::string> names;
  for (const Bytes& w : writes) {
    if (w == Bytes{kEot}) names.push_back("EOT");
    else if (w == Bytes{kCan, kCan}) names.push_back("CAN CAN");
    else if (w.size() == 6) names.push_back("mode");
    else if (w.size() == 133) names.push_back("block 0");
    else if (w.size() == 1029) names.push_back("block " + std::to_string(w[1]));
    else names.push_back("other");
  }
  return names;
}

struct CancelCase {
  const char* when;
  // Compared with the write index passed to on_write, so with 2 the cancel is requested as block 1
  // goes out.
  int cancel_at;               // the write after which the user cancels; -1 before the upload starts
  std::vector<Bytes> answers;  // to each write in turn, the CANs included
  std::vector<std::string> writes;
  int result;
};

// A cancel stops the upload between blocks (never inside one), tells a
// receiver that was switched over with CAN CAN, again while it keeps asking
// for blocks, and is too late once the EOT is out.
TEST(YmodemSender, CancelStopsBetweenBlocksAndTellsTheReceiver) {
  const Bytes ready{'C'}, ack{kAck}, ack_ready{kAck, 'C'}, nak{kNak}, none{};
  // CAN three times, then three backspace bytes. The sender must still report kCancelled and not
  // kNoAck.
  const Bytes rb_goodbye{kCan, kCan, kCan, 0x08, 0x08, 0x08};  // rb answers a cancel so
  // A cancel waits for the pending answer, whatever it is, and then sends CAN CAN instead of the
  // next block. It never resends a refused block. Once the EOT has gone, the result is whatever
  // the EOT's answer gives.
  const CancelCase cases[] = {
      {"before the upload starts", -1, {}, {}, upload_result::kCancelled},
      {"while the device switches over", 0, {ready, none},
       {"mode", "CAN CAN"}, upload_result::kCancelled},
      {"while block 0 is on its way", 1, {ready, ack_ready, none},
       {"mode", "block 0", "CAN CAN"}, upload_result::kCancelled},
      {"in the middle of the data", 2, {ready, ack_ready, ack, none},
       {"mode", "block 0", "block 1", "CAN CAN"}, upload_result::kCancelled},
      {"a block the receiver does not answer", 2, {ready, ack_ready, none, none},
       {"mode", "block 0", "block 1", "CAN CAN"}, upload_result::kCancelled},
      {"a refused block is not sent again", 3, {ready, ack_ready, ack, nak, none},
       {"mode", "block 0", "block 1", "block 2", "CAN CAN"}, upload_result::kCancelled},
      {"after the last data block", 4, {ready, ack_ready, ack, ack, ack, none},
       {"mode", "block 0", "block 1", "block 2", "block 3", "CAN CAN"}, upload_result::kCancelled},
      {"a receiver that answers with its own CANs", 2, {ready, ack_ready, ack, rb_goodbye},
       {"mode", "block 0", "block 1", "CAN CAN"}, upload_result::kCancelled},
      {"a receiver that keeps asking is told again", 2, {ready, ack_ready, ack, ready, nak, ready},
       {"mode", "block 0", "block 1", "CAN CAN", "CAN CAN", "CAN CAN"}, upload_result::kCancelled},
      {"too late: the EOT is out and acknowledged", 5, {ready, ack_ready, ack, ack, ack, ack},
       {"mode", "block 0", "block 1", "block 2", "block 3", "EOT"}, upload_result::kSent},
      {"too late, and the EOT unanswered: a failure, not a cancel", 5, {ready, ack_ready, ack, ack, ack, none},
       {"mode", "block 0", "block 1", "block 2", "block 3", "EOT"}, upload_result::kNoAck},
  };
  // 3000 bytes make data blocks 1 to 3 (1024, 1024 and 952 bytes), so writes 0 to 5 are mode,
  // block 0, blocks 1 to 3 and EOT. A `cancel_at` of 5 therefore falls after the EOT.
  const Bytes content = Pattern(3000);
  TempFile file(content, "fw.bin");
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.when);
    Ymodem ymodem;
    ASSERT_TRUE(ymodem.Load(file.path()));
    ScriptedReceiver receiver(c.answers, std::numeric_limits<std::size_t>::max());
    // Requested before Upload starts, the cancel is seen before anything is written.
    if (c.cancel_at < 0) ymodem.RequestCancel();
    receiver.on_write = [&](std::size_t n) {
      if (static_cast<int>(n) == c.cancel_at) ymodem.RequestCancel();
    };
    EXPECT_EQ(ymodem.Upload(receiver, 3, UploadKind::kFirmware), c.result);
    EXPECT_EQ(WriteNames(receiver.writes), c.writes);
    EXPECT_EQ(ymodem.file_size(), 0u);
  }
}

// Load clears a cancel requested before it, so the upload that follows runs to kSent.
TEST(YmodemSender, LoadingAnImageClearsAnEarlierCancel) {
  TempFile file(Pattern(10), "fw.bin");
  Ymodem ymodem;
  ymodem.RequestCancel();
  ASSERT_TRUE(ymodem.Load(file.path()));
  EXPECT_FALSE(ymodem.cancel_requested());
  ScriptedReceiver receiver({{'C'}, {kAck, 'C'}, {kAck}, {kAck}}, std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(ymodem.Upload(receiver, 1, UploadKind::kFirmware), upload_result::kSent);
}

TEST(YmodemSender, SendsEveryBlockOfTheFileInOrder) {
  struct Size { std::size_t bytes; std::uint32_t blocks; };
  // The number of blocks is the byte count divided by 1024, rounded up: 1025 gives 2, and 300000
  // gives 293, since 292 full blocks hold 299008 bytes. An empty file has no data blocks at all.
  for (const Size s : {Size{0, 0}, Size{1024, 1}, Size{1025, 2}, Size{300000, 293}}) {
    SCOPED_TRACE(s.bytes);
    const Bytes content = Pattern(s.bytes);
    TempFile file(content);
    Ymodem ymodem;
    ASSERT_TRUE(ymodem.Load(file.path()));
    std::vector<Bytes> answers{{'C'}, {kAck, 'C'}};
    // One ACK per data block plus one for the EOT, so blocks+1 in all.
    for (std::uint32_t i = 0; i <= s.blocks; ++i) answers.push_back({kAck});
    ScriptedReceiver receiver(answers, std::numeric_limits<std::size_t>::max());
    ASSERT_EQ(ymodem.Upload(receiver, 1, UploadKind::kParameters), upload_result::kSent);

    // The writes are the mode command, block 0, each data block and the EOT.
    ASSERT_EQ(receiver.writes.size(), 3 + s.blocks);
    EXPECT_EQ(receiver.writes[0], CommandFrame(FrameClass::kWrite, 1, 0xD6).Finish());
    Bytes sent;
    for (std::uint32_t n = 1; n <= s.blocks; ++n) {
      const Bytes& block = receiver.writes[1 + n];
      ASSERT_EQ(block.size(), 1029u);
      // At 300000 bytes this crosses block 256, whose number byte is 0.
      EXPECT_EQ(block[1], static_cast<std::uint8_t>(n));
      // Bytes 3 to 1026 of each block are its data. The last block is padded, so only the first
      // `s.bytes` bytes of the result are compared.
      sent.insert(sent.end(), block.begin() + 3, block.begin() + 1027);
    }
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(s.bytes)), content);
    EXPECT_EQ(receiver.writes.back(), Bytes{kEot});
  }
}

// Load keeps the file's content at the time of loading. Blocks built later come from that copy,
// not from the file on disk.
TEST(YmodemSender, SendsTheImageAsLoadedFromAReadOnlyFileWhateverHappensToItLater) {
  const Bytes content = Pattern(2048);
  TempFile file(content, "fw.bin");
  std::filesystem::permissions(file.path(), std::filesystem::perms::owner_read);
  Ymodem ymodem;
  ASSERT_TRUE(ymodem.Load(file.path()));
  // Rewritten (and shortened) while the upload waits to start.
  std::filesystem::permissions(file.path(), std::filesystem::perms::owner_all);
  // This shortens the file to a few bytes, but the upload below still sends two full blocks of the
  // original 2048 bytes.
  std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << "new firmware";
  ScriptedReceiver receiver({{'C'}, {kAck, 'C'}, {kAck}, {kAck}, {kAck}},
                            std::numeric_limits<std::size_t>::max());
  ASSERT_EQ(ymodem.Upload(receiver, 1, UploadKind::kFirmware), upload_result::kSent);
  ASSERT_EQ(receiver.writes.size(), 5u);
  EXPECT_EQ(receiver.writes[1], Ymodem::MakeBlock0("fw.bin", 2048));
  EXPECT_EQ(receiver.writes[2], Ymodem::MakeDataBlock(1, ByteView(content.data(), 1024)));
  EXPECT_EQ(receiver.writes[3], Ymodem::MakeDataBlock(2, ByteView(content.data() + 1024, 1024)));
}

// Block 0 starts with SOH, block number 0 and its complement 0xFF. Its 128 data bytes hold the
// name, a NUL and the size in decimal, with zeros after them. The CRC-16 over those 128 bytes
// follows, high byte first.
TEST(YmodemBlocks, Block0CarriesNameZeroSizeAndCrcHighByteFirst) {
  const Bytes block = Ymodem::MakeBlock0("hi.txt", 5);
  ASSERT_EQ(block.size(), 133u);
  Bytes data(128, 0);
  // "hi.txt" and its NUL take 7 bytes, and "5" takes the eighth.
  const std::string text = std::string("hi.txt") + '\0' + "5";
  std::copy(text.begin(), text.end(), data.begin());
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 3), (Bytes{0x01, 0x00, 0xFF}));
  EXPECT_EQ(Bytes(block.begin() + 3, block.begin() + 131), data);
  const std::uint16_t crc = Crc16(data);
  EXPECT_EQ(block[131], crc >> 8);
  EXPECT_EQ(block[132], crc & 0xFF);
}

TEST(YmodemBlocks, Block0LeavesOutWhatDoesNotFit) {
  // A 128-character name leaves no room for its NUL, so the name is left out and the size "42"
  // starts the data.
  const Bytes long_name = Ymodem::MakeBlock0(std::string(128, 'n'), 42);
  EXPECT_EQ(Bytes(long_name.begin() + 3, long_name.begin() + 6), (Bytes{'4', '2', 0}));

  // The name and its NUL fill offsets 0 to 125. The three digits of the size would need offsets
  // 126 to 128, one past the end, so the size is left out and offsets 126 and 127 stay zero.
  const Bytes no_room = Ymodem::MakeBlock0(std::string(125, 'n'), 123);  // 126 + 3 > 128
  EXPECT_EQ(no_room[3 + 125], 0);
  EXPECT_EQ(no_room[3 + 126], 0);
  EXPECT_EQ(no_room[3 + 127], 0);
}

// A data block starts with STX, the number and its complement. It holds 1024 data bytes, padded
// with 0x1A after the content, and ends with a CRC-16 over those bytes, high byte first.
TEST(YmodemBlocks, DataBlockIsFilledAndNumberedModulo256) {
  const Bytes block = Ymodem::MakeDataBlock(1, Bytes{'a'});
  ASSERT_EQ(block.size(), 1029u);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{0x02, 0x01, 0xFE, 'a'}));
  EXPECT_TRUE(std::all_of(block.begin() + 4, block.begin() + 1027, [](std::uint8_t b) { return b == 0x1A; }));
  const std::uint16_t crc = Crc16(ByteView(block).subspan(3, 1024));
  EXPECT_EQ(block[1027], crc >> 8);
  EXPECT_EQ(block[1028], crc & 0xFF);

  // The number is taken mod 256: block 255 gives FF/00, and block 256 gives 00/FF.
  EXPECT_EQ(Ymodem::MakeDataBlock(255, {})[1], 0xFF);
  EXPECT_EQ(Ymodem::MakeDataBlock(255, {})[2], 0x00);
  EXPECT_EQ(Ymodem::MakeDataBlock(256, {})[1], 0x00);
  EXPECT_EQ(Ymodem::MakeDataBlock(256, {})[2], 0xFF);
}

// Load refuses a path that does not exist and a directory.
TEST(YmodemSender, RefusesWhatIsNotAReadableFile) {
  Ymodem ymodem;
  EXPECT_FALSE(ymodem.Load("/nonexistent/file.bin"));
  EXPECT_FALSE(ymodem.Load(std::filesystem::temp_directory_path().string()));  // a directory
}

}  // namespace
}  // namespace velmora
