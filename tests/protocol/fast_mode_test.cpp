// Fast mode in virtual time: the flows on a model of the link engine that
// carries one transaction at a time as CUart does (a reply after the device's
// latency and its wire time, 100 ms windows, one retry 25 ms later, the
// made-up no-answer status, the gap after each transaction), so that when
// each request was queued and each reply arrived can be compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <set>

#include "emulated_console.h"
#include "emulated_devices.h"
#include "live_line.h"
#include "model/record_comparison.h"
#include "flow_rig.h"
#include "link/uart.h"
#include "protocol/catalogue.h"
#include "protocol/fast_mode.h"
#include "protocol/read_all_job.h"
#include "protocol/write_all_job.h"

namespace velmora::protocol {
namespace {

using testing::RecordingOwner;
using testing::EmulatedDevices;

constexpr int kLatencyMs = 3;
constexpr int kBaud = 115200;

std::int64_t WireMs(std::size_t bytes) { return (static_cast<std::int64_t>(bytes) * 10 * 1000 + kBaud - 1) / kBaud; }

class EngineModel : public LinkQueue {
 public:
  // The device's answer to one attempt at a request; nothing is silence.
  using Device = std::function<std::optional<Bytes>(const Bytes& request, int attempt)>;

  struct Sent {
    Bytes frame;
    std::int64_t queued_ms;
    std::int64_t reply_ms;  // -1: none
  };

  EngineModel(const TickScheduler& clock, Device device) : clock_(clock), device_(std::move(device)) {}

  void Enqueue(ByteView frame) override {
    const std::int64_t now = clock_.now_ms();
    Bytes q(frame.begin(), frame.end());
    std::int64_t t = std::max(free_ms_, now);
    std::int64_t reply_ms = -1;
    bool waited = false;
    const std::size_t failures_before = failures_.size();
    const std::uint8_t cls = q[kOffClass];
    if (cls == static_cast<std::uint8_t>(FrameClass::kRequest)) {
      waited = true;
      for (int attempt = 0; attempt < 2 && reply_ms < 0; ++attempt) {
        if (attempt > 0) t += CUart::kRetryPauseMs;
        if (auto reply = device_(q, attempt)) {
          t += kLatencyMs + WireMs(reply->size());
          reply_ms = t;
          replies_.push_back({t, std::move(*reply)});
        } else {
          t += CUart::kReplyWaitMs;
          failures_.push_back(t);
        }
      }
      if (reply_ms < 0 && q[kOffOpcode] == op::kReadStatus)
        replies_.push_back({t, MakeNoAnswerStatusReply(q[kOffAddress])});
    }
    last_end_ms_ = t;
    const bool missed = failures_.size() != failures_before;
    if (waited) requests_.push_back({t, missed});
    free_ms_ = t + CUart::PauseAfterMs(timing_, q.size(), waited,
                                       missed ? std::chrono::microseconds(LinkTiming::kDesignGapMs * 1000)
                                              : std::chrono::microseconds(0),
                                       kBaud);
    sent.push_back({std::move(q), now, reply_ms});
  }
  std::optional<Bytes> PopReply() override {
    if (replies_.empty() || replies_.front().first > clock_.now_ms()) return std::nullopt;
    Bytes reply = std::move(replies_.front().second);
    replies_.pop_front();
    return reply;
  }
  bool IsSendQueueEmpty() override { return last_end_ms_ <= clock_.now_ms(); }
  LinkTiming timing() const override { return timing_; }
  void SetTiming(const LinkTiming& timing) override {
    timing_ = timing;
    timings.push_back(timing);
  }
  std::uint64_t failed_attempts() const override {
    return static_cast<std::uint64_t>(
        std::count_if(failures_.begin(), failures_.end(), [&](std::int64_t at) { return at <= clock_.now_ms(); }));
  }
  std::uint64_t requests_carried() const override {
    return static_cast<std::uint64_t>(
        std::count_if(requests_.begin(), requests_.end(), [&](const auto& r) { return r.first <= clock_.now_ms(); }));
  }
  std::uint64_t requests_missed() const override {
    return static_cast<std::uint64_t>(std::count_if(
        requests_.begin(), requests_.end(), [&](const auto& r) { return r.second && r.first <= clock_.now_ms(); }));
  }

