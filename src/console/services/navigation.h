#pragma once
// The work area's navigation: the home view or the detail view with any subset
// of its eleven pages open; the twelve navigation buttons (a click opens the
// page if it is closed and brings it into view, a double click opens or closes
// it; on the home button a click goes home, a double click switches between the
// home view and every page), the pages' close buttons, the home view's shortcuts
// into a page, and what each device remembers of all this.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"
#include "console/services/device_state.h"

namespace velmora::console {

class NotifyTable;
class PageContext;
class PageRefreshTable;

class Navigation {
 public:
  // NavButtonTable row: the closed look (normal, hot, pushed), the open look, the
  // page ("" for the home button, whose looks are the other way round).
  struct NavRow {
    std::array<std::string, 3> closed;
    std::array<std::string, 3> open;
    std::string page;
  };
  // Navigation button name -> row.
  static const std::map<std::string, NavRow>& NavButtonTable();
  // Home shortcut name -> (navigation button, refresh argument).
  static const std::map<std::string, std::pair<std::string, int>>& ShortcutTable();

  Navigation(PageContext& context, const PageRefreshTable& refresh);
  void Bind(NotifyTable& table);

  void ShowHomeView();
  void SaveViewState(DeviceKey device);
  void RestoreViewState(DeviceKey device);

  // Handlers.
  void OnNavigationClick(ui::TNotifyUI& msg);
  void OnNavigationDbClick(ui::TNotifyUI& msg);
  void OnCloseButton(ui::TNotifyUI& msg);
  void OnHomeShortcut(ui::TNotifyUI& msg);

  // The detail view for one page (a script's or a test's shortcut, and the
  // shortcut handler's first half): the page open, the home button's open look.
  void OpenPage(const std::string& button);

  // The pages open, in the table's order (empty: the home view), and the
  // view with exactly those open: what the console remembers between runs.
  // Names of no page are passed over; none left is the home view.
  std::vector<std::string> OpenPages();
  void ShowPages(const std::vector<std::string>& pages);

 private:
  void SetLook(const std::string& button, bool open);
  void ShowPage(const std::string& page, bool shown);
  bool IsPageShown(const std::string& page);
  bool AnyPageShown();
  void ShowDetail(bool detail);  // the home view exactly when not
  void ReturnHome();             // the last page closed
  // The detail view with every page open, or the home view with none.
  void SwitchViews(bool detail);
  // Scrolls the detail view so that the page is whole in it, if it can.
  void ScrollIntoView(const std::string& page);

  PageContext& ctx_;
  const PageRefreshTable& refresh_;
  // The button whose last click opened its page (or went home), and the button
  // last double-clicked: see OnNavigationClick.
  std::string clicked_into_;
  std::string after_double_click_;
};

}  // namespace velmora::console
