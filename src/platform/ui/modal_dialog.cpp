/*
 * Creates the dialog hidden over its parent, centres it, runs the caller's start hook, then enters
 * the modal loop; a failed creation returns nothing and skips the hook.
 */
#include "platform/ui/modal_dialog.h"

#include <QtGlobal>

namespace velmora::ui {

std::optional<int> RunModal(WindowImplBase& dialog, HWND parent, const std::string& title,
                            const std::function<void()>& shown) {
  if (!dialog.Create(parent, title, UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE)) {
    qWarning("velmora: the %s dialog could not be shown: %s", title.c_str(), dialog.GetLayoutError().c_str());
    return std::nullopt;
  }
  dialog.CenterWindow();
  if (shown) shown();
  return dialog.ShowModal();
}

}  // namespace velmora::ui
