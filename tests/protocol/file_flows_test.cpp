// The effects dump, the preset commands and the cancel of a sequence, tick by
// tick in virtual time on a fake link.
#include <gtest/gtest.h>

#include <algorithm>

#include "emulated_devices.h"
#include "flow_rig.h"
#include "protocol/catalogue.h"
#include "protocol/effects_dump_job.h"
#include "protocol/preset_commands.h"

namespace velmora::protocol {
namespace {

using testing::FlowRig;
using testing::MakeReply;
using testing::EmulatedDevices;

// Answers ReadEffectsBlock with `size` data bytes: block number, then i.
std::vector<Bytes> EffectsBlock(const Bytes& request, std::size_t size) {
  if (request[kOffOpcode] != op::kReadEffectsBlock) return {};
  std::vector<std::uint8_t> payload{request[5], request[6]};
  for (std::size_t i = 0; i < size; ++i) payload.push_back(static_cast<std::uint8_t>(request[5] + i));
  return {MakeReply(FrameClass::kReply, request[3], op::kReadEffectsBlock, payload)};
}

TEST(EffectsDump, FourBlocksOf64BytesGive256BytesInOrderAndTheTipPercentages) {
  FlowRig rig;
  rig.AddDevice(2, 2);
  rig.link.set_responder([](const Bytes& r) { return EffectsBlock(r, 64); });
  std::vector<int> dump_percents;
  auto job = std::make_unique<EffectsDumpJob>(
      4, [&](const DeviceRecord&, int percent) { dump_percents.push_back(percent); });
  EffectsDumpJob& dump = *job;
  rig.flows->sequence().Start(kEffectsDumpPreDelayMs, rig.devices[0], std::move(job));
  const std::int64_t started = rig.timers.now_ms();
  const int ticks = rig.RunUntilKilled(timer_code::kSequenceTick);

  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{false});
  ASSERT_EQ(dump.data().size(), 256u);
  for (int block = 0; block < 4; ++block) EXPECT_EQ(dump.data()[static_cast<std::size_t>(block * 64)], block);
  // The starter shows 0 %; the job tells 25, 50, 75 and never 100.
  EXPECT_EQ(dump_percents, (std::vector<int>{25, 50, 75}));
  EXPECT_EQ(EffectsDumpStartTip(1), "Reading Effects(0%)");
  EXPECT_EQ(EffectsDumpPercentTip(25, 1), "Saving Effects(25%)");
  // No pre-delay on an idle line: the start, then a request and its reply per
  // block, the next request going out with the reply: 20 ms apart.
  EXPECT_EQ(ticks, 1 + 1 + 4);
  EXPECT_EQ(rig.timers.now_ms() - started, ticks * 20);
  EXPECT_EQ(rig.owner.progress.back(), std::make_pair(4, 4));
}

TEST(EffectsDump, OtherRepliesCountAsMissesAnd151EndTheDumpWithFailure) {
  FlowRig rig;
  rig.AddDevice(2, 2);
  int answered = 0;
  rig.link.set_responder([&](const Bytes& r) {
    // Block 0 comes, then only replies of another opcode.
    if (answered++ == 0) return EffectsBlock(r, 10);
    return std::vector<Bytes>{MakeReply(FrameClass::kReply, r[3], op::kReadPresetName, std::vector<std::uint8_t>(22))};
  });
  auto job = std::make_unique<EffectsDumpJob>(3);
  EffectsDumpJob& dump = *job;
  rig.flows->sequence().Start(kEffectsDumpPreDelayMs, rig.devices[0], std::move(job));
  const int ticks = rig.RunUntilKilled(timer_code::kSequenceTick);
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{true});
  EXPECT_EQ(dump.data().size(), 10u);
  EXPECT_EQ(dump.misses(), EffectsDumpJob::kMissLimit);
  EXPECT_EQ(ticks, 1 + 1 + 1 + 151);  // start, request, block 0, misses (idle line: no pre-delay)
  EXPECT_TRUE(EffectsDumpRefused(0));
  EXPECT_FALSE(EffectsDumpRefused(1));
}

