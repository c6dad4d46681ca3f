// The link engine against a scripted device, over an in-memory port and over a
// real pseudo-terminal pair opened by path.
#include "link/uart.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <filesystem>
#include <fstream>

#include "scripted_peer.h"
#include "scratch_dir.h"

namespace velmora {
namespace {

using testing::ScriptedPeer;

constexpr std::uint8_t kReadStatus = 0xD0;
constexpr std::uint8_t kScanQuery = 0xE1;

Bytes ReadStatus(std::uint8_t address) {
  return CommandFrame(FrameClass::kRequest, address, kReadStatus).Le16(0).Finish();
}
Bytes StatusReply(std::uint8_t address) {
  return CommandFrame(FrameClass::kReply, address, kReadStatus).Raw(Bytes{1, 2, 3, 4, 5, 6, 7}).Finish();
}
Bytes ScanQuery() { return CommandFrame(FrameClass::kScan, 0, kScanQuery).Finish(); }
Bytes WriteGain(std::uint8_t address, std::uint16_t gain) {
  return CommandFrame(FrameClass::kWrite, address, 0x21).Byte(0).Byte(3).Le16(gain).Finish();
}
Bytes StorePreset(std::uint8_t address) {
  return CommandFrame(FrameClass::kRequest, address, 0x70).Byte(4).Finish();
}
Bytes ReadInputGain(std::uint8_t input) {
  return CommandFrame(FrameClass::kRequest, 2, 0x80).Byte(input).Byte(input).Finish();
}
Bytes InputGainReply(std::uint8_t input, std::uint16_t value) {
  return CommandFrame(FrameClass::kReply, 2, 0x80).Byte(input).Byte(0).Byte(1).Le16(value).Finish();
}
Bytes ReadInputEq(std::uint8_t input, std::uint8_t first_band) {
  return CommandFrame(FrameClass::kRequest, 2, 0x81)
      .Byte(input).Byte(input).Byte(first_band).Byte(first_band + 15).Finish();
}
// Sixteen band records; only the first record's channel and band matter here.
Bytes InputEqReply(std::uint8_t input, std::uint8_t first_band) {
  Bytes records(160, 0x11);
  records[0] = input;
  records[1] = first_band;
  return CommandFrame(FrameClass::kReply, 2, 0x81).Raw(records).Finish();
}

// A write nobody answers, queued last: once the peer has it, the frame before it is done.
Bytes Sentinel() { return CommandFrame(FrameClass::kWrite, 0x3C, 0x7E).Finish(); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// When the engine wrote each frame, in order: the tests tell a peer that answered
// too late for the engine's read (a loaded machine) from a wrong attempt count.
struct WriteTimes {
  std::mutex mutex;
  std::vector<std::chrono::steady_clock::time_point> at;
};
class TimedPort final : public Port {
 public:
  TimedPort(std::unique_ptr<Port> inner, std::shared_ptr<WriteTimes> times)
      : inner_(std::move(inner)), times_(std::move(times)) {}
  OpenResult Open(const std::string& name, int baud) override { return inner_->Open(name, baud); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  ReadResult Read(std::span<std::uint8_t> buffer) override { return inner_->Read(buffer); }
  std::size_t Write(std::span<const std::uint8_t> bytes) override {
    {
      std::lock_guard lock(times_->mutex);
      times_->at.push_back(std::chrono::steady_clock::now());
    }
    return inner_->Write(bytes);
  }

 private:
  std::unique_ptr<Port> inner_;
  std::shared_ptr<WriteTimes> times_;
};

struct Transport {
  const char* name;
  std::unique_ptr<ScriptedPeer> (*make)();
};
void PrintTo(const Transport& t, std::ostream* os) { *os << t.name; }

class LinkEngine : public ::testing::TestWithParam<Transport> {
 protected:
  void Start() {
    uart_.reset();  // the engine goes before the peer its port talks to
    peer_ = GetParam().make();
    write_times_ = std::make_shared<WriteTimes>();
    uart_ = std::make_unique<CUart>(std::make_unique<TimedPort>(peer_->MakePort(), write_times_));
    const OpenResult opened = uart_->Open(peer_->port_name(), 115200);
    ASSERT_TRUE(opened) << DescribeError(opened);
    uart_->SetTiming(timing_);
  }
  void SetUp() override { Start(); }
  void TearDown() override {
    uart_.reset();
    peer_.reset();
  }

  static std::string DescribeError(const OpenResult& r) {
    return "open failed, error " + std::to_string(static_cast<int>(r.error)) + " errno " +
           std::to_string(r.system_errno);
  }

  std::vector<Bytes> PopAllReplies() {
    std::vector<Bytes> replies;
    while (auto reply = uart_->PopReply()) replies.push_back(std::move(*reply));
    return replies;
  }

  // Queues the sentinel and waits until the peer has it.
  void Drain() {
    uart_->Enqueue(Sentinel());
    ASSERT_TRUE(ScriptedPeer::WaitUntil([&] {
      const auto frames = peer_->frames();
      return !frames.empty() && frames.back() == Sentinel();
    }));
  }

  std::vector<Bytes> FramesBeforeSentinel() {
    auto frames = peer_->frames();
    if (!frames.empty() && frames.back() == Sentinel()) frames.pop_back();
    return frames;
  }

  std::string WaitForMonitorText(std::size_t length) {
    std::string text;
    ScriptedPeer::WaitUntil([&] {
      text += uart_->TakeMonitorText();
      return text.size() >= length;
    });
    return text;
  }

  // Whether the peer answered the k-th frame written so late (`answered_at`, in
  // frame order) that the engine may already have read its line.
  bool AnsweredLate(const std::vector<std::chrono::steady_clock::time_point>& answered_at) {
    std::lock_guard lock(write_times_->mutex);
    constexpr auto kInTime = std::chrono::milliseconds(CUart::kReplyWaitShortMs - 20);
    for (std::size_t k = 0; k < answered_at.size() && k < write_times_->at.size(); ++k)
      if (answered_at[k] - write_times_->at[k] > kInTime) return true;
    return false;
  }

  LinkTiming timing_;  // for the next Start
  std::unique_ptr<ScriptedPeer> peer_;
  std::shared_ptr<WriteTimes> write_times_;
  std::unique_ptr<CUart> uart_;
};

// What the device answers to each attempt of one request, and what the engine
// makes of it.
struct Exchange {
  const char* behaviour;
  Bytes request;
  std::vector<Bytes> answers;  // answer to attempt 1, 2; missing means silence
  std::size_t attempts;
  std::vector<Bytes> replies;
};

TEST_P(LinkEngine, CarriesEachRequestAsOneTransactionWithOneRetry) {
  const Bytes garbled_scan = {0xA5, 0x07, 0xF2, 0xFE, 0xE1, 0x13, 0x00,   // bad checksum
                              0xA5, 0x06, 0xF2, 0xFD, 0xE1, 0xD9};
  const Exchange cases[] = {
      {"answered at once", ReadStatus(2), {StatusReply(2)}, 1, {StatusReply(2)}},
      {"answered on the retry", ReadStatus(2), {{}, StatusReply(2)}, 2, {StatusReply(2)}},
      {"noise before the reply", ReadStatus(2), {Concat({{0x00, 0x13, 0xA5}, StatusReply(2)})}, 1,
       {StatusReply(2)}},
      {"silent device: one made-up status", ReadStatus(4), {}, 2, {MakeNoAnswerStatusReply(4)}},
      {"reply to another opcode is no reply",
       CommandFrame(FrameClass::kRequest, 2, 0x81).Finish(),
       {StatusReply(2), StatusReply(2)}, 2, {}},
      {"reply from another address is no reply",
       CommandFrame(FrameClass::kRequest, 2, 0xA1).Finish(),
       {CommandFrame(FrameClass::kReply, 3, 0xA1).Finish()}, 2, {}},
      {"garbled scan answers: a collision per attempt", ScanQuery(), {garbled_scan, garbled_scan}, 2,
       {MakeScanCollisionReply(), MakeScanCollisionReply()}},
      {"a few scan bytes: a collision per attempt", ScanQuery(), {{0xA5, 0x06, 0xF2}, {0x13}}, 2,
       {MakeScanCollisionReply(), MakeScanCollisionReply()}},
      {"silent scan: no collision", ScanQuery(), {}, 2, {}},
      {"one scan answer is delivered", ScanQuery(),
       {CommandFrame(FrameClass::kScan, 0xFF, 0xE1).Raw(Bytes{1, 2, 3, 4}).Finish()}, 1,
       {CommandFrame(FrameClass::kScan, 0xFF, 0xE1).Raw(Bytes{1, 2, 3, 4}).Finish()}},
      {"class 0xF3 is written once and never read", WriteGain(1, 500),
       {CommandFrame(FrameClass::kReply, 1, 0x21).Finish()}, 1, {}},
      {"a late reply for the other band block is skipped for the right one", ReadInputEq(0, 16),
       {Concat({InputEqReply(0, 0), InputEqReply(0, 16)})}, 1, {InputEqReply(0, 16)}},
      {"a reply for another channel is no reply", ReadInputGain(1),
       {InputGainReply(0, 2000), InputGainReply(0, 2000)}, 2, {}},
      {"a name written is no answer to a read", ReadStatus(2),
       {CommandFrame(FrameClass::kScan, 0xFD, 0xE6).Finish()}, 2, {MakeNoAnswerStatusReply(2)}},
      {"StorePreset is written without a read", StorePreset(1),
       {CommandFrame(FrameClass::kReply, 1, 0x70).Finish()}, 1, {}},
  };

  // Fast mode changes only when the next transaction may begin: the same
  // frames, retries and made-up replies, and a retry no sooner than the
  // design's reply window and retry pause allow.
  for (const LinkTiming timing : {LinkTiming::Design(), LinkTiming::Fast()})
  for (const Exchange& c : cases) {
    SCOPED_TRACE(std::string(c.behaviour) + (timing.fast ? ", fast" : ", design"));
    timing_ = timing;
    // A run in which the peer's thread answered after the engine's read proves
    // nothing about the engine (a loaded machine); such a run is repeated.
    bool late = true;
    for (int run = 0; run < 5 && late; ++run) {
      Start();
      std::size_t attempt = 0;
      std::vector<std::chrono::steady_clock::time_point> answered_at;
      peer_->OnFrame([&c, &answered_at, attempt](const Bytes& frame) mutable -> Bytes {
        answered_at.push_back(std::chrono::steady_clock::now());
        if (frame != c.request) return {};
        return attempt < c.answers.size() ? c.answers[attempt++] : Bytes{};
      });
      uart_->Enqueue(c.request);
      Drain();
      late = AnsweredLate(answered_at);
      if (late) continue;
      EXPECT_EQ(FramesBeforeSentinel(), std::vector<Bytes>(c.attempts, c.request));
      EXPECT_EQ(PopAllReplies(), c.replies);
      if (c.attempts == 2) {
        std::lock_guard lock(write_times_->mutex);
        ASSERT_GE(write_times_->at.size(), 2u);
        EXPECT_GE(write_times_->at[1] - write_times_->at[0],
                  std::chrono::milliseconds(CUart::kReplyWaitMs + CUart::kRetryPauseMs));
      }
    }
    EXPECT_FALSE(late) << "the peer never answered in time";
  }
}

// The pause after a transaction: design timing's fixed gap; in fast mode the
// gap counts from the moment an unanswered frame has left the wire, to the
// microsecond, and a missed attempt gets as long as a late answer may take to
// begin (the reply window's, given).
TEST(LinkTiming, ThePauseAfterATransaction) {
  struct Case {
    LinkTiming timing;
    std::size_t bytes;
    bool waited_for_reply;
    long long late_answer_us;  // 0: no attempt missed
    int baud;
    long long pause_us;
  };
  const long long gap_us = LinkTiming::kFastGapMs * 1000LL;
  const Case cases[] = {
      {LinkTiming::Design(), 40, false, 0, 115200, 50'000},  // design: the gap alone
      {LinkTiming::Design(20), 40, true, 65'000, 115200, 20'000},
      {LinkTiming::Fast(), 40, true, 0, 115200, gap_us},         // answered: it has left
      {LinkTiming::Fast(), 40, false, 0, 115200, gap_us + 3473},  // 3.47 ms on the wire
      {LinkTiming::Fast(0), 12, false, 0, 9600, 12'500},          // 12.5 ms at 9600 baud
      {LinkTiming::Fast(-5), 0, false, 0, 115200, 0},
      {LinkTiming::Fast(), 8, true, 20'000, 115200, 20'000},  // a late answer may follow
      {LinkTiming::Fast(80), 8, true, 20'000, 115200, 80'000},
  };
  for (const Case& c : cases) {
    const std::chrono::microseconds late(c.late_answer_us);
    const auto pause = CUart::PauseAfter(c.timing, c.bytes, c.waited_for_reply, late, c.baud);
    EXPECT_EQ(pause.count(), c.pause_us) << c.bytes << " bytes at " << c.baud;
    // Clocks that count milliseconds round it up: never shorter than the line needs.
    EXPECT_EQ(CUart::PauseAfterMs(c.timing, c.bytes, c.waited_for_reply, late, c.baud), (c.pause_us + 999) / 1000)
        << c.bytes << " bytes at " << c.baud;
  }
}

// Bytes that come between transactions (a reply after its window closed) are
// shown by the monitor but never taken as the next request's reply, even when
// that request asks the same thing again.
TEST_P(LinkEngine, BytesBetweenTransactionsNeverBecomeTheNextReply) {
  uart_->SetHexMonitor(true);
  const Bytes stale = InputGainReply(0, 1111);
  const Bytes fresh = InputGainReply(0, 2222);
  for (bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "the device answers the request" : "the device stays silent");
    Start();
    uart_->SetHexMonitor(true);
    // The unanswered write just before the read makes the device send the late
    // reply while no transaction runs.
    peer_->OnFrame([&](const Bytes& frame) -> Bytes {
      if (frame == WriteGain(2, 5)) return stale;
      if (frame == ReadInputGain(0)) return answered ? fresh : Bytes{};
      return {};
    });
    uart_->Enqueue(WriteGain(2, 5));
    uart_->Enqueue(ReadInputGain(0));
    Drain();
    EXPECT_EQ(PopAllReplies(), answered ? std::vector<Bytes>{fresh} : std::vector<Bytes>{});
    EXPECT_NE(WaitForMonitorText(3 * stale.size()).find("A5 0B F8 02 80 00 00 01 57 04"),
              std::string::npos);
  }
}

TEST_P(LinkEngine, TwoValuesOfOneParameterAreBothSentInOrder) {
  uart_->Enqueue(WriteGain(1, 100));
  uart_->Enqueue(WriteGain(1, 200));
  Drain();
  EXPECT_EQ(FramesBeforeSentinel(), (std::vector<Bytes>{WriteGain(1, 100), WriteGain(1, 200)}));
}

// Starts an upload of an empty file that waits for the device's 'C', so that the
// line stays paused until the test calls FinishUpload.
class HeldLine {
 public:
  HeldLine(CUart& uart, ScriptedPeer& peer) : uart_(uart), peer_(peer) {
    std::ofstream(path_).close();
    EXPECT_TRUE(uart_.StartUpload(path_.string(), 1, UploadKind::kFirmware));
    EXPECT_TRUE(peer_.WaitForFrames(1));  // the mode command
    peer_.SetRaw([seen = std::size_t{0}](ByteView bytes, bool& back_to_frames) mutable -> Bytes {
      seen += bytes.size();
      if (seen == 133) return {0x06, 'C'};  // block 0 complete
      if (seen > 133) {                     // EOT
        back_to_frames = true;
        return {0x06};
      }
      return {};
    });
  }

  int FinishUpload() {
    peer_.Send(Bytes{'C'});
    EXPECT_TRUE(ScriptedPeer::WaitUntil([&] { return !uart_.IsUploading(); }, std::chrono::seconds(10)));
    return uart_.upload_result();
  }

 private:
  CUart& uart_;
  ScriptedPeer& peer_;
  testing::ScratchDir dir_{"uart"};
  const std::filesystem::path path_ = dir_ / "empty.bin";
};

TEST_P(LinkEngine, FramesWaitWhileAnUploadOwnsTheLine) {
  HeldLine held(*uart_, *peer_);
  uart_->Enqueue(WriteGain(1, 100));
  uart_->Enqueue(WriteGain(2, 100));
  EXPECT_FALSE(uart_->IsSendQueueEmpty());

  EXPECT_EQ(held.FinishUpload(), upload_result::kSent);
  ASSERT_TRUE(peer_->WaitForFrames(3));
  const auto received = peer_->received();
  // Mode command, the upload's raw bytes, and only then the queued frames.
  ASSERT_GE(received.size(), 4u);
  EXPECT_TRUE(received.front().frame);
  EXPECT_FALSE(received[1].frame);
  EXPECT_EQ(received[received.size() - 2].bytes, WriteGain(1, 100));
  EXPECT_EQ(received.back().bytes, WriteGain(2, 100));
  for (std::size_t i = 1; i + 2 < received.size(); ++i) EXPECT_FALSE(received[i].frame);
}

TEST_P(LinkEngine, ADuplicateIsDroppedWhileQueuedAndQueuedAgainAfterSending) {
  {
    HeldLine held(*uart_, *peer_);
    uart_->Enqueue(WriteGain(1, 100));
    uart_->Enqueue(WriteGain(1, 100));
    uart_->Enqueue(WriteGain(1, 200));
    uart_->Enqueue(WriteGain(1, 100));
    EXPECT_EQ(held.FinishUpload(), upload_result::kSent);
  }
  ASSERT_TRUE(peer_->WaitForFrames(3));
  uart_->Enqueue(WriteGain(1, 100));
  Drain();
  const auto frames = FramesBeforeSentinel();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(std::vector<Bytes>(frames.begin() + 1, frames.end()),
            (std::vector<Bytes>{WriteGain(1, 100), WriteGain(1, 200), WriteGain(1, 100)}));
}

TEST_P(LinkEngine, MonitorShowsBytesBetweenTransactionsAsTextOrHex) {
  peer_->Send(Bytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(WaitForMonitorText(5), "hello");

  peer_->Send(Bytes{'o', 'k', 0x00, 'x'});  // not all text: shown as hex, never as replacement marks
  EXPECT_EQ(WaitForMonitorText(12), "6F 6B 00 78 \n");

  uart_->SetHexMonitor(true);
  peer_->Send(Bytes{0xA5, 0x06, 0xF2, 0x00, 0x0E});
  EXPECT_EQ(WaitForMonitorText(16), "A5 06 F2 00 0E \n");
}

TEST_P(LinkEngine, TransactionBytesReachTheMonitorToo) {
  uart_->SetHexMonitor(true);
  peer_->OnFrame([](const Bytes& f) { return f == ReadStatus(1) ? StatusReply(1) : Bytes{}; });
  uart_->Enqueue(ReadStatus(1));
  EXPECT_EQ(WaitForMonitorText(40), "A5 0D F8 01 D0 01 02 03 04 05 06 07 F2 \n");
}

// The decoded monitor's feed: each attempt's frame as written, the bytes read
// back, and the reply the engine made up, in the order they happened.
TEST_P(LinkEngine, TheFrameFeedHoldsWhatWasSentReceivedAndMadeUp) {
  peer_->OnFrame([](const Bytes& f) { return f == ReadStatus(1) ? StatusReply(1) : Bytes{}; });
  uart_->Enqueue(ReadStatus(1));
  uart_->Enqueue(ReadStatus(4));  // nobody answers at 4
  Drain();
  std::vector<MonitorChunk> chunks;
  ASSERT_TRUE(ScriptedPeer::WaitUntil([&] {  // the sentinel is recorded just after the peer saw it
    for (MonitorChunk& chunk : uart_->frame_feed().Take()) chunks.push_back(std::move(chunk));
    return !chunks.empty() && chunks.back().bytes == Sentinel();
  }));
  std::vector<std::pair<MonitorDirection, Bytes>> feed;
  Bytes received;
  for (const MonitorChunk& chunk : chunks) {
    if (chunk.direction == MonitorDirection::kReceived) {
      received.insert(received.end(), chunk.bytes.begin(), chunk.bytes.end());
      continue;
    }
    if (!received.empty()) feed.emplace_back(MonitorDirection::kReceived, std::exchange(received, {}));
    feed.emplace_back(chunk.direction, chunk.bytes);
  }
  const std::vector<std::pair<MonitorDirection, Bytes>> expected = {
      {MonitorDirection::kSent, ReadStatus(1)},        {MonitorDirection::kReceived, StatusReply(1)},
      {MonitorDirection::kSent, ReadStatus(4)},        {MonitorDirection::kSent, ReadStatus(4)},
      {MonitorDirection::kMadeUp, MakeNoAnswerStatusReply(4)}, {MonitorDirection::kSent, Sentinel()},
  };
  EXPECT_EQ(feed, expected);
}

TEST_P(LinkEngine, ARemovedPortIsReportedOnceAndLaterFramesAreDropped) {
  peer_->Unplug();
  EXPECT_TRUE(ScriptedPeer::WaitUntil([&] { return uart_->TakePortRemoved(); }));
  EXPECT_FALSE(uart_->IsOpen());
  EXPECT_FALSE(uart_->TakePortRemoved());

  uart_->Enqueue(ReadStatus(1));
  EXPECT_TRUE(ScriptedPeer::WaitUntil([&] { return uart_->IsSendQueueEmpty(); }));
}

TEST_P(LinkEngine, ASecondOpenIsRefusedWithoutTouchingTheFirst) {
  EXPECT_EQ(uart_->Open("other", 9600).error, PortError::kAlreadyOpen);
  EXPECT_TRUE(uart_->IsOpen());
  uart_->Enqueue(WriteGain(1, 1));
  EXPECT_TRUE(peer_->WaitForFrames(1));
}

TEST_P(LinkEngine, AnUploadWithNoPortOpenEndsWithTheModeCommandFailure) {
  uart_->Close();
  const testing::ScratchDir dir("uart");
  const auto path = dir / "closed.bin";
  std::ofstream(path) << "x";
  ASSERT_TRUE(uart_->StartUpload(path.string(), 1, UploadKind::kFirmware));
  EXPECT_TRUE(ScriptedPeer::WaitUntil([&] { return !uart_->IsUploading(); }));
  EXPECT_EQ(uart_->upload_result(), upload_result::kModeCommandFailed);
}

TEST_P(LinkEngine, AnUploadOfAMissingFileDoesNotStart) {
  EXPECT_FALSE(uart_->StartUpload("/nonexistent/velmora.bin", 1, UploadKind::kFirmware));
  EXPECT_EQ(uart_->upload_result(), upload_result::kFileNotOpened);
  EXPECT_FALSE(uart_->IsUploading());
}

// Counts the reads on a port (the upload's wait for the device's 'C' is a read
// every 10 ms) and can be told to throw on write.
class ProbePort final : public Port {
 public:
  explicit ProbePort(std::unique_ptr<Port> inner) : inner_(std::move(inner)) {}
  // The counter outlives the port, which the engine deletes.
  std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
  OpenResult Open(const std::string& name, int baud) override { return inner_->Open(name, baud); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  ReadResult Read(std::span<std::uint8_t> buffer) override {
    ++*reads;
    return inner_->Read(buffer);
  }
  std::size_t Write(std::span<const std::uint8_t> bytes) override {
    if (throw_on_write) throw std::runtime_error("line driver fault 42");
    return inner_->Write(bytes);
  }
  std::atomic<bool> throw_on_write{false};

 private:
  std::unique_ptr<Port> inner_;
};

TEST(LinkEngineTeardown, DestroyingTheEngineCutsAnUploadsWaitForTheDeviceShort) {
  // The device never answers the upload's mode command, so the upload waits for
  // its 'C' for Ymodem::kWaitPolls reads. The destructor returns with only a few
  // of them done: it did not sit out the wait.
  auto peer = testing::MakeFakePeer();
  auto port = std::make_unique<ProbePort>(peer->MakePort());
  const std::shared_ptr<std::atomic<int>> reads = port->reads;
  auto uart = std::make_unique<CUart>(std::move(port));
  ASSERT_TRUE(uart->Open(peer->port_name(), 115200));
  const testing::ScratchDir dir("uart");
  const auto path = dir / "wait.bin";
  std::ofstream(path) << "x";
  ASSERT_TRUE(uart->StartUpload(path.string(), 1, UploadKind::kParameters));
  ASSERT_TRUE(peer->WaitForFrames(1));
  EXPECT_EQ(peer->frames().front(), CommandFrame(FrameClass::kWrite, 1, 0xD6).Finish());
  const int reads_before = *reads;
  uart.reset();
  EXPECT_LT(*reads - reads_before, Ymodem::kWaitPolls / 10);
}

TEST(LinkEngineFaults, AnExceptionInTheSendLoopIsReportedWithItsReason) {
  auto peer = testing::MakeFakePeer();
  auto port = std::make_unique<ProbePort>(peer->MakePort());
  port->throw_on_write = true;
  CUart uart(std::move(port));
  ASSERT_TRUE(uart.Open(peer->port_name(), 115200));
  uart.Enqueue(ReadStatus(1));
  std::string text;
  EXPECT_TRUE(ScriptedPeer::WaitUntil([&] {
    text += uart.TakeMonitorText();
    return text.find('\n') != std::string::npos;
  }));
  EXPECT_EQ(text, "Exception... (send loop): line driver fault 42\n");
}

INSTANTIATE_TEST_SUITE_P(Transports, LinkEngine,
                         ::testing::Values(Transport{"FakePort", &testing::MakeFakePeer},
                                           Transport{"Pty", &testing::MakePtyPeer}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
