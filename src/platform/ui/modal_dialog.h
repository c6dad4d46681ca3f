#pragma once
// The one way the console shows a dialog modally: built hidden over its parent,
// centred on it, then its modal loop. How the loop holds the other windows back
// (CWindowWnd::Modality) is the dialog's own choice, set before the call.
//
// User-interface thread only.

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/window.h"

namespace velmora::ui {

// Builds `dialog` with `title` over `parent`, centres it, calls `shown` and runs
// the modal loop. `shown` is where the caller starts what the dialog watches:
// nothing must start before there is a dialog to watch it. Returns the dialog's
// result (-1 when the program is quitting), or nothing when the window could not
// be built; then `shown` is not called and the reason is logged.
std::optional<int> RunModal(WindowImplBase& dialog, HWND parent, const std::string& title,
                            const std::function<void()>& shown = {});

}  // namespace velmora::ui
