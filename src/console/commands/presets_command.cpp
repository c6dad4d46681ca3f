#include "console/commands/presets_command.h"

#include <utility>

#include "model/device_list.h"
#include "model/texts.h"
#include "platform/ui/modal_dialog.h"
#include "platform/ui/window.h"
#include "protocol/flows.h"
#include "protocol/preset_commands.h"
#include "console/services/control_names.h"
#include "console/commands/device_command_support.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/dialogs/scene_dialog.h"

namespace velmora::console {

using namespace ui;

PresetsCommand::PresetsCommand(PageContext& context, protocol::Flows& flows) : ctx_(context), flows_(flows) {}

void PresetsCommand::Bind(NotifyTable& table) {
  table.Bind("itemclick", names::kMenuItemEffect, [this](TNotifyUI&) { OnEffectMenu(); });
}

void PresetsCommand::OnEffectMenu() {
  DeviceRecord* device = DeviceForCommand(ctx_);
  if (!device) return;
  SceneDialog dialog(*device, ctx_.Settings().language, ctx_.Settings().config_code_page,
                     [this] { return flows_.sequence().done(); }, [this] { flows_.sequence().Cancel(); });
  RunModal(dialog, ctx_.Window().GetHWND(), ctx_.Text(SceneDialog::kCaption));
}

bool PresetsCommand::OnMessage(UINT msg, WPARAM wparam, LPARAM address) {
  using namespace preset_message;
  if (msg < kRecallStarts || msg > kNameChecked) return false;
  const int slot = static_cast<int>(wparam);
  // The dialog names its device by address; a device gone meanwhile gets nothing.
  DeviceRecord* device = FindDevice(ctx_.Devices(), static_cast<std::uint32_t>(address));
  const std::int32_t language = ctx_.Settings().language;
  switch (msg) {
    case kRecallStarts:
      if (!device) return true;
      SetTipLabel(ctx_, static_cast<std::uint32_t>(address), protocol::PresetRecallTip(language));
      // Stops the meter poll, clears the done flag, read-back after the pre-delay.
      protocol::StartPresetRecall(flows_, *device, slot);
      break;
    case kRecallFinished:
      SetTipLabel(ctx_, static_cast<std::uint32_t>(address), "");
      // A read-back cancelled (and not yet ended) leaves the recall unchecked.
      if (device && flows_.sequence().done()) StartCheck(kRecallChecked, slot, device->address);
      break;
    case kStoreStarts:
      pending_.reset();
      // One sequence at a time: the store's statuses never cut into another transfer.
      if (!device || !flows_.sequence().done()) return true;
      // The store carries its own check: the statuses around it.
      if (!protocol::StartPresetStore(flows_, *device, slot)) return true;
      SetTipLabel(ctx_, static_cast<std::uint32_t>(address), protocol::PresetStoreTip(language));
      pending_ = PendingCheck{kStoreChecked, slot, device->address, {}};
      break;
    case kStoreFinished:
      SetTipLabel(ctx_, static_cast<std::uint32_t>(address), "");
      protocol::FinishPresetStore(flows_);
      break;
    case kNameChanged:
      // The check's request is queued behind the name's frame: it asks once
      // the frame has left.
      if (device && protocol::SendPresetName(flows_, *device, slot))
        StartCheck(kNameChecked, slot, device->address, device->PresetName(slot));
      break;
    case kRecallChecked:
    case kStoreChecked:
    case kNameChecked:
      SayOutcome(msg, slot, static_cast<std::uint32_t>(address));
      break;
  }
  return true;
}

void PresetsCommand::StartCheck(UINT checked, int slot, std::uint32_t address, std::string sent) {
  pending_.reset();
  const DeviceRecord* device = FindDevice(ctx_.Devices(), address);
  // One sequence at a time: a check never cuts into another transfer.
  if (!device || !flows_.sequence().done()) return;
  if (checked == preset_message::kNameChecked) protocol::StartPresetNameCheck(flows_, *device, slot);
  else protocol::StartPresetStatusCheck(flows_, *device);
  pending_ = PendingCheck{checked, slot, address, std::move(sent)};
}

void PresetsCommand::SayOutcome(UINT checked, int slot, std::uint32_t address) {
  if (!pending_ || pending_->checked != checked || pending_->slot != slot || pending_->address != address) return;
  const PendingCheck check = *std::exchange(pending_, std::nullopt);
  DeviceRecord* device = FindDevice(ctx_.Devices(), address);
  if (!device || !flows_.sequence().done()) return;
  const std::int32_t language = ctx_.Settings().language;
  const protocol::PresetOutcome outcome =
      checked == preset_message::kRecallChecked  ? protocol::PresetRecallOutcome(flows_, slot, language)
      : checked == preset_message::kStoreChecked ? protocol::PresetStoreOutcome(flows_, slot, language)
                                                 : protocol::PresetRenameOutcome(flows_, *device, slot, check.sent, language);
  // The preset the device reports running is the one the dialog marks; a
  // recall it did not take leaves the mark where the device says it is.
  if (checked == preset_message::kRecallChecked && outcome.reported_preset >= 0)
    protocol::FinishPresetRecall(*device, outcome.reported_preset);
  if (outcome.ok()) {
    // Stays until the next operation on the device puts its own tip there.
    SetTipLabel(ctx_, address, outcome.text);
    return;
  }
  ClearTipLabel(ctx_, address, "");
  ctx_.MessageBox(outcome.text, ctx_.Text(texts::kTips), MB_OK | MB_ICONWARNING);
}

}  // namespace velmora::console
