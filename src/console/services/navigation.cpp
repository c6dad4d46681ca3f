/*
 * Switches the main window between the home view and the detail view's pages, and keeps each
 * navigation button's images in step with what is shown. NavButtonTable maps each button to its
 * open and closed images and its page, with an empty page marking the home button; ShortcutTable
 * maps home-view shortcuts to a page button and a number passed to the page refresh. Bind connects
 * every button, close button and shortcut to the handlers here. The click and double-click
 * handlers share after_double_click_ and clicked_into_ to tell the events of one double click
 * apart, and SaveViewState and RestoreViewState keep the arrangement per device in DeviceStates.
 */
#include "console/services/navigation.h"

#include <algorithm>

#include "platform/ui/basic_controls.h"
#include "platform/ui/containers.h"
#include "platform/ui/paint_manager.h"
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/page_refresh_table.h"

namespace velmora::console {

using namespace ui;
using namespace names;

namespace {

// The page buttons in the detail view's order, with their image stems.
struct PageButton {
  const char* button;
  const char* stem;
  const char* page;
};
constexpr PageButton kPageButtons[] = {
    {kButtonInput, "input", kWindowInput},
    {kButtonNoiseGate, "noise_gate", kWindowNoiseGate},
    {kButtonInputEq, "input_eq", kWindowInputEq},
    {kButtonInputDelay, "input_delay", kWindowInputDelay},
    {kButtonMatrixMix, "matrix_mix", kWindowMatrixMix},
    {kButtonOutputEq, "output_eq", kWindowOutputEq},
    {kButtonOutputDelay, "output_delay", kWindowOutputDelay},
    {kButtonComp, "comp", kWindowComp},
    {kButtonLimit, "limit", kWindowLimit},
    {kButtonOutput, "output", kWindowOutput},
    {kButtonEnergy, "energy", kWindowEnergy},
};

// The order normal, hot, pushed is the one SetLook reads by index; "input" gives image/input.png,
// image/input_hot.png and image/input_pushed.png.
std::array<std::string, 3> Images(const std::string& stem) {
  return {"image/" + stem + ".png", "image/" + stem + "_hot.png", "image/" + stem + "_pushed.png"};
}

}  // namespace

// A std::map, so every loop over this table goes by button name, not by kPageButtons' order.
const std::map<std::string, Navigation::NavRow>& Navigation::NavButtonTable() {
  static const std::map<std::string, NavRow> table = [] {
    std::map<std::string, NavRow> rows;
    // The home button looks selected exactly while the home view is shown.
    rows[kButtonHome] = {Images("home_selected"), Images("home"), ""};
    for (const PageButton& b : kPageButtons)
      rows[b.button] = {Images(b.stem), Images(std::string(b.stem) + "_selected"), b.page};
    return rows;
  }();
  return table;
}

const std::map<std::string, std::pair<std::string, int>>& Navigation::ShortcutTable() {
  static const std::map<std::string, std::pair<std::string, int>> table = [] {
    std::map<std::string, std::pair<std::string, int>> rows;
    // channels maps member k of a family to its button and k, so member 3 of the comp family opens
    // the comp page for channel 3.
    auto channels = [&rows](const char* stem, const char* button) {
      for (int k = 0; k < kFamilySize; ++k) rows[Member(stem, k)] = {button, k};
    };
    // side maps every member of a family to the same number, the side: 0 for any input delay
    // shortcut, 1 for any output delay one.
    auto side = [&rows](const char* stem, const char* button, int s) {
      for (int k = 0; k < kFamilySize; ++k) rows[Member(stem, k)] = {button, s};
    };
    channels(kButtonComp, kButtonComp);
    channels(kButtonCompStartGate, kButtonComp);
    channels(kButtonInputEq, kButtonInputEq);
    channels(kButtonOutputEq, kButtonOutputEq);
    channels(kButtonLimit, kButtonLimit);
    channels(kButtonLimitStartGate, kButtonLimit);
    // Each target named here is a page button of kPageButtons, which OnHomeShortcut relies on when
    // it calls at.
    channels(kLinerLimit, kButtonLimit);
    channels(kButtonNoiseGate, kButtonNoiseGate);
    channels(kButtonNoiseGateStartGate, kButtonNoiseGate);
    channels(kLinerNoiseGate, kButtonNoiseGate);
    side(kButtonInputDelay, kButtonInputDelay, 0);
    side(kButtonInputDelayValue, kButtonInputDelay, 0);
    side(kButtonOutputDelay, kButtonOutputDelay, 1);
    side(kButtonOutputDelayValue, kButtonOutputDelay, 1);
    rows[kButtonMatrixMixInHome] = {kButtonMatrixMix, 0};
    return rows;
  }();
  return table;
}

Navigation::Navigation(PageContext& context, const PageRefreshTable& refresh)
    : ctx_(context), refresh_(refresh) {}

void Navigation::Bind(NotifyTable& table) {
  for (const auto& [button, row] : NavButtonTable()) {
    table.Bind("click", button, [this](TNotifyUI& msg) { OnNavigationClick(msg); });
    table.Bind("dbclick", button, [this](TNotifyUI& msg) { OnNavigationDbClick(msg); });
    // The close button's name is the prefix plus the button's name after "button_", so
    // "button_comp" gets the prefix plus "comp"; OnCloseButton reverses this, and the home button
    // has no close button.
    if (!row.page.empty())
      table.Bind("click", kCloseButtonPrefix + button.substr(std::string("button_").size()),
                 [this](TNotifyUI& msg) { OnCloseButton(msg); });
  }
  for (const auto& [shortcut, target] : ShortcutTable())
    table.Bind("click", shortcut, [this](TNotifyUI& msg) { OnHomeShortcut(msg); });
}

// --- Looks and visibility ---------------------------------------------------------

void Navigation::SetLook(const std::string& button, bool open) {
  auto row = NavButtonTable().find(button);
  auto* control = ctx_.FindAs<CButtonUI>(button);
  // An unknown button or one missing from the window is left as it is.
  if (row == NavButtonTable().end() || !control) return;
  const auto& images = open ? row->second.open : row->second.closed;
  control->SetNormalImage(images[0]);
  control->SetHotImage(images[1]);
  control->SetPushedImage(images[2]);
}

void Navigation::ShowPage(const std::string& page, bool shown) {
  if (CControlUI* control = ctx_.Find(page)) control->SetVisible(shown);
}

bool Navigation::IsPageShown(const std::string& page) {
  CControlUI* control = ctx_.Find(page);
  return control && control->IsOwnVisible();
}

bool Navigation::AnyPageShown() {
  for (const auto& [button, row] : NavButtonTable())
    if (!row.page.empty() && IsPageShown(row.page)) return true;
  return false;
}

void Navigation::ShowDetail(bool detail) {
  if (CControlUI* home = ctx_.Find(kWindowHome)) home->SetVisible(!detail);
  if (CControlUI* view = ctx_.Find(kWindowDetail)) view->SetVisible(detail);
  if (CControlUI* lists = ctx_.Find(kChannelLists)) lists->SetVisible(detail);
}

// Only hides the detail view and resets the home look; the pages keep their visibility, so
// switching back shows them as they were.
void Navigation::ReturnHome() {
  ShowDetail(false);
  SetLook(kButtonHome, false);
  refresh_.RefreshHome();
}

// Unlike ReturnHome, every page is also hidden and every look closed, and the detail view is
// scrolled back to its start.
void Navigation::ShowHomeView() {
  ShowDetail(false);
  for (const auto& [button, row] : NavButtonTable()) {
    SetLook(button, false);
    if (!row.page.empty()) ShowPage(row.page, false);
  }
  if (auto* view = ctx_.FindAs<CContainerUI>(kWindowDetail)) view->SetScrollPos({0, 0});
}

// Shows every page when going to the detail view and hides every page when leaving it, then
// refreshes the home view in either case.
void Navigation::SwitchViews(bool detail) {
  ShowDetail(detail);
  for (const auto& [name, r] : NavButtonTable()) {
    SetLook(name, detail);
    if (!r.page.empty()) ShowPage(r.page, detail);
  }
  if (auto* view = ctx_.FindAs<CContainerUI>(kWindowDetail)) view->SetScrollPos({0, 0});
  refresh_.RefreshHome();
}

// Other pages keep their visibility; the home button and unknown names do nothing.
void Navigation::OpenPage(const std::string& button) {
  auto row = NavButtonTable().find(button);
  if (row == NavButtonTable().end() || row->second.page.empty()) return;
  ShowDetail(true);
  SetLook(button, true);
  ShowPage(row->second.page, true);
  SetLook(kButtonHome, true);
}

std::vector<std::string> Navigation::OpenPages() {
  std::vector<std::string> pages;
  CControlUI* home = ctx_.Find(kWindowHome);
  // Pages hidden behind the home view do not count as open.
  if (home && home->IsOwnVisible()) return pages;
  for (const auto& [button, row] : NavButtonTable())
    if (!row.page.empty() && IsPageShown(row.page)) pages.push_back(row.page);
  return pages;
}

void Navigation::ShowPages(const std::vector<std::string>& pages) {
  const auto wanted = [&](const std::string& page) {
    return std::find(pages.begin(), pages.end(), page) != pages.end();
  };
  bool any = false;
  // Names that are not pages are ignored; a list with none of them falls back to the plain home
  // view.
  for (const auto& [button, row] : NavButtonTable()) any = any || (!row.page.empty() && wanted(row.page));
  if (!any) {
    ShowHomeView();
    return;
  }
  ShowDetail(true);
  for (const auto& [button, row] : NavButtonTable()) {
    if (row.page.empty()) continue;
    SetLook(button, wanted(row.page));
    ShowPage(row.page, wanted(row.page));
  }
  SetLook(kButtonHome, true);
  if (auto* view = ctx_.FindAs<CContainerUI>(kWindowDetail)) view->SetScrollPos({0, 0});
}

// --- Per-device arrangement ---------------------------------------------------------

void Navigation::SaveViewState(DeviceKey device) {
  // At makes the entry if the device has none yet.
  ViewState& state = ctx_.States().At(device).view;
  for (const auto& [button, row] : NavButtonTable())
    if (!row.page.empty())
      if (CControlUI* page = ctx_.Find(row.page)) state.pages[row.page] = page->IsOwnVisible();
  CControlUI* home = ctx_.Find(kWindowHome);
  if (!home) return;
  state.pages[kWindowHome] = home->IsOwnVisible();
  auto* view = ctx_.FindAs<CContainerUI>(kWindowDetail);
  // With the home view shown, or no detail view, the scroll is stored as (0, 0).
  if (home->IsOwnVisible() || !view) {
    state.scroll = std::make_pair(0, 0);
  } else {
    const SIZE scroll = view->GetScrollPos();
    state.scroll = std::make_pair(scroll.cx, scroll.cy);
  }
}

void Navigation::RestoreViewState(DeviceKey device) {
  const ViewState& state = ctx_.States().At(device).view;
  auto home = state.pages.find(kWindowHome);
  // No home entry means nothing was ever saved for this device, and the current arrangement stays.
  if (home == state.pages.end()) return;
  if (home->second) {
    ShowHomeView();
    return;
  }
  ShowDetail(true);
  for (const auto& [button, row] : NavButtonTable()) {
    if (row.page.empty()) continue;
    auto recorded = state.pages.find(row.page);
    // A page the record does not mention counts as shown.
    const bool shown = recorded == state.pages.end() || recorded->second;
    SetLook(button, shown);
    ShowPage(row.page, shown);
  }
  SetLook(kButtonHome, true);
  if (state.scroll)
    if (auto* view = ctx_.FindAs<CContainerUI>(kWindowDetail)) {
      // The pages just shown need their places before the view can scroll to them.
      if (view->GetManager()) view->GetManager()->LayoutIfNeeded();
      view->SetScrollPos({state.scroll->first, state.scroll->second});
    }
}

// --- Handlers -----------------------------------------------------------------------------

// A double click arrives as click, dbclick, click. The first click already does
// what the double click means when it opened a page or went home; the dbclick
// then does nothing more, and the click after any dbclick is its tail.
void Navigation::OnNavigationClick(TNotifyUI& msg) {
  const std::string button = msg.pSender->GetName();
  // Clearing both markers on each click ties them to the one event that follows it.
  const bool tail_of_double_click = after_double_click_ == button;
  after_double_click_.clear();
  clicked_into_.clear();
  if (tail_of_double_click) return;
  auto row = NavButtonTable().find(button);
  if (row == NavButtonTable().end()) return;
  CControlUI* home = ctx_.Find(kWindowHome);
  const bool home_shown = home && home->IsOwnVisible();
  if (row->second.page.empty()) {  // the home button: the home view
    if (home_shown) return;
    SwitchViews(false);
    clicked_into_ = button;
    return;
  }
  // A page already shown leaves clicked_into_ clear, so the dbclick after this click hides it
  // again.
  if (home_shown || !IsPageShown(row->second.page)) {
    if (home_shown) {
      OpenPage(button);
    } else {
      ShowPage(row->second.page, true);
      SetLook(button, true);
    }
    clicked_into_ = button;
  }
  // Runs even for a page that was already shown, which brings it into sight.
  ScrollIntoView(row->second.page);
}

// Scrolls only when the horizontal bar is visible and the page does not lie fully inside the
// client area.
void Navigation::ScrollIntoView(const std::string& page_name) {
  auto* view = ctx_.FindAs<CContainerUI>(kWindowDetail);
  CControlUI* page = ctx_.Find(page_name);
  if (!view || !page || !view->IsVisible() || !page->IsOwnVisible()) return;
  // A page just shown needs its place before the view can scroll to it.
  if (view->GetManager()) view->GetManager()->LayoutIfNeeded();
  CScrollBarUI* bar = view->GetHorizontalScrollBar();
  if (!bar || !bar->IsVisible()) return;
  const UiRect client = view->ClientRect();
  // With the client left at 100 and width 800, a page from 1200 to 1500 gives left 1100 and right
  // 1400; right exceeds 800, so the scroll moves 1100 less the page's left padding.
  const int left = page->GetPos().left - client.left;
  const int right = page->GetPos().right - client.left;
  if (left >= 0 && right <= client.width()) return;
  const SIZE scroll = view->GetScrollPos();
  view->SetScrollPos({scroll.cx + left - page->GetPadding().left, scroll.cy});
}

void Navigation::OnNavigationDbClick(TNotifyUI& msg) {
  const std::string button = msg.pSender->GetName();
  // Marks the next click on this button as the tail of this double click.
  after_double_click_ = button;
  const bool done_by_its_click = clicked_into_ == button;
  clicked_into_.clear();
  // For a double click on a closed page, the first click opened it and set clicked_into_, so the
  // dbclick returns here and the page stays open.
  if (done_by_its_click) return;
  auto row = NavButtonTable().find(button);
  if (row == NavButtonTable().end()) return;
  CControlUI* home = ctx_.Find(kWindowHome);
  const bool home_shown = home && home->IsOwnVisible();

  if (row->second.page.empty()) {  // the home button switches views
    // From the home view this goes to the detail view with every page shown; from the detail view
    // it goes home.
    SwitchViews(home_shown);
    return;
  }
  if (home_shown) {
    OpenPage(button);
    return;
  }
  const bool shown = !IsPageShown(row->second.page);
  ShowPage(row->second.page, shown);
  SetLook(button, shown);
  // Hiding the last shown page leaves nothing to see, so the home view comes back.
  if (!shown && !AnyPageShown()) ReturnHome();
}

void Navigation::OnCloseButton(TNotifyUI& msg) {
  const std::string& name = msg.pSender->GetName();
  // Rebuilds the page button's name from the close button's name, the reverse of the naming in
  // Bind.
  const std::string button = "button_" + name.substr(std::string(kCloseButtonPrefix).size());
  auto row = NavButtonTable().find(button);
  if (row == NavButtonTable().end() || row->second.page.empty()) return;
  SetLook(button, false);
  ShowPage(row->second.page, false);
  if (!AnyPageShown()) ReturnHome();
}

void Navigation::OnHomeShortcut(TNotifyUI& msg) {
  auto shortcut = ShortcutTable().find(msg.pSender->GetName());
  if (shortcut == ShortcutTable().end()) return;
  const auto& [button, number] = shortcut->second;
  OpenPage(button);
  // The number is the channel for a channel shortcut and the side for a delay shortcut, as
  // ShortcutTable stored it.
  refresh_.RefreshPage(NavButtonTable().at(button).page, number);
  ctx_.SelectChannel(msg);
}

}  // namespace velmora::console