  std::vector<Sent> sent;
  std::vector<LinkTiming> timings;  // every SetTiming, in order

 private:
  const TickScheduler& clock_;
  Device device_;
  LinkTiming timing_;
  std::deque<std::pair<std::int64_t, Bytes>> replies_;
  std::vector<std::int64_t> failures_;
  std::vector<std::pair<std::int64_t, bool>> requests_;  // when each request's transaction ended, missed
  std::int64_t free_ms_ = 0;
  std::int64_t last_end_ms_ = 0;
};

struct FallbackOwner : RecordingOwner {
  int fallbacks = 0;
  void OnFastModeFallback(SequenceKind, const DeviceRecord&) override { ++fallbacks; }
};

// The flows over the engine model; `fast` sets the settings and the link as an owner does.
struct FastRig {
  FastRig(bool fast, EngineModel::Device device)
      : timers([this](std::uint32_t id) { flows->OnTimer(id); }), link(timers, std::move(device)) {
    settings.fast_mode = fast;
    link.SetTiming(LinkTimingFor(settings));
    link.timings.clear();
    flows = std::make_unique<Flows>(FlowContext{link, devices, placeholder, settings, bands, timers, owner});
  }
  DeviceRecord& AddDevice(std::uint32_t inputs, std::uint32_t outputs) {
    ChipId chip{};
    chip[0] = static_cast<std::uint8_t>(devices.size() + 1);
    return AppendDiscoveredDevice(devices, chip, inputs, outputs, "DSP-" + std::to_string(devices.size() + 1), bands);
  }
  // Runs a sequence to its end; the virtual time it took.
  std::int64_t Run(SequenceKind kind, int pre_delay_ms) {
    const std::int64_t start = timers.now_ms();
    flows->sequence().Start(pre_delay_ms, kind, devices[0]);
    for (int i = 0; i < 1000000 && timers.IsArmed(timer_code::kSequenceTick); ++i) timers.FireNext();
    return timers.now_ms() - start;
  }
  std::vector<Bytes> Frames() const {
    std::vector<Bytes> frames;
    for (const auto& s : link.sent) frames.push_back(s.frame);
    return frames;
  }