// Virtual time from the recall until the first read request.
std::int64_t RecallWaitMs(int slot) {
  FlowRig rig;
  rig.AddDevice(1, 1);
  rig.link.set_responder(EmulatedDevices::Sized(1, 1, 1));
  rig.devices[0].current_preset = 1;
  EXPECT_TRUE(StartPresetRecall(*rig.flows, rig.devices[0], slot));
  EXPECT_EQ(rig.link.sent.at(0)[kOffOpcode], op::kRecallPreset);
  EXPECT_EQ(rig.link.sent.at(0)[5], slot);
  while (rig.link.sent.size() < 2 && rig.timers.FireNext()) {
  }
  const std::int64_t waited = rig.timers.now_ms();
  rig.RunUntilKilled(timer_code::kSequenceTick);
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{false});
  FinishPresetRecall(rig.devices[0], slot);
  EXPECT_EQ(rig.devices[0].current_preset, slot);
  return waited;
}

TEST(Presets, RecallOfSlot0WaitsSixteenSecondsAndOfSlot3TwelveBeforeTheReadBack) {
  // The pre-delay, then the step's start tick and the request tick.
  EXPECT_EQ(RecallWaitMs(0), 16000 + 200);
  EXPECT_EQ(RecallWaitMs(3), 12000 + 200);
  FlowRig rig;
  rig.AddDevice(1, 1);
  EXPECT_FALSE(StartPresetRecall(*rig.flows, rig.devices[0], 17));
  EXPECT_TRUE(rig.link.sent.empty());
}

// A status before the store, then statuses every other tick through the
// store's time and one after it, as the meter poll would ask them.
TEST(Presets, StoreSendsTheSlotBetweenStatusesStopsTheMetersAndKeepsTheMark) {
  FlowRig rig;
  rig.AddDevice(1, 1);
  rig.link.set_responder(testing::EmulatedDevices::Sized(1, 1, 1));
  rig.devices[0].current_preset = 2;
  rig.timers.SetTimer(timer_code::kMeterPoll, 200);
  ASSERT_TRUE(StartPresetStore(*rig.flows, rig.devices[0], 5));
  EXPECT_FALSE(rig.timers.IsArmed(timer_code::kMeterPoll));
  rig.RunUntilKilled(timer_code::kSequenceTick);
  const std::vector<std::uint8_t> opcodes = testing::Opcodes(rig.link.sent);
  ASSERT_GE(opcodes.size(), 3u);
  EXPECT_EQ(opcodes[0], op::kReadStatus);
  EXPECT_EQ(opcodes[1], op::kStorePreset);
  EXPECT_EQ(rig.link.sent[1][5], 5);
  // One every 200 ms from the store on, the last asked once its 2 s have passed.
  EXPECT_EQ(std::count(opcodes.begin() + 2, opcodes.end(), op::kReadStatus),
            kPresetStoreWaitMs / PresetStoreJob::kStatusEveryMs + 1);
  FinishPresetStore(*rig.flows);
  EXPECT_TRUE(rig.timers.IsArmed(timer_code::kMeterPoll));
  EXPECT_EQ(rig.devices[0].current_preset, 2);
  // Slot 0 holds the factory set-up: nothing is sent.
  const std::size_t sent = rig.link.sent.size();
  EXPECT_FALSE(StartPresetStore(*rig.flows, rig.devices[0], 0));
  EXPECT_EQ(rig.link.sent.size(), sent);
}

TEST(Presets, RenameSendsNineteenCharactersAndRefusesTwentyWithoutSending) {
  FlowRig rig;
  rig.AddDevice(1, 1);
  DeviceRecord& d = rig.devices[0];
  EXPECT_EQ(RenamePreset(*rig.flows, d, 4, std::string(20, 'x')), RenameResult::kNameTooLong);
  EXPECT_TRUE(rig.link.sent.empty());
  EXPECT_EQ(d.PresetName(4), "");
  EXPECT_EQ(RenamePreset(*rig.flows, d, 4, std::string(19, 'y')), RenameResult::kSent);
  EXPECT_EQ(d.PresetName(4), std::string(19, 'y'));
  ASSERT_EQ(rig.link.sent.size(), 1u);
  EXPECT_EQ(rig.link.sent[0], *WritePresetName(d, 4));
  // The record and the wire hold the name in the code page (GBK by default).
  EXPECT_EQ(RenamePreset(*rig.flows, d, 5, "演出"), RenameResult::kSent);
  EXPECT_EQ(d.PresetName(5), "\xD1\xDD\xB3\xF6");
  EXPECT_EQ(RenamePreset(*rig.flows, d, 5, "\xF0\x9F\x8E\xB5"), RenameResult::kNotInCodePage);
  EXPECT_EQ(rig.link.sent.size(), 2u);
}

