// The preset commands proven or said unproven, tick by tick on the emulator's
// device: a recall checked against the status reply's current preset, a rename
// read back, a store checked as far as the wire shows (the device answers;
// the slot's contents are not checked). A device that ignores the command, or
// that is silent, never reads as done.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "emulated_devices.h"
#include "flow_rig.h"
#include "protocol/catalogue.h"
#include "protocol/preset_commands.h"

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
      ASSERT_TRUE(StartPresetStore(*rig.flows, record, slot));
      StartPresetStatusCheck(*rig.flows, record);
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

}  // namespace
}  // namespace velmora::protocol