  ProgramSettings settings;
  DeviceList devices;
  DeviceRecord placeholder = MakePlaceholderRecord();
  BandCounts bands;
  FallbackOwner owner;
  TickScheduler timers;
  EngineModel link;
  std::unique_ptr<Flows> flows;
};

// The emulator's devices 1..3, each 8 x 8 with every delay 100 + its channel,
// so that a read shows where each reply landed.
EmulatedDevices LineOfThree() {
  EmulatedDevices devices = EmulatedDevices::Sized(3, 8, 8);
  for (int n = 1; n <= 3; ++n)
    for (int c = 0; c < 8; ++c) devices.store(n).inputs[c].delay = devices.store(n).outputs[c].delay = 100 + c;
  return devices;
}

// Those devices, silent for the attempts `silent` names (request number, attempt)
// and for the opcodes in `muted`.
EngineModel::Device Answering(std::set<std::pair<int, int>> silent = {}, std::set<std::uint8_t> muted = {}) {
  auto count = std::make_shared<int>(-1);
  return [=, device = LineOfThree()](const Bytes& q, int attempt) -> std::optional<Bytes> {
    if (attempt == 0) ++*count;
    if (silent.count({*count, attempt}) || muted.count(q[kOffOpcode])) return std::nullopt;
    auto replies = device(q);
    if (replies.empty()) return std::nullopt;
    return replies.front();
  };
}

TEST(FastRead, SendsTheSameRequestsEachAsSoonAsThePreviousReplyIsThere) {
  FastRig design(false, Answering());
  design.AddDevice(8, 8);
  const std::int64_t design_ms = design.Run(SequenceKind::kReadAll, kSyncPreDelayMs);

  FastRig fast(true, Answering());
  fast.AddDevice(8, 8);
  const std::int64_t fast_ms = fast.Run(SequenceKind::kReadAll, kSyncPreDelayMs);

  EXPECT_EQ(fast.owner.sequence_ends, std::vector<bool>{false});
  EXPECT_EQ(fast.Frames(), design.Frames());
  EXPECT_EQ(fast.devices[0].EqualizerGain(kSideOutput, 7, 30), design.devices[0].EqualizerGain(kSideOutput, 7, 30));
  const auto& sent = fast.link.sent;
  for (std::size_t i = 1; i < sent.size(); ++i) {
    ASSERT_GE(sent[i - 1].reply_ms, 0);
    EXPECT_LE(sent[i].queued_ms - sent[i - 1].reply_ms, kFastSequenceTickMs) << "request " << i;
  }
  EXPECT_EQ(fast.owner.fallbacks, 0);
  EXPECT_TRUE(fast.link.timings.empty());  // nothing fell back, nothing to put back
  EXPECT_GT(design_ms, 28000);
  EXPECT_LT(fast_ms, kSyncPreDelayMs + 3000);
}

// A device that never answers preset names: both modes fail in step 2 after
// the same time without a reply, and the delays read before stay. Silence is
// no sign of a device too slow for fast mode: nothing falls back.
TEST(FastRead, ASilentDeviceFailsAfterTheSameBudgetWithoutFallingBack) {
  std::int64_t waited[2] = {0, 0};
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "design");
    FastRig rig(fast, Answering({}, {op::kReadPresetName}));
    rig.AddDevice(2, 2);
    rig.Run(SequenceKind::kReadAll, kSyncPreDelayMs);
    EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{true});
    // Four delays, then the first preset name, asked kAsks times in all.
    ASSERT_EQ(rig.link.sent.size(), 4u + ReadAllJob::kAsks);
    for (std::size_t i = 4; i < rig.link.sent.size(); ++i)
      EXPECT_EQ(rig.link.sent[i].frame, rig.link.sent[4].frame);
    EXPECT_EQ(rig.link.sent[4].frame[kOffOpcode], op::kReadPresetName);
    EXPECT_EQ(rig.devices[0].delay[kSideOutput][1], 101);
    // The budget runs from the first ask: re-asks do not extend it.
    waited[fast] = rig.timers.now_ms() - rig.link.sent[4].queued_ms;
    EXPECT_EQ(rig.owner.fallbacks, 0);
    EXPECT_TRUE(rig.link.timings.empty());
  }
  EXPECT_GE(waited[0], ReadAllJob::kMissLimit * 100 - 100);
  EXPECT_NEAR(static_cast<double>(waited[1]), static_cast<double>(waited[0]), 100.0);
}

// A reply lost on the line (one attempt, or a whole transaction, whose
// request is then asked again) is asked again at fast timing; a device that
// misses the first attempt at request after request is too slow for fast
// mode and gets design timing for the rest of the read, once.
TEST(FastRead, LostRepliesAreAskedAgainFastAndOnlyADeviceThatKeepsMissingFallsBack) {
  struct Case {
    const char* name;
    std::set<std::pair<int, int>> silent;  // (request, attempt) unanswered
    int requests;                          // sent in all
    int fallbacks;
  };
  std::set<std::pair<int, int>> every_first;
  for (int r = 0; r < 200; ++r) every_first.insert({r, 0});
  const Case cases[] = {
      {"a few lost replies", {{5, 0}, {40, 0}, {90, 0}}, 138, 0},
      {"a whole transaction lost, asked again", {{41, 0}, {41, 1}}, 139, 0},
      {"every first attempt missed", every_first, 138, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FastRig rig(true, Answering(c.silent));
    rig.AddDevice(8, 8);
    rig.Run(SequenceKind::kReadAll, kSyncPreDelayMs);
    EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{false});
    EXPECT_EQ(rig.link.sent.size(), static_cast<std::size_t>(c.requests));
    EXPECT_EQ(rig.owner.fallbacks, c.fallbacks);
    EXPECT_EQ(rig.flows->sequence().fell_back(), c.fallbacks == 1);
    const auto& sent = rig.link.sent;
    if (c.fallbacks == 0) {
      // Each request followed the reply before it, misses or not.
      for (std::size_t i = 1; i < sent.size(); ++i)
        if (sent[i - 1].reply_ms >= 0) {
          EXPECT_LE(sent[i].queued_ms - sent[i - 1].reply_ms, kFastSequenceTickMs) << "request " << i;
        }
      EXPECT_TRUE(rig.link.timings.empty());
      continue;
    }
    // Fast for the first few requests, then design timing: 100 ms ticks, two
    // at least an item.
    EXPECT_LE(sent[1].queued_ms - sent[0].reply_ms, kFastSequenceTickMs);
    for (std::size_t i = 12; i < sent.size(); ++i) EXPECT_GE(sent[i].queued_ms - sent[i - 1].queued_ms, 200) << i;
    EXPECT_EQ(rig.link.timings, (std::vector<LinkTiming>{LinkTiming::Design(), LinkTiming::Fast()}));
  }
}