TEST(Presets, TheNamesAloneAreReadWithSeventeenRequests) {
  FlowRig rig;
  rig.AddDevice(8, 8);
  rig.link.set_responder(EmulatedDevices::Sized(1, 8, 8));
  StartPresetNamesRead(*rig.flows, rig.devices[0]);
  rig.RunUntilKilled(timer_code::kSequenceTick);
  EXPECT_EQ(rig.link.sent.size(), 17u);
  for (const Bytes& f : rig.link.sent) EXPECT_EQ(f[kOffOpcode], op::kReadPresetName);
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{false});
  EXPECT_EQ(rig.owner.progress.back(), std::make_pair(17, 17));
}

TEST(Cancel, ACancelledReadEndsAtTheNextTickAndPutsTheRecordBack) {
  FlowRig rig;
  rig.AddDevice(2, 2);
  const EmulatedDevices device = EmulatedDevices::Sized(1, 2, 2);
  for (int c = 0; c < 2; ++c) device.store().inputs[c].delay = device.store().outputs[c].delay = 100 + c;
  rig.link.set_responder(device);
  const DeviceRecord before = rig.devices[0];
  TransferSequence& sequence = rig.flows->sequence();
  sequence.Start(kSyncPreDelayMs, SequenceKind::kReadAll, rig.devices[0]);
  while (rig.link.sent.size() < 30) rig.timers.FireNext();  // well into the EQs
  ASSERT_NE(rig.devices[0].delay, before.delay);          // the delays have been read
  const std::size_t sent = rig.link.sent.size();
  sequence.Cancel();
  EXPECT_EQ(rig.RunUntilKilled(timer_code::kSequenceTick), 1);
  EXPECT_TRUE(sequence.done());
  EXPECT_TRUE(sequence.failed());
  EXPECT_TRUE(sequence.cancelled());
  EXPECT_EQ(rig.link.sent.size(), sent);
  EXPECT_EQ(rig.devices[0].delay, before.delay);
  EXPECT_EQ(rig.devices[0].preset_names, before.preset_names);
  EXPECT_FALSE(IsInSync(rig.devices[0].sync));
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{true});
}

TEST(Cancel, ACancelledWriteStopsQueueingBatchesAndADoneSequenceIgnoresCancel) {
  FlowRig rig;
  rig.AddDevice(2, 2);
  rig.link.set_responder(EmulatedDevices::Sized(1, 2, 2));  // confirms the batches
  TransferSequence& sequence = rig.flows->sequence();
  sequence.Start(kWriteAllPreDelayMs, SequenceKind::kWriteAll, rig.devices[0]);
  for (int i = 0; i < 1000 && rig.owner.progress.empty(); ++i) rig.timers.FireNext();  // the first batch is out
  ASSERT_FALSE(rig.owner.progress.empty());
  const std::size_t sent = rig.link.sent.size();
  sequence.Cancel();
  rig.RunUntilKilled(timer_code::kSequenceTick);
  EXPECT_TRUE(sequence.cancelled());
  EXPECT_EQ(rig.link.sent.size(), sent);
  EXPECT_EQ(rig.owner.progress.back(), std::make_pair(1, 4));

  sequence.Cancel();  // nothing runs: no effect on the next start
  sequence.Start(kWriteAllPreDelayMs, SequenceKind::kWriteAll, rig.devices[0]);
  rig.RunUntilKilled(timer_code::kSequenceTick);
  EXPECT_FALSE(sequence.cancelled());
  EXPECT_FALSE(sequence.failed());
}

}  // namespace
}  // namespace velmora::protocol
