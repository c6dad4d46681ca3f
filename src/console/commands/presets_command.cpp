#include "console/commands/presets_command.h"

#include "platform/ui/modal_dialog.h"
#include "platform/ui/window.h"
#include "protocol/flows.h"
#include "protocol/preset_commands.h"
#include "console/window/control_names.h"
#include "console/commands/device_command_support.h"
#include "console/window/notify_table.h"
#include "console/window/page_context.h"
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
  RunModal(dialog, ctx_.Window().GetHWND(), SceneDialog::kCaption);
}

bool PresetsCommand::OnMessage(UINT msg, WPARAM wparam, LPARAM address) {
  using namespace preset_message;
  if (msg < kRecallStarts || msg > kNameChanged) return false;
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
      break;
    case kStoreStarts:
      if (!device) return true;
      SetTipLabel(ctx_, static_cast<std::uint32_t>(address), protocol::PresetStoreTip(language));
      protocol::StartPresetStore(flows_, *device, slot);
      break;
    case kStoreFinished:
      SetTipLabel(ctx_, static_cast<std::uint32_t>(address), "");
      protocol::FinishPresetStore(flows_);
      break;
    case kNameChanged:
      if (device) protocol::SendPresetName(flows_, *device, slot);
      break;
  }
  return true;
}

}  // namespace velmora::console
