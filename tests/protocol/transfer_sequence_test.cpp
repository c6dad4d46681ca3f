// The transfer sequence, tick by tick: read-all against the emulator's device,
// a device that stops answering, and the write-all batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "emulated_devices.h"
#include "flow_rig.h"
#include "protocol/catalogue.h"
#include "protocol/read_all_job.h"
#include "protocol/write_all_job.h"

namespace velmora::protocol {
namespace {

using testing::FlowRig;
using testing::Opcodes;
using testing::EmulatedDevices;

// The read requests of a full read, (opcode, channel or slot byte), in the
// order of the step table.
std::vector<std::pair<std::uint8_t, std::uint8_t>> ExpectedReads(int inputs, int outputs) {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> r;
  auto each = [&](std::uint8_t opcode, int n) {
    for (int c = 0; c < n; ++c) r.emplace_back(opcode, c);
  };
  each(op::kReadInputDelay, inputs);
  each(op::kReadOutputDelay, outputs);
  each(op::kReadPresetName, 17);
  for (int c = 0; c < inputs; ++c) r.insert(r.end(), 2, {op::kReadInputEq, c});
  for (int c = 0; c < outputs; ++c) r.insert(r.end(), 2, {op::kReadOutputEq, c});
  each(op::kReadNoiseGate, inputs);
  each(op::kReadInputGain, inputs);
  for (int c = 0; c < outputs; ++c) r.insert(r.end(), 2, {op::kReadOutputFilter, c});
  each(op::kReadCompressor, outputs);
  each(op::kReadLimiter, outputs);
  r.emplace_back(op::kReadOutputGains, 0);
  each(op::kReadInputPolarity, inputs);
  each(op::kReadOutputPolarity, outputs);
  each(op::kReadMatrixRow, inputs);
  return r;
}

std::vector<std::pair<std::uint8_t, std::uint8_t>> Reads(const std::vector<Bytes>& sent) {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> r;
  for (const Bytes& f : sent) r.emplace_back(f[kOffOpcode], f.size() > 6 ? f[5] : 0);
  return r;
}

TEST(ReadAll, ReadsEveryItemInTheTablesOrderTwoTicksEachAfterThePreDelay) {
  FlowRig rig;
  rig.AddDevice(8, 8);
  const EmulatedDevices device = EmulatedDevices::Sized(1, 8, 8);
  device.store().outputs[5].delay = 105;
  ASSERT_TRUE(device.device().store().Rename(12, "P2"));
  rig.link.set_responder(device);
  rig.flows->sequence().Start(kSyncPreDelayMs, SequenceKind::kReadAll, rig.devices[0]);
  EXPECT_FALSE(rig.timers.IsArmed(timer_code::kMeterPoll));
  const int ticks = rig.RunUntilKilled(timer_code::kSequenceTick);

  EXPECT_EQ(rig.link.sent.size(), 138u);
  EXPECT_EQ(Reads(rig.link.sent), ExpectedReads(8, 8));
  // No pre-delay on an idle line, one start tick per step, two ticks per request.
  EXPECT_EQ(ticks, 11 + 2 * 138);
  EXPECT_TRUE(rig.flows->sequence().done());
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{false});
  // Progress is requests answered, one report each, of all 138.
  EXPECT_EQ(rig.owner.progress.size(), 138u);
  EXPECT_EQ(rig.owner.progress.front(), std::make_pair(1, 138));
  EXPECT_EQ(rig.owner.progress.back(), std::make_pair(138, 138));
  EXPECT_TRUE(rig.timers.IsArmed(timer_code::kMeterPoll));  // restarted: devices exist
  EXPECT_EQ(rig.devices[0].delay[kSideOutput][5], 105);
  EXPECT_EQ(rig.devices[0].PresetName(12), "P2");
}

// The read's pre-delay only keeps its first request from meeting the answer to a
// request still on the line (the meter poll's last): it waits while the link
// has something queued or in flight, never longer than it used to (1 s), and
// not at all when the line is idle. A preset recall's wait is the device's and
// runs out in full.
TEST(ReadAll, ThePreDelayWaitsOnlyForARequestStillOnTheLine) {
  struct Case {
    const char* what;
    int pre_delay_ms;
    int busy_ticks;  // ticks during which the link reports frames queued or in flight
    int first_request_tick;
  };
  for (const Case& c : {Case{"idle line: no wait", kSyncPreDelayMs, 0, 2},
                        Case{"a meter read in flight for two ticks", kSyncPreDelayMs, 2, 4},
                        Case{"a line that stays busy: 1 s at most", kSyncPreDelayMs, 1000, 12},
                        Case{"a preset recall waits in full", kPresetRecallPreDelayMs, 0, 122}}) {
    SCOPED_TRACE(c.what);
    FlowRig rig;
    rig.AddDevice(2, 2);
    rig.link.set_responder(EmulatedDevices::Sized(1, 2, 2));
    rig.link.pending_sends_ = c.busy_ticks > 0 ? 1 : 0;
    rig.flows->sequence().Start(c.pre_delay_ms, SequenceKind::kReadAll, rig.devices[0]);
    int tick = 0;
    while (rig.link.sent.empty() && tick < 1000) {
      ++tick;
      if (tick > c.busy_ticks) rig.link.pending_sends_ = 0;
      rig.timers.Advance(100);
    }
    EXPECT_EQ(tick, c.first_request_tick);
    rig.link.pending_sends_ = 0;
    rig.RunUntilKilled(timer_code::kSequenceTick);
    // The same requests whatever the wait.
    EXPECT_EQ(Reads(rig.link.sent), ExpectedReads(2, 2));
    EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{false});
  }
}

