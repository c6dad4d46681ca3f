/*
 * Helpers shared by the menu commands: DeviceForCommand picks the device a command may act on or
 * tells the user why there is none, SetTipLabel and ClearTipLabel write a device's tree label
 * found by its address, and RunBehindWaitDialog wraps RunWaitDialog with the Synchronize caption.
 */
#include "console/commands/device_command_support.h"

#include "model/device_list.h"
#include "model/texts.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/window.h"
#include "console/services/control_names.h"
#include "console/services/sync_display.h"
#include "console/services/page_context.h"
#include "console/dialogs/wait_dialog.h"

namespace velmora::console {

using namespace ui;

DeviceRecord* DeviceForCommand(PageContext& context) {
  if (context.Devices().empty()) {
    ShowTip(context, context.Text(texts::kNoDevice), MB_ICONINFORMATION);
    return nullptr;
  }
  DeviceRecord* device = context.CurrentDevice();
  // With no selection the tip is shown and the null device falls through the offline check to the
  // return.
  if (!device) ShowTip(context, context.Text(texts::kSelectADevice), MB_ICONINFORMATION);
  // An offline device has address 0, which no command may go to.
  if (device && IsOffline(device->sync)) {
    ShowTip(context, Fill(context.Text(texts::kOfflineNotOnLine), {context.DeviceCaption(*device)}),
            MB_ICONINFORMATION);
    return nullptr;
  }
  return device;
}

void SetTipLabel(PageContext& context, std::uint32_t address, const std::string& text) {
  // Labels are numbered from zero, so address 1 writes "label_tips_0"; a label that cannot be
  // found is left alone.
  if (CControlUI* label = context.Find(names::Member(names::kLabelTips, static_cast<int>(address) - 1)))
    label->SetText(text);
}

void ClearTipLabel(PageContext& context, std::uint32_t address, const std::string& shown) {
  CControlUI* label = context.Find(names::Member(names::kLabelTips, static_cast<int>(address) - 1));
  // When other text has replaced `shown`, both the label and the status line stay as they are.
  if (!label || label->GetText() != shown) return;
  label->SetText("");
  // The status line goes back to the device's sync state.
  if (const DeviceRecord* device = FindDevice(context.Devices(), address)) ShowSyncState(context, *device);
}

bool RunBehindWaitDialog(PageContext& context, const std::string& text, const std::function<void()>& start,
                         std::function<bool()> done) {
  const std::optional<int> result =
      RunWaitDialog(context.Window().GetHWND(), {.title = context.Text(texts::kCaptionSynchronize), .text = text, .done = std::move(done)}, [&](WaitDialog&) { start(); });
  // Both an empty result and a negative one count as false.
  return result && *result >= 0;
}

}  // namespace velmora::console
