#pragma once
// Compare from the Option menu: two parameter sets side by side, each a device
// on the line, an offline device or a parameter file (the dialog and the
// session it works on are in dialogs/compare_dialog.h and compare_session.h).
//
// User-interface thread only.

namespace velmora::console {

class NotifyTable;
class PageContext;

// The menu item; the dialog over a CompareSession.
class CompareCommand {
 public:
  explicit CompareCommand(PageContext& context) : ctx_(context) {}
  void Bind(NotifyTable& table);
  void OnCompareMenu();

 private:
  PageContext& ctx_;
};

}  // namespace velmora::console