TEST(FastWriteAll, WritesTheSameFramesPacedByTheGapAlone) {
  FastRig design(false, Answering());
  DeviceRecord& d = design.AddDevice(8, 8);
  const std::int64_t design_ms = design.Run(SequenceKind::kWriteAll, kWriteAllPreDelayMs);

  FastRig fast(true, Answering());
  fast.AddDevice(8, 8);
  const std::int64_t fast_ms = fast.Run(SequenceKind::kWriteAll, kWriteAllPreDelayMs);

  EXPECT_EQ(fast.owner.sequence_ends, std::vector<bool>{false});
  EXPECT_EQ(fast.Frames(), design.Frames());
  // Each batch's first frame is queued at once after the previous chunk's status.
  for (int b = 1; b < WriteAllBatchCount(d); ++b) {
    const Bytes first = WriteAllBatch(d, fast.settings, b).front();
    const auto& sent = fast.link.sent;
    const auto it = std::find_if(sent.begin(), sent.end(), [&](const auto& s) { return s.frame == first; });
    ASSERT_NE(it, sent.end());
    ASSERT_EQ((it - 1)->frame[kOffOpcode], op::kReadStatus);
    EXPECT_LE(it->queued_ms - (it - 1)->reply_ms, kFastSequenceTickMs) << "batch " << b;
  }
  EXPECT_GT(design_ms, 16 * WriteAllJob::kBatchGapMs);
  EXPECT_LT(fast_ms, 6000);
}

// Statuses 0 (the probe), 1, 2...: status 3 goes unanswered (the made-up
// reply): its chunk is written again, still at fast timing.
TEST(FastWriteAll, AMissedStatusWritesItsChunkAgainAtFastTiming) {
  auto statuses = std::make_shared<int>(-1);
  FastRig rig(true, [statuses, device = LineOfThree()](const Bytes& q, int attempt) -> std::optional<Bytes> {
    if (q[kOffOpcode] != op::kReadStatus) return std::nullopt;
    if (attempt == 0) ++*statuses;
    if (*statuses == 3) return std::nullopt;
    return device(q).front();
  });
  rig.AddDevice(2, 2);
  rig.Run(SequenceKind::kWriteAll, kWriteAllPreDelayMs);
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{false});
  EXPECT_EQ(rig.owner.fallbacks, 0);
  EXPECT_EQ(static_cast<const WriteAllJob*>(rig.flows->sequence().job())->rewritten_chunks(), 1);
  EXPECT_TRUE(rig.link.timings.empty());
}

