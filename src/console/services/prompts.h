#pragma once
// The questions and notes a command or a dialog puts to the user over the main
// window: a tip, a confirmation before what cannot be undone, and a file chosen
// through the platform's file dialog.
//
// User-interface thread only.

#include <optional>
#include <string>

#include "model/texts.h"
#include "platform/ui/dialog_service.h"

namespace velmora::console {

class PageContext;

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

}  // namespace velmora::console
