#pragma once
// Popup menus built from menu layouts:
//
//   <Menu width="220">
//     <MenuElement name="menu_item_file_save_to_pc" text="Save to PC"/>
//     <MenuSeparator/>
//   </Menu>
//
// Clicking an element closes the menu and sends "itemclick" (sender: the
// element) to the notifiers of the owner's paint manager. A press elsewhere
// closes it and goes on to what lies under it, except on the button that opened
// the menu (SetOpener), which would open it again; Escape closes it too. The
// menu never deletes itself: whoever creates it owns it, and may delete it at
// any time once IsDispatching() is false (the window closes with the object).

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/ui/list_controls.h"
#include "platform/ui/window.h"

namespace velmora::ui {

class CMenuWnd : public WindowImplBase {
 public:
  // Where `point` sits on the menu: a combination of one horizontal and one
  // vertical edge. Left | Top puts the menu's top-left corner on the point.
  enum Alignment : unsigned {
    kAlignLeft = 1u << 1,
    kAlignTop = 1u << 2,
    kAlignRight = 1u << 3,
    kAlignBottom = 1u << 4,
  };

  CMenuWnd() = default;
  ~CMenuWnd() override;

  // Builds the menu from `layout` and shows it at `point` (global screen
  // coordinates) on top of the window of `owner_manager`, whose notifiers get
  // the choice. `owner_element` is the element a submenu hangs from (nullptr for
  // a menu of its own). `check_states` marks elements by name as checked or not.
  // A layout that cannot be read gives an empty menu; nothing is reported.
  void Init(CControlUI* owner_element, const std::string& layout, QPoint point, CPaintManagerUI* owner_manager,
            const std::map<std::string, bool>* check_states = nullptr, unsigned alignment = kAlignLeft | kAlignTop);
  // Runs on the built menu in Init before it is measured and shown: elements
  // the owner fills or hides as the menu opens (a list of recent files).
  void SetPrepare(std::function<void(CPaintManagerUI&)> prepare) { prepare_ = std::move(prepare); }

  // The button that opened the menu, in global coordinates: a press on it closes
  // the menu and does not open it again.
  void SetOpener(QRect global_area) { opener_ = global_area; }
  QRect PopupOpener() const override { return opener_; }

  // True while a choice is being handled by the owner (a handler may run a
  // modal loop): the menu must not be deleted then.
  bool IsDispatching() const { return dispatching_ > 0; }
  // The on-screen menu is gone (closed by a choice, a click elsewhere or Close).
  bool IsClosed() const { return !IsWindow(GetHWND()); }
  // Where the menu's top-left corner went, after the alignment.
  QPoint TopLeft() const { return top_left_; }

  std::string GetWindowClassName() const override { return "MenuWnd"; }
  std::string GetSkinFile() const override { return layout_; }
  void Notify(TNotifyUI& msg) override;
  LRESULT OnCreate(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) override;

 private:
  void ApplyCheckStates(const std::map<std::string, bool>& states);
  QSize MeasureMenu();

  CPaintManagerUI* owner_manager_ = nullptr;
  QPointer<QWidget> owner_host_;
  CControlUI* owner_element_ = nullptr;
  std::string layout_;
  QPoint top_left_;
  QRect opener_;
  int dispatching_ = 0;
  std::function<void(CPaintManagerUI&)> prepare_;
};

class CMenuElementUI : public CListLabelElementUI {
 public:
  std::string GetClass() const override { return "MenuElementUI"; }
  bool Activate() override;
  // A checked element shows a check mark before its text.
  void SetChecked(bool checked);
  bool IsChecked() const { return checked_; }

 private:
  bool checked_ = false;
};

}  // namespace velmora::ui
