#pragma once
// What the File and Option menu commands share: the device they act on (with
// "No device" / "Select a device" when there is none), the device's tip label
// in the tree and the "Synchronize" wait dialog over a running operation. The
// boxes and file dialogs they ask through (console/services/prompts.h) come
// with it.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/texts.h"
#include "platform/ui/dialog_service.h"
#include "console/services/prompts.h"

namespace velmora {
class DeviceRecord;
}  // namespace velmora

namespace velmora::console {

class PageContext;

// The selected device of a non-empty list; otherwise nullptr after telling
// the user why, with the caption "Tips" (an offline device is not on the line).
DeviceRecord* DeviceForCommand(PageContext& context);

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