TEST(ReadAll, ADeviceThatNeverAnswersPresetNamesFailsInStep2After21MissesKeepingTheDelays) {
  FlowRig rig;
  rig.AddDevice(2, 2);
  const EmulatedDevices device = EmulatedDevices::Sized(1, 2, 2);
  device.store().inputs[1].delay = 101;
  device.store().outputs[0].delay_enable = true;
  device.store().outputs[1].delay = 101;
  device.device().faults().muted_opcodes.insert(op::kReadPresetName);
  rig.link.set_responder(device);
  rig.flows->sequence().Start(kSyncPreDelayMs, SequenceKind::kReadAll, rig.devices[0]);
  const auto* job = static_cast<const ReadAllJob*>(rig.flows->sequence().job());
  int ticks = 0;
  while (!rig.flows->sequence().done()) {
    rig.timers.Advance(100);
    ++ticks;
    if (!rig.flows->sequence().done()) {
      EXPECT_LT(job->misses(), 21);
    }
  }
  // No pre-delay (idle line), step 1: 1 + 2 x 4, step 2: start, send, 21 misses.
  EXPECT_EQ(ticks, 9 + 1 + 1 + 21);
  EXPECT_EQ(job->step_index(), 2);
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{true});
  const DeviceRecord& d = rig.devices[0];
  EXPECT_EQ(d.delay[kSideInput][1], 101);
  EXPECT_TRUE(d.delay_enable[kSideOutput][0]);
  EXPECT_EQ(d.delay[kSideOutput][1], 101);
  EXPECT_FALSE(rig.timers.IsArmed(timer_code::kSequenceTick));
}

TEST(ReadAll, ASequenceWhoseDeviceWasDeletedEndsWithFailure) {
  FlowRig rig;
  rig.AddDevice(2, 2);
  rig.flows->sequence().Start(kSyncPreDelayMs, SequenceKind::kReadAll, rig.devices[0]);
  rig.devices.clear();
  rig.RunUntilKilled(timer_code::kSequenceTick);
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{true});
  EXPECT_FALSE(rig.timers.IsArmed(timer_code::kMeterPoll));  // no devices: no poll
}

TEST(WriteAll, EachBatchHoldsOneChannelsFramesBuiltAsTheDeferredWritesBuildThem) {
  FlowRig rig;
  DeviceRecord& d = rig.AddDevice(8, 8);
  d.gain[kSideInput][0] = -6000;
  ASSERT_EQ(WriteAllBatchCount(d), 16);

  const auto first = WriteAllBatch(d, rig.settings, 0);
  ASSERT_EQ(first.size(), 5u + 31u);
  EXPECT_EQ(first[0], *WriteGainsOneInput(d, 0));
  EXPECT_EQ(first[1], *WritePolarityOneInput(d, 0));
  EXPECT_EQ(first[2], *WriteDelayOneInput(d, 0));
  EXPECT_EQ(first[3], *WriteNoiseGate(d, 0, rig.settings));
  EXPECT_EQ(first[4], *WriteMatrixRow(d, 0));
  for (int b = 0; b < 31; ++b) EXPECT_EQ(first[5 + b], *WriteEqBand(d, kSideInput, 0, b));

  const auto output0 = WriteAllBatch(d, rig.settings, 8);
  ASSERT_EQ(output0.size(), 3u + 4u + 31u);
  EXPECT_EQ(output0[0], WriteGainsAllOutputs(d));
  EXPECT_EQ(output0[1], WritePolarityAllOutputs(d));
  EXPECT_EQ(output0[2], WriteDelayAllOutputs(d));
  EXPECT_EQ(output0[3], *WriteCompressor(d, 0, rig.settings));
  EXPECT_EQ(output0[4], *WriteLimiter(d, 0, rig.settings));
  EXPECT_EQ(output0[5], *WriteHighPass(d, 0));
  EXPECT_EQ(output0[6], *WriteLowPass(d, 0));
  EXPECT_EQ(output0[7], *WriteEqBand(d, kSideOutput, 0, 0));

  const auto output7 = WriteAllBatch(d, rig.settings, 15);
  ASSERT_EQ(output7.size(), 4u + 31u);
  EXPECT_EQ(output7[0], *WriteCompressor(d, 7, rig.settings));

  d.equalizer_band_count = {10, 12};  // the band counts the pages use
  EXPECT_EQ(WriteAllBatch(d, rig.settings, 0).size(), 5u + 10u);
  EXPECT_EQ(WriteAllBatch(d, rig.settings, 9).size(), 4u + 12u);
}

