#include "protocol/preset_commands.h"

#include <memory>

#include "model/preset_names.h"
#include "model/texts.h"
#include "protocol/catalogue_preset.h"
#include "protocol/meter_poll.h"
#include "protocol/read_all_job.h"
#include "protocol/read_steps.h"
#include "protocol/timer_request_id.h"

namespace velmora::protocol {

namespace {
bool ValidSlot(int slot) { return slot >= 0 && slot < static_cast<int>(kPresetSlots); }
std::uint8_t Address(const DeviceRecord& device) { return static_cast<std::uint8_t>(device.address & 0xFF); }
}  // namespace

int PresetRecallPreDelayMs(int slot) {
  return slot == 0 ? kFactoryResetPreDelayMs : kPresetRecallPreDelayMs;
}

bool StartPresetRecall(Flows& flows, const DeviceRecord& device, int slot) {
  const auto frame = RecallPreset(Address(device), slot);
  if (!frame) return false;
  flows.context().timers.KillTimer(timer_code::kMeterPoll);
  flows.context().link.Enqueue(*frame);
  flows.sequence().Start(PresetRecallPreDelayMs(slot), SequenceKind::kReadAll, device);
  return true;
}

void FinishPresetRecall(DeviceRecord& device, int slot) {
  if (ValidSlot(slot)) device.current_preset = slot;
}

bool StartPresetStore(Flows& flows, const DeviceRecord& device, int slot) {
  const auto frame = StorePreset(Address(device), slot);
  if (!frame) return false;
  flows.context().timers.KillTimer(timer_code::kMeterPoll);
  flows.context().link.Enqueue(*frame);
  return true;
}

void FinishPresetStore(Flows& flows) {
  if (!flows.context().devices.empty())
    flows.context().timers.SetTimer(timer_code::kMeterPoll, MeterPoll::TickMs(flows.context().settings));
}

RenameResult RenamePreset(Flows& flows, DeviceRecord& device, int slot, std::string_view name) {
  if (!ValidSlot(slot)) return RenameResult::kBadSlot;
  const PresetNameWire wire = PresetNameToWire(name, flows.context().settings.config_code_page);
  if (wire.check == PresetNameCheck::kTooLong) return RenameResult::kNameTooLong;
  if (wire.check == PresetNameCheck::kNotInCodePage) return RenameResult::kNotInCodePage;
  device.SetPresetName(slot, wire.bytes);
  SendPresetName(flows, device, slot);
  return RenameResult::kSent;
}

bool SendPresetName(Flows& flows, const DeviceRecord& device, int slot) {
  const auto frame = WritePresetName(device, slot);
  if (!frame) return false;
  flows.context().link.Enqueue(*frame);
  return true;
}

void StartPresetNamesRead(Flows& flows, const DeviceRecord& device) {
  flows.sequence().Start(kSyncPreDelayMs, device,
                         std::make_unique<ReadAllJob>(flows.context().settings, kPresetNamesStep));
}

std::string PresetRecallTip(std::int32_t language) {
  return Text(language, texts::kLoadingEffect);
}

std::string PresetStoreTip(std::int32_t language) {
  return Text(language, texts::kSaving);
}

}  // namespace velmora::protocol