// The emulator's line in virtual time, behind the link engine's own rules: a
// noisy line (lost, garbled or late replies) makes a fast read ask again at
// fast timing, never fall back, and read exactly what a clean read reads; a
// device off the line for 0.3 s in a write-all gets its chunk again at fast
// timing and the write ends proven.
TEST(FastOnANoisyLine, ReadsAskAgainFastAndReadExactly) {
  for (const char* fault : {"drop all 0.1", "corrupt all 0.1", "jitter all 100"}) {
    SCOPED_TRACE(fault);
    testing::EmulatedConsole console({testing::LineDevice("DSP-1", 1, 8, 8)}, sim::LineOptions{115200, {}, 7});
    console.ScanFor(1);
    ASSERT_EQ(console.devices.size(), 1u);
    console.settings.fast_mode = true;
    console.link.SetTiming(LinkTiming::Fast());
    DeviceRecord& device = console.devices[0];
    ASSERT_TRUE(console.RunSequence(SequenceKind::kReadAll, device));
    const DeviceRecord clean = device;
    const std::uint64_t failed = console.link.failed_attempts();
    ASSERT_EQ(console.link.Control(fault), "ok");
    ASSERT_TRUE(console.RunSequence(SequenceKind::kReadAll, device));
    EXPECT_GT(console.link.failed_attempts(), failed);  // the noise cost attempts
    EXPECT_FALSE(console.flows.sequence().fell_back());
    EXPECT_TRUE(CompareWrittenParameters(clean, device).empty());
    for (int s = 0; s < 17; ++s) EXPECT_EQ(device.PresetName(s), clean.PresetName(s)) << s;
  }
}

TEST(FastOnANoisyLine, AWriteAllWhoseDeviceLeavesForAMomentStaysFastAndEndsProven) {
  testing::EmulatedConsole console({testing::LineDevice("DSP-1", 1, 8, 8)});
  console.ScanFor(1);
  ASSERT_EQ(console.devices.size(), 1u);
  console.settings.fast_mode = true;
  console.settings.verify_after_write = true;
  console.link.SetTiming(LinkTiming::Fast());
  DeviceRecord& device = console.devices[0];
  ASSERT_TRUE(console.RunSequence(SequenceKind::kReadAll, device));
  for (std::size_t c = 0; c < 8; ++c) device.gain[kSideInput][c] = -200 - 10 * static_cast<int>(c);
  TransferSequence& sequence = console.flows.sequence();
  const std::uint64_t failed = console.link.failed_attempts();
  sequence.Start(kWriteAllPreDelayMs, SequenceKind::kWriteAll, device);
  console.RunUntil([&] { return sequence.done(); }, 500);
  ASSERT_EQ(console.link.Control("unplug 1"), "ok");
  console.RunUntil([&] { return sequence.done(); }, 300);
  ASSERT_EQ(console.link.Control("plug 1"), "ok");
  ASSERT_TRUE(console.RunUntil([&] { return sequence.done(); }, 120000));
  EXPECT_GT(console.link.failed_attempts(), failed);  // the device was missed
  EXPECT_FALSE(sequence.failed());
  EXPECT_FALSE(sequence.fell_back());
  EXPECT_EQ(console.link.device(1).store().current().inputs[7].gain, -270);
}

// The poll asks the next device once the last one answered; a silent one gets
// the design tick's 200 ms before the poll moves on, and its made-up reply
// still marks it offline when it comes.
TEST(FastMeterPoll, AsksTheNextDeviceOnceTheLastAnsweredOrItsTickHasPassed) {
  FastRig rig(true, [device = LineOfThree()](const Bytes& q, int) -> std::optional<Bytes> {
    if (q[kOffAddress] == 2) return std::nullopt;
    return device(q).front();
  });
  for (int i = 0; i < 3; ++i) rig.AddDevice(2, 2);
  rig.flows->meters().Start();
  rig.timers.Advance(1000);
  const auto& sent = rig.link.sent;
  ASSERT_GE(sent.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(sent[i].frame[kOffAddress], i % 3 + 1) << i;
  EXPECT_LE(sent[1].queued_ms - sent[0].reply_ms, kFastMeterTickMs);   // device 1 answered
  EXPECT_EQ(sent[2].queued_ms - sent[1].queued_ms, MeterPoll::kTickMs);  // device 2 did not
  const auto offline = std::find(rig.owner.readings.begin(), rig.owner.readings.end(), std::make_pair(2u, false));
  EXPECT_NE(offline, rig.owner.readings.end());
  // A round takes the silent device's 200 ms and little more: four in a second
  // (design timing: one poll every 200 ms, so device 1 once or twice).
  EXPECT_EQ(std::count(rig.owner.readings.begin(), rig.owner.readings.end(), std::make_pair(1u, true)), 4);
}

}  // namespace
}  // namespace velmora::protocol