// Sixteen EQ band records from `first`, every band with the same gain.
Bytes EqReply(std::uint8_t input, std::uint8_t first, int gain) {
  std::vector<std::uint8_t> p;
  for (int b = 0; b < 16; ++b) {
    const auto g = static_cast<std::uint16_t>(gain + 25600);
    p.insert(p.end(), {input, static_cast<std::uint8_t>(first + b), 1, static_cast<std::uint8_t>(g & 0xFF),
                       static_cast<std::uint8_t>(g >> 8), 0xE8, 0x03, 100, 0, 1});
  }
  return testing::MakeReply(FrameClass::kReply, 1, op::kReadInputEq, p);
}

// A late reply to the previous request (same opcode, another first band or
// channel) waits in the reply queue: it is a miss, and the right reply fills
// the bands.
TEST(ReadAll, ALateReplyWithAnotherIndexIsAMissNotTheItemsValues) {
  FlowRig rig;
  rig.AddDevice(2, 2);
  const EmulatedDevices device = EmulatedDevices::Sized(1, 2, 2);
  rig.link.set_responder([device](const Bytes& q) -> std::vector<Bytes> {
    if (q[kOffOpcode] == op::kReadInputEq && q[7] == 16)
      return {EqReply(q[5], 0, -500), EqReply(q[5], 16, 700)};
    if (q[kOffOpcode] == op::kReadInputEq) return {EqReply(q[5], 0, -500)};
    if (q[kOffOpcode] == op::kReadInputGain && q[5] == 1)
      return {testing::MakeReply(FrameClass::kReply, 1, op::kReadInputGain, {0, 0, 1, 0xD0, 0x07}),
              testing::MakeReply(FrameClass::kReply, 1, op::kReadInputGain, {1, 0, 1, 0xE4, 0x07})};
    return device(q);
  });
  rig.flows->sequence().Start(kSyncPreDelayMs, SequenceKind::kReadAll, rig.devices[0]);
  rig.RunUntilKilled(timer_code::kSequenceTick);
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{false});
  const DeviceRecord& d = rig.devices[0];
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(d.EqualizerGain(kSideInput, c, 0), -500);
    EXPECT_EQ(d.EqualizerGain(kSideInput, c, 15), -500);
    EXPECT_EQ(d.EqualizerGain(kSideInput, c, 16), 700);
    EXPECT_EQ(d.EqualizerGain(kSideInput, c, 30), 700);
  }
  EXPECT_EQ(d.gain[kSideInput][1], 200);  // 0x07E4 = 2020: (2020 - 2000) x 10
}

// A device that answers every ReadStatus except those whose numbers (0 = the
// first status of the write-all) are in `silent`; the link engine's made-up
// reply stands for each missing answer, as on the line.
testing::FakeLink::Responder StatusAnswers(std::function<bool(int)> silent) {
  auto count = std::make_shared<int>(0);
  return [count, silent, device = EmulatedDevices::Sized(1, 2, 2)](const Bytes& q) -> std::vector<Bytes> {
    if (q[kOffOpcode] != op::kReadStatus) return {};
    if (silent((*count)++)) return {MakeNoAnswerStatusReply(q[kOffAddress])};
    return device(q);
  };
}

