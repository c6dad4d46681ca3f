// The main window, the monitor and the compare dialog on the screen the run was
// started with (ctest: a 1366 x 768 laptop at 100 %, a 1920 x 1200 screen at
// 200 %, which leaves 960 x 600), in both languages, with the home view, each
// page alone, every page at once, a device whose status is long and the sync
// banner shown: every control that shows is within reach (inside the window, or
// inside a layout that scrolls to it), and every text shows whole (smaller if
// need be), or shortened with "..." and the whole text in its tooltip.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "console/dialogs/compare_session.h"
#include "console/dialogs/compare_dialog.h"
#include "console/dialogs/debug_dialog.h"
#include "console/window/main_window.h"
#include "model/texts.h"
#include "platform/ui/containers.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/menu.h"
#include "ui_fixture.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::RunUntil;

std::string Describe(const UiRect& r) {
  std::ostringstream out;
  out << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
  return out.str();
}

bool Within(const UiRect& inner, const UiRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A control the user reads or works: one with a text, or one that takes input.
bool Shows(CControlUI& c) {
  if (!c.GetText().empty()) return true;
  const std::string kind = c.GetClass();
  return kind != "ControlUI" && kind != "LabelUI" && kind != "ContainerUI" && kind != "VerticalLayoutUI" &&
         kind != "HorizontalLayoutUI" && kind != "ListUI" && kind != "TreeViewUI" &&
         kind != "ListContainerElementUI" && kind != "TreeNodeUI" && kind != "ListHeaderUI" &&
         kind != "ScrollBarUI";
}

// What a window shows that is out of reach or cut, one line each. `reach` is
// where a control can be brought to: the window, narrowed by every layout
// above it along the axes it does not scroll.
void CollectFaults(CControlUI& c, UiRect reach, std::vector<std::string>& faults) {
  if (!c.IsVisible()) return;
  const UiRect& r = c.GetPos();
  if (r.empty()) return;  // not laid out: a combo's items, a collapsed filler
  const std::string name = c.GetName().empty() ? c.GetClass() + " \"" + c.GetText() + "\"" : c.GetName();
  if (Shows(c) && !Within(r, reach))
    faults.push_back(name + " at " + Describe(r) + " is cut: only " + Describe(reach) + " can be seen");
  if (!c.GetText().empty()) {
    const TextFit fit = c.TextFitting();
    if (fit == TextFit::kCut)
      faults.push_back(name + ": \"" + c.GetText() + "\" does not fit " + Describe(c.TextBox()));
    if (fit == TextFit::kElided && c.ShownToolTip().find(c.GetText()) == std::string::npos)
      faults.push_back(name + ": \"" + c.GetText() + "\" is shortened and its tooltip does not have it");
  }
  auto* container = dynamic_cast<CContainerUI*>(&c);
  if (!container || c.GetClass() == "ComboUI") return;
  const UiRect client = container->ClientRect();
  const bool scrolls_across = container->GetHorizontalScrollBar() && container->GetHorizontalScrollBar()->IsOwnVisible();
  const bool scrolls_down = container->GetVerticalScrollBar() && container->GetVerticalScrollBar()->IsOwnVisible();
  UiRect inner = reach;
  if (scrolls_across) {
    inner.left = INT_MIN / 2;
    inner.right = INT_MAX / 2;
  } else {
    inner.left = std::max(inner.left, client.left);
    inner.right = std::min(inner.right, client.right);
  }
  if (scrolls_down) {
    inner.top = INT_MIN / 2;
    inner.bottom = INT_MAX / 2;
  } else {
    inner.top = std::max(inner.top, client.top);
    inner.bottom = std::min(inner.bottom, client.bottom);
  }
  for (int i = 0; i < container->GetCount(); ++i) CollectFaults(*container->GetItemAt(i), inner, faults);
}

void ExpectAllInReach(WindowImplBase& window, const std::string& view) {
  CPaintManagerUI& pm = window.GetPaintManager();
  QWidget* host = window.GetHWND();
  pm.Resize(host->width(), host->height());
  std::vector<std::string> faults;
  CollectFaults(*pm.GetRoot(), {0, 0, host->width(), host->height()}, faults);
  for (const std::string& fault : faults) ADD_FAILURE() << view << ": " << fault;
}

class ScreenFit : public velmora::testing::WindowFixture {
 protected:
  // The window as the program opens it: the layout's size kept within the screen.
  void OpenAsTheProgramDoes() {
    velmora::testing::UseProjectSkin();
    ASSERT_FALSE(HasFatalFailure());
    window_ = std::make_unique<MainWindow>(OptionsFor({velmora::testing::kNoSuchPort}), velmora::testing::EngineOn(nullptr));
    ASSERT_NE(window_->Create(nullptr, "Velmora", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE), nullptr)
        << window_->GetLayoutError();
    window_->CenterWindow();
    window_->ShowWindow(true, true);
    ASSERT_TRUE(RunUntil([&] { return window_->IsInitialized(); }));
    const QRect area = window_->GetHWND()->screen()->availableGeometry();
    screen_ = std::to_string(area.width()) + " x " + std::to_string(area.height());
    ASSERT_LE(window_->GetHWND()->width(), area.width());
    ASSERT_LE(window_->GetHWND()->height(), area.height());
  }

  void Send(const std::string& type, const std::string& name) {
    TNotifyUI msg;
    msg.sType = type;
    CMenuElementUI element;
    element.SetName(name);
    msg.pSender = type == "itemclick" ? static_cast<CControlUI*>(&element) : Find(name);
    ASSERT_NE(msg.pSender, nullptr) << name;
    window_->Notify(msg);
  }

  void UseLanguage(std::int32_t language) {
    if (window_->settings().language != language) Send("itemclick", "menu_item_option_language");
  }

  std::string In(std::int32_t language, const std::string& view) const {
    return view + (language == 1 ? " in English" : " in Chinese") + " on " + screen_;
  }

  std::string screen_;
};

const char* const kPageButtons[] = {"button_input",      "button_noise_gate", "button_input_eq", "button_input_delay",
                                    "button_matrix_mix", "button_output_eq",  "button_output_delay",
                                    "button_comp",       "button_limit",      "button_output",   "button_energy"};

TEST_F(ScreenFit, EveryViewOfTheMainWindowIsInReachAndReadable) {
  OpenAsTheProgramDoes();
  ASSERT_FALSE(HasFatalFailure());
  // A device whose status is the longest the tree shows.
  window_->devices().emplace_back(1, std::nullopt, 8, 8, "Stage left");
  window_->tree().AddDeviceNode("Stage left", 0);
  for (std::int32_t language : {0, 1}) {
    UseLanguage(language);
    Find("label_tips_0")->SetText(Text(language, texts::kSyncUnknown));
    ExpectAllInReach(*window_, In(language, "the home view"));
    for (const char* button : kPageButtons) {
      Send("click", button);  // from the home view: this page alone
      ASSERT_TRUE(Find("window_detail")->IsVisible()) << button;
      ExpectAllInReach(*window_, In(language, std::string("the page of ") + button));
      Send("click", std::string("button_close_") + (button + std::string("button_").size()));  // the home view again
      ASSERT_TRUE(Find("window_home")->IsVisible()) << button;
    }
    Send("dblclick", "button_home");  // every page
    ExpectAllInReach(*window_, In(language, "every page"));
    Send("dblclick", "button_home");
    // The banner over the views takes room from them.
    CControlUI* banner = Find("label_sync_banner");
    banner->SetText(Fill(Text(language, texts::kSyncBannerUnknown), {"1"}));
    banner->SetVisible(true);
    ExpectAllInReach(*window_, In(language, "the home view under the banner"));
    banner->SetVisible(false);
  }
}

TEST_F(ScreenFit, TheMonitorAndTheCompareDialogAreInReachAndReadable) {
  OpenAsTheProgramDoes();
  ASSERT_FALSE(HasFatalFailure());
  window_->devices().emplace_back(1, std::nullopt, 8, 8, "Stage left");
  window_->tree().AddDeviceNode("Stage left", 0);
  for (std::int32_t language : {0, 1}) {
    UseLanguage(language);
    Send("click", "button_debug");
    DebugDialog* monitor = window_->debug_dialog();
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(RunUntil([&] { return monitor->IsInitialized() && monitor->GetHWND()->isVisible(); }));
    EXPECT_LE(monitor->GetHWND()->width(), window_->GetHWND()->screen()->availableGeometry().width());
    ExpectAllInReach(*monitor, In(language, "the monitor"));
    Send("click", "button_debug");

    CompareSession session(window_->context());
    CompareDialog compare(window_->context(), session);
    ASSERT_TRUE(compare.Create(window_->GetHWND(), "Compare", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE))
        << compare.GetLayoutError();
    compare.CenterWindow();
    compare.ShowWindow(true, true);
    ASSERT_TRUE(RunUntil([&] { return compare.IsInitialized(); }));
    ExpectAllInReach(compare, In(language, "the compare dialog"));
  }
}

}  // namespace
}  // namespace velmora::console
