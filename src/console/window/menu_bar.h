#pragma once
// The File and Option menus: the two buttons pop up their menu (one menu window
// per button, owned here, the language's layout), and the items this class
// handles: read the current device again, restore its factory set-up, switch
// the language. The other items are bound by the commands they start.
//
// User-interface thread only.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/program_settings.h"

namespace velmora::protocol {
class Flows;
}
namespace velmora::ui {
class CMenuWnd;
class CPaintManagerUI;
}

namespace velmora {
class DeviceRecord;
}  // namespace velmora

namespace velmora::console {

class DeviceTree;
class NotifyTable;
class PageContext;
class PageRefreshTable;

class MenuBar {
 public:
  // `settings` and `settings_folder` are the window's: the language switch
  // changes the one and writes Setting.ini into the other.
  MenuBar(PageContext& context, PageRefreshTable& refresh, DeviceTree& tree, protocol::Flows& flows,
          ProgramSettings& settings, const std::filesystem::path& settings_folder);
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  void Bind(NotifyTable& table);

  // Opens the menu of `button` (button_file or button_option) under it; a menu
  // of that button still open from before goes first.
  void PopUpMenu(const std::string& button);
  // The button's menu window, or nullptr; it may have closed itself already.
  ui::CMenuWnd* MenuOf(const std::string& button) const;
  // Runs on the button's menu each time it opens, before it is shown.
  void SetMenuPreparer(const std::string& button, std::function<void(ui::CPaintManagerUI&)> prepare) {
    preparers_[button] = std::move(prepare);
  }

  // menu_item_file_load_from_device
  void OnReadAgain();
  // menu_item_option_reset: recalls the factory set-up (preset 0) and reads the
  // device once it has settled.
  void OnFactoryReset();
  // menu_item_option_language: the other language, stored in Setting.ini, on
  // every text of the window.
  void OnLanguageSwitch();

 private:
  void Retire(std::unique_ptr<ui::CMenuWnd> menu);

  PageContext& ctx_;
  PageRefreshTable& refresh_;
  DeviceTree& tree_;
  protocol::Flows& flows_;
  ProgramSettings& settings_;
  const std::filesystem::path& settings_folder_;
  std::map<std::string, std::unique_ptr<ui::CMenuWnd>> menus_;  // one slot per button
  std::map<std::string, std::function<void(ui::CPaintManagerUI&)>> preparers_;
  // Menus replaced while one of their items was still being handled (a handler
  // may run a modal loop in which the button is clicked again); deleted later.
  std::vector<std::unique_ptr<ui::CMenuWnd>> retired_;
};

}  // namespace velmora::console
