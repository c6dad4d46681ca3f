#pragma once
// What the File and Option menu commands share: the device they act on (with
// "No device" / "Select a device" when there is none), the system's file
// dialogs, the device's tip label in the tree and the "Synchronize" wait
// dialog over a running operation.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/texts.h"
#include "platform/ui/dialog_service.h"

namespace velmora {
class DeviceRecord;
}  // namespace velmora

namespace velmora::console {

class PageContext;

// The selected device of a non-empty list; otherwise nullptr after telling
// the user why, with the caption "Tips" (an offline device is not on the line).
DeviceRecord* DeviceForCommand(PageContext& context);

// A message box captioned texts::kTips.
void ShowTip(PageContext& context, const std::string& text, unsigned icon);

// Asks before what cannot be undone (`question` names the device and what goes),
// captioned texts::kComfirm, OK and Cancel; true for OK alone.
bool AskToGoOn(PageContext& context, const std::string& question);

// The request for an image to send to the device (*.bin, or any file).
ui::FileDialogRequest ImageFileRequest(PageContext& context, const TextPair& title);

// The chosen path through the platform's file dialog; nothing when the user
// cancelled or chose an empty name.
std::optional<std::string> AskForFile(PageContext& context, const ui::FileDialogRequest& request);

// The device's status label in the tree ("label_tips_<address - 1>").
void SetTipLabel(PageContext& context, std::uint32_t address, const std::string& text);
// Clears the label if it still shows `shown`: what came after (a verification's
// verdict) stays.
void ClearTipLabel(PageContext& context, std::uint32_t address, const std::string& shown);

// Opens the "Synchronize" wait dialog with `text`, then calls `start` and
// keeps the dialog up until `done`. False when the dialog could not be shown
// (nothing is started then) or the program is quitting.
bool RunBehindWaitDialog(PageContext& context, const std::string& text, const std::function<void()>& start,
                         std::function<bool()> done);

}  // namespace velmora::console