TEST(WriteAll, BatchesGoOutNineTicksApartAndTheSequenceEndsOnceTheQueueIsEmpty) {
  FlowRig rig;
  DeviceRecord& d = rig.AddDevice(2, 2);
  rig.link.set_responder(StatusAnswers([](int) { return false; }));
  rig.link.pending_sends_ = 1;  // the link is still busy when the last batch is queued
  rig.flows->sequence().Start(kWriteAllPreDelayMs, SequenceKind::kWriteAll, d);
  std::vector<int> batch_ticks;
  for (int tick = 1; tick <= 60 && !rig.flows->sequence().done(); ++tick) {
    const std::size_t before = rig.link.sent.size();
    rig.timers.Advance(100);
    for (std::size_t i = before; i < rig.link.sent.size(); ++i)
      for (int b = 0; b < 4; ++b)
        if (rig.link.sent[i] == WriteAllBatch(d, rig.settings, b).front()) batch_ticks.push_back(tick);
    if (tick == 50) rig.link.pending_sends_ = 0;
  }
  // A probe on tick 2 (after one pre-delay tick), batch 0 once it is answered.
  EXPECT_EQ(batch_ticks, (std::vector<int>{3, 12, 21, 30}));
  EXPECT_TRUE(rig.flows->sequence().done());
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{false});
  EXPECT_EQ(rig.timers.now_ms(), 51 * 100);  // the first tick that finds the queue empty

  // Each batch went in chunks, each chunk followed by a ReadStatus.
  std::size_t statuses = 0, writes = 0;
  for (const Bytes& f : rig.link.sent) (f[kOffOpcode] == op::kReadStatus ? statuses : writes) += 1;
  std::size_t expected_writes = 0, expected_statuses = 1;  // the first probe
  for (int b = 0; b < 4; ++b) {
    const std::size_t n = WriteAllBatch(d, rig.settings, b).size();
    expected_writes += n;
    expected_statuses += (n + WriteAllJob::kChunkFrames - 1) / WriteAllJob::kChunkFrames;
  }
  EXPECT_EQ(writes, expected_writes);
  EXPECT_EQ(statuses, expected_statuses);
}

// Statuses 0 (first probe), 1 and 2 (batch 0's two chunks), 3 (batch 1's first
// chunk)...: a chunk whose status goes unanswered is written again once the
// device answers a probe; a second miss of the same chunk, or a device that
// stays away through every probe, ends the write-all.
TEST(WriteAll, ADeviceThatStopsAnsweringGetsItsChunkAgainOrFailsTheWrite) {
  struct Case {
    const char* what;
    std::function<bool(int)> silent;
    bool fails;
    int rewritten;
  };
  const Case cases[] = {
      {"always there", [](int) { return false; }, false, 0},
      {"away for one status", [](int n) { return n == 3; }, false, 1},
      {"away for a status and two probes", [](int n) { return n >= 3 && n <= 5; }, false, 1},
      {"away twice over the same chunk", [](int n) { return n == 3 || n == 5; }, true, 1},
      {"away from the start", [](int) { return true; }, true, 0},
      {"gone for good", [](int n) { return n >= 3; }, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlowRig rig;
    DeviceRecord& d = rig.AddDevice(2, 2);
    rig.link.set_responder(StatusAnswers(c.silent));
    rig.flows->sequence().Start(kWriteAllPreDelayMs, SequenceKind::kWriteAll, d);
    rig.RunUntilKilled(timer_code::kSequenceTick, 2000);
    ASSERT_TRUE(rig.flows->sequence().done());
    EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{c.fails});
    EXPECT_EQ(rig.flows->sequence().failure(),
              c.fails ? SequenceFailure::kDeviceStoppedAnswering : SequenceFailure::kNone);
    const auto* job = static_cast<const WriteAllJob*>(rig.flows->sequence().job());
    EXPECT_EQ(job->rewritten_chunks(), c.rewritten);
    if (c.fails) continue;
    // Batch 1's first chunk went out twice when its status was missed.
    const Bytes first_of_batch1 = WriteAllBatch(d, rig.settings, 1).front();
    EXPECT_EQ(std::count(rig.link.sent.begin(), rig.link.sent.end(), first_of_batch1), 1 + c.rewritten);
  }
}

// A line that carries nothing (its port closed: not even a made-up reply comes)
// fails the write-all after one wait, instead of probing on.
TEST(WriteAll, ALineThatAnswersNothingFailsAfterOneWait) {
  FlowRig rig;
  DeviceRecord& d = rig.AddDevice(2, 2);
  rig.flows->sequence().Start(kWriteAllPreDelayMs, SequenceKind::kWriteAll, d);
  const int ticks = rig.RunUntilKilled(timer_code::kSequenceTick);
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{true});
  EXPECT_EQ(rig.flows->sequence().failure(), SequenceFailure::kDeviceStoppedAnswering);
  EXPECT_EQ(ticks, 1 + WriteAllJob::kStatusWaitTicks);  // probe, the wait (idle line: no pre-delay)
  EXPECT_EQ(Opcodes(rig.link.sent), std::vector<std::uint8_t>{op::kReadStatus});
}

}  // namespace
}  // namespace velmora::protocol
