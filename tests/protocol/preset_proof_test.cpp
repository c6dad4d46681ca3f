// The preset commands proven or said unproven, tick by tick on the emulator's
// device: a recall checked against the status reply's current preset, a rename
// read back, a store checked as far as the wire shows (the device answers
// before, during and after it; the slot's contents are not checked). A device
// that ignores the command, or that is silent, never reads as done.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "emulated_console.h"
#include "emulated_devices.h"
#include "flow_rig.h"
#include "live_line.h"
#include "protocol/catalogue.h"
#include "protocol/preset_commands.h"
#include "protocol/transfer_sequence.h"

namespace velmora::protocol {
namespace {

using testing::EmulatedDevices;
using testing::FlowRig;

enum class Action { kRecall, kStore, kRename };
enum class Device { kTakesIt, kIgnoresIt, kSilent };

struct ProofCase {
  const char* name;
  Action action;
  Device device;
  PresetProof proof;
  bool answered;
};

class PresetProofs : public ::testing::TestWithParam<ProofCase> {};

TEST_P(PresetProofs, AreSaidAsProvenNotTakenOrNotChecked) {
  const ProofCase& c = GetParam();
  FlowRig rig;
  DeviceRecord& record = rig.AddDevice(1, 1);
  const EmulatedDevices device = EmulatedDevices::Sized(1, 1, 1);
  // The command itself, as the device hears it (or does not).
  const std::set<std::uint8_t> commands{op::kRecallPreset, op::kStorePreset};
  rig.link.set_responder([device, c, commands](const Bytes& q) -> std::vector<Bytes> {
    if (c.device == Device::kSilent) return {};
    const bool command = q[kOffClass] == static_cast<std::uint8_t>(FrameClass::kWrite)
                             ? q[kOffOpcode] == op::kWritePresetName
                             : commands.count(q[kOffOpcode]) > 0;
    if (command && c.device == Device::kIgnoresIt) return {};
    return device(q);
  });

  const int slot = 3;
  PresetOutcome outcome;
  switch (c.action) {
    case Action::kRecall:
      ASSERT_TRUE(StartPresetRecall(*rig.flows, record, slot));
      rig.RunUntilKilled(timer_code::kSequenceTick);
      StartPresetStatusCheck(*rig.flows, record);
      rig.RunUntilKilled(timer_code::kSequenceTick);
      outcome = PresetRecallOutcome(*rig.flows, slot, 1);
      break;
    case Action::kStore:
      ASSERT_TRUE(StartPresetStore(*rig.flows, record, slot));  // its statuses are its check
      rig.RunUntilKilled(timer_code::kSequenceTick);
      outcome = PresetStoreOutcome(*rig.flows, slot, 1);
      break;
    case Action::kRename: {
      ASSERT_EQ(RenamePreset(*rig.flows, record, slot, "Evening"), RenameResult::kSent);
      StartPresetNameCheck(*rig.flows, record, slot);
      rig.RunUntilKilled(timer_code::kSequenceTick);
      outcome = PresetRenameOutcome(*rig.flows, record, slot, "Evening", 1);
      if (c.device == Device::kIgnoresIt) {
        EXPECT_EQ(record.PresetName(slot), "Preset 3");  // what the device holds
      }
      break;
    }
  }
  EXPECT_EQ(outcome.proof, c.proof) << outcome.text;
  EXPECT_EQ(outcome.answered, c.answered) << outcome.text;
  if (c.proof != PresetProof::kProven) {
    EXPECT_TRUE(outcome.text.find("not") != std::string::npos) << outcome.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Presets, PresetProofs,
    ::testing::Values(
        ProofCase{"RecallTaken", Action::kRecall, Device::kTakesIt, PresetProof::kProven, true},
        ProofCase{"RecallIgnored", Action::kRecall, Device::kIgnoresIt, PresetProof::kNotTaken, true},
        ProofCase{"RecallSilent", Action::kRecall, Device::kSilent, PresetProof::kNotChecked, false},
        ProofCase{"StoreAnswered", Action::kStore, Device::kTakesIt, PresetProof::kNotChecked, true},
        ProofCase{"StoreSilent", Action::kStore, Device::kSilent, PresetProof::kNotChecked, false},
        ProofCase{"RenameTaken", Action::kRename, Device::kTakesIt, PresetProof::kProven, true},
        ProofCase{"RenameIgnored", Action::kRename, Device::kIgnoresIt, PresetProof::kNotTaken, true},
        ProofCase{"RenameSilent", Action::kRename, Device::kSilent, PresetProof::kNotChecked, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A store is said as heard only when the device answered every status around
// it at once; the emulated device, unplugged, hears nothing and keeps what
// the slot held. Times are virtual, from the start of the store.
struct StoreCase {
  const char* name;
  int unplug_at_ms;   // -1: never
  int plug_at_ms;
  int slot;
  bool heard;         // said as heard throughout (exit 0 in the CLI)
  bool stored;        // the slot holds the set-up afterwards
};

class PresetStoreProof : public ::testing::TestWithParam<StoreCase> {};

TEST_P(PresetStoreProof, IsSaidAsHeardOnlyWhenEveryStatusAroundItWasAnswered) {
  const StoreCase& c = GetParam();
  testing::EmulatedConsole console({testing::LineDevice("Rack", 0x51, 2, 2)});
  console.ScanFor(1);
  ASSERT_EQ(console.devices.size(), 1u);
  console.settings.fast_mode = true;
  DeviceRecord& device = console.devices[0];
  sim::ParameterSet& current = console.link.device(1).store().current();
  current.inputs[0].gain = -1234;  // what the slot holds once stored
  const sim::ParameterSet factory = console.link.device(1).store().preset(c.slot).parameters;

  const std::int64_t start = console.timers.NowMs();
  if (c.slot == 0) {  // the factory set-up: refused, nothing sent
    EXPECT_FALSE(StartPresetStore(console.flows, device, c.slot));
    console.timers.Advance(3000);
    for (const Bytes& frame : console.link.written()) EXPECT_NE(frame[kOffOpcode], op::kStorePreset);
    EXPECT_EQ(console.link.device(1).store().preset(0).parameters.inputs[0].gain, factory.inputs[0].gain);
    return;
  }
  ASSERT_TRUE(StartPresetStore(console.flows, device, c.slot));
  bool unplugged = false, plugged = c.unplug_at_ms < 0;
  console.RunUntil(
      [&] {
        const std::int64_t t = console.timers.NowMs() - start;
        if (!unplugged && c.unplug_at_ms >= 0 && t >= c.unplug_at_ms) {
          unplugged = true;
          console.link.Control("unplug 1");
        }
        if (unplugged && !plugged && t >= c.plug_at_ms) {
          plugged = true;
          console.link.Control("plug 1");
        }
        return plugged && console.flows.sequence().done();
      },
      20000);
  ASSERT_TRUE(console.flows.sequence().done());
  const PresetOutcome outcome = PresetStoreOutcome(console.flows, c.slot, kLanguageEnglish);
  EXPECT_EQ(outcome.answered, c.heard) << outcome.text;
  EXPECT_EQ(outcome.proof, PresetProof::kNotChecked);  // what a slot holds is never read
  EXPECT_NE(outcome.text.find("not"), std::string::npos) << outcome.text;
  EXPECT_EQ(outcome.text.find("design timing"), std::string::npos) << outcome.text;
  const sim::ParameterSet& slot = console.link.device(1).store().preset(c.slot).parameters;
  EXPECT_EQ(slot.inputs[0].gain == -1234, c.stored);
  if (!c.stored) {
    EXPECT_EQ(slot.inputs[0].gain, factory.inputs[0].gain);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Presets, PresetStoreProof,
    ::testing::Values(
        StoreCase{"OnTheLineThroughout", -1, -1, 15, true, true},
        // Off from before the store until a second after it: the device answers afterwards.
        StoreCase{"UnpluggedForTwoSecondsAroundIt", 0, 1500, 15, false, false},
        StoreCase{"UnpluggedAMomentAfterIt", 700, 900, 15, false, true},
        StoreCase{"FactorySlotRefused", -1, -1, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A check is one request: a device silent for it in fast mode is not said to
// have fallen back to design timing ("the rest of this read..."), and it is
// not remembered as too slow for fast mode.
TEST(PresetChecks, ADeviceSilentForThemIsNoFastModeFallBack) {
  testing::EmulatedConsole console({testing::LineDevice("Rack", 0x52, 1, 1)});
  console.ScanFor(1);
  ASSERT_EQ(console.devices.size(), 1u);
  console.settings.fast_mode = true;
  console.link.SetTiming(LinkTiming::Fast());
  DeviceRecord& device = console.devices[0];
  ASSERT_EQ(console.link.Control("unplug 1"), "ok");
  TransferSequence& sequence = console.flows.sequence();
  for (int check = 0; check < 3; ++check) {
    SCOPED_TRACE(check);
    if (check == 0) StartPresetNameCheck(console.flows, device, 4);
    if (check == 1) StartPresetStatusCheck(console.flows, device);
    if (check == 2) {
      ASSERT_TRUE(StartPresetStore(console.flows, device, 4));
    }
    ASSERT_TRUE(console.RunUntil([&] { return sequence.done(); }, 60000));
    EXPECT_FALSE(sequence.fell_back());
    EXPECT_EQ(console.link.timing(), LinkTiming::Fast());
  }
}

}  // namespace
}  // namespace velmora::protocol
