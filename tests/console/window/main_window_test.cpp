// MainWindow as the application object: its start-up and teardown order, its
// frame, and the message table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "console/window/main_window.h"
#include "console/services/language_texts.h"
#include "model/program_settings.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/containers.h"
#include "platform/ui/dialog_service.h"
#include "protocol/timer_request_id.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/text_controls.h"
#include "project_skin.h"
#include "ui_fixture.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::Open;
using ui::testing::RunUntil;

// No real port, and Setting.ini where it harms nothing: the tests never probe the
// machine's own serial ports.
MainWindow::Options QuietOptions() {
  MainWindow::Options options;
  // A path that cannot exist, so opening the port always fails and no real device is touched.
  options.ports = {"/nonexistent/velmora-test-port"};
  options.settings_folder = std::filesystem::temp_directory_path();
  return options;
}

// Stands in for the serial port the link engine owns: records when it comes and goes.
class FakePort : public Port {
 public:
  // The constructor and destructor write to the shared log, so the test can read when the engine
  // is made and destroyed.
  explicit FakePort(std::vector<std::string>& log) : log_(log) { log_.push_back("engine up"); }
  ~FakePort() override { log_.push_back("engine down"); }
  // Every Open fails with kNoSuchPort, so the engine never holds an open port.
  OpenResult Open(const std::string&, int) override { return {PortError::kNoSuchPort, 0}; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  ReadResult Read(std::span<std::uint8_t>) override { return {}; }
  std::size_t Write(std::span<const std::uint8_t>) override { return 0; }

 private:
  std::vector<std::string>& log_;
};

TEST(MainWindowLifecycle, TheLinkEngineLivesExactlyAsLongAsTheWindowObject) {
  std::vector<std::string> log;
  {
    // By the time the constructor returns, the factory has made the port once.
    MainWindow window({}, velmora::testing::EngineOn([&] { return std::make_unique<FakePort>(log); }));
    EXPECT_EQ(log, (std::vector<std::string>{"engine up"}));
    EXPECT_FALSE(window.link_engine().IsOpen());
  }
  // Leaving the inner scope destroys the window, and only then does "engine down" follow.
  EXPECT_EQ(log, (std::vector<std::string>{"engine up", "engine down"}));
}

TEST(MainWindowFrame, TheLayoutHasTheFrameTheConsoleRelieson) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;  // the start-up notice of a window without a port
  MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
  std::vector<std::string> init;
  window.SetWindowInitCallback([&] { init.push_back("windowinit"); });
  // When Open fails, the layout error is printed with the failure.
  ASSERT_TRUE(Open(window, 1280, 800)) << window.GetLayoutError();
  // The init callback fires exactly once during Open.
  EXPECT_EQ(init.size(), 1u);
  CPaintManagerUI& pm = window.GetPaintManager();
  for (const char* name :
       {"main_window", "label_window_name", "button_minimize", "button_maximize", "button_normal",
        "button_close", "button_file", "button_option", "button_debug", "button_scan", "button_set",
        "device", "checkbox_hide_device_list", "treeview_device_list", "treenode_device",
        "window_home", "window_detail", "slider_gain_input_7", "edit_gain_output_7", "button_home",
        "button_matrix_mix", "button_energy"})
    EXPECT_NE(pm.FindControl(name), nullptr) << name;
  EXPECT_EQ(pm.FindControl("label_window_name")->GetText(), "Velmora");
  EXPECT_TRUE(pm.FindControl("button_maximize")->IsVisible());
  // Before any maximise, only the maximise button is shown, not the restore one.
  EXPECT_FALSE(pm.FindControl("button_normal")->IsVisible());
  // The one port given does not exist, so the window lists none.
  EXPECT_TRUE(window.port_names().empty());  // the port given does not exist
  EXPECT_EQ(window.GetWindowClassName(), "MainWindowClass");
  EXPECT_EQ(window.GetClassStyle(), 11u);

  // The device node's look comes from style attributes of treenode_device.
  CControlUI* root_node = pm.FindControl("treenode_device");
  for (const char* style : {"labelstyle", "editstyle", "labeltipsstyle", "labelcirclestyle",
                            "checkboxstyle", "buttoncirclestyle", "buttondeletestyle", "treenodestyle"})
    EXPECT_NE(root_node->GetCustomAttribute(style), nullptr) << style;
  // ... and a node built from them has the names the device tree looks up.
  auto* node = new CTreeNodeUI;
  // ASSERT_TRUE inside a lambda returns only from the lambda. Each child takes its name from the
  // style's attributes and gains "_0", so a style that names it "edit_device_name" yields
  // "edit_device_name_0", which is looked up below.
  auto add = [&](CControlUI* child, const char* style) {
    ASSERT_TRUE(child->ApplyAttributeList(root_node->GetCustomAttribute(style))) << style;
    child->SetName(child->GetName() + "_0");
    node->Add(child);
  };
  add(new CLabelUI, "labelstyle");
  add(new CEditUI, "editstyle");
  add(new CLabelUI, "labeltipsstyle");
  // The node's own style is applied after its children are added, and then it is named with the
  // same "_0" index.
  ASSERT_TRUE(node->ApplyAttributeList(root_node->GetCustomAttribute("treenodestyle")));
  node->SetName("treenode_device_0");
  // Attaching the node to the layout's tree node is what lets the paint manager find the children
  // by name.
  dynamic_cast<CTreeNodeUI*>(root_node)->AddChildNode(node);
  EXPECT_NE(pm.FindControl("edit_device_name_0"), nullptr);
  EXPECT_NE(pm.FindControl("label_tips_0"), nullptr);
  EXPECT_EQ(dynamic_cast<CTreeNodeUI*>(root_node)->GetCountChild(), 1);
}

TEST(MainWindowMessages, EscapeEndsOnlyARunningScan) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;  // the start-up notice of a window without a port
  MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  // No scan: Escape is not handled and the timer stays.
  window.SetTimer(MainWindow::kScanStepTimer, 1000);
  // The window's own scan_finished value is untouched here, and Escape leaves the timer armed.
  window.SendMessage(WM_CHAR, VK_ESCAPE);
  EXPECT_TRUE(window.IsTimerArmed(MainWindow::kScanStepTimer));
  // A scan: Escape stops its step timer and marks it finished.
  window.scan_finished() = 0;
  // Characters other than Escape leave a running scan alone.
  window.SendMessage(WM_CHAR, 'a');
  EXPECT_EQ(window.scan_finished(), 0);
  window.SendMessage(WM_CHAR, VK_ESCAPE);
  EXPECT_EQ(window.scan_finished(), 1);
  // Escape both sets scan_finished to 1 and kills kScanStepTimer.
  EXPECT_FALSE(window.IsTimerArmed(MainWindow::kScanStepTimer));
}

TEST(MainWindowMessages, TimersAreDispatchedOnTheLowByteOfTheirIdentifier) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;  // the start-up notice of a window without a port
  MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
  std::vector<std::uint32_t> fired;
  // The handler is bound before Open, and it kills its own timer after the first firing, so the
  // timer does not keep firing after the test.
  window.BindTimerCode(133, [&](std::uint32_t id) {
    fired.push_back(id);
    window.KillTimer(id);
  });
  ASSERT_TRUE(Open(window, 1280, 800));
  // Dispatch uses the low byte: 0x03010085 & 0xFF = 0x85 = 133, the bound code.
  const std::uint32_t gain_in_3 = 0x03010085u;  // channel 3, address 1, code 133
  window.SetTimer(gain_in_3, 20);
  // Its low byte 0x86 = 134 has no handler; the timer is killed at the end so it does not outlive
  // the test.
  window.SetTimer(0x01000086u, 20);  // a code nobody bound: ignored
  ASSERT_TRUE(RunUntil([&] { return !fired.empty(); }));
  EXPECT_EQ(fired.front(), gain_in_3);
  window.KillTimer(0x01000086u);
}

TEST(MainWindowPages, WithoutDevicesEveryEditGoesToThePlaceholderWithoutAMessage) {
  velmora::testing::UseProjectSkin();
  // The scripted service records messages instead of showing them. It is installed for every paint
  // manager and removed only after the inner scope has destroyed the window.
  ScriptedDialogService dialogs;
  CPaintManagerUI::SetDialogService(&dialogs);
  {
    MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
    ASSERT_TRUE(Open(window, 1280, 800));
    // The start-up notice of a window without a port, and nothing after it.
    ASSERT_TRUE(RunUntil([&] { return dialogs.messages().size() == 1; }));
    CPaintManagerUI& pm = window.GetPaintManager();
    // With no device, the selection goes into the placeholder state at index 0.
    pm.SendNotify(pm.FindControl("list_item_input_2"), "itemclick");
    EXPECT_EQ(window.context().States().At(0).channels.input(), 2);
    pm.SendNotify(pm.FindControl("button_pink_noise_play"), "click");
    // The pink noise request for placeholder 0, input 2, is still armed as a timer with the packed
    // identifier.
    EXPECT_TRUE(window.IsTimerArmed(protocol::TimerRequestId::PinkNoise(0, 2, true).Pack()));
    // No second message: a missing device does not raise a dialog.
    EXPECT_EQ(dialogs.messages().size(), 1u);
  }
  CPaintManagerUI::SetDialogService(nullptr);
}

TEST(MainWindowPages, NavigationOpensClosesAndReturnsHome) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;  // the start-up notice of a window without a port
  MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  CPaintManagerUI& pm = window.GetPaintManager();
  // IsOwnVisible reads the control's own flag, not whether its parents are shown.
  auto shown = [&](const char* name) { return pm.FindControl(name)->IsOwnVisible(); };
  auto send = [&](const char* name, const char* type) { pm.SendNotify(pm.FindControl(name), type); };
  auto home_image = [&] { return dynamic_cast<CButtonUI*>(pm.FindControl("button_home"))->GetNormalImage(); };
  EXPECT_EQ(home_image(), "image/home_selected.png");
  // A home shortcut opens its page for that channel and selects the channel (the
  // home strips' shortcuts arrive with the channel pages; a stand-in sends it).
  CButtonUI shortcut;
  shortcut.SetName("button_limit_start_gate_5");
  TNotifyUI click;
  click.sType = "click";
  click.pSender = &shortcut;
  window.Notify(click);
  EXPECT_FALSE(shown("window_home"));
  EXPECT_TRUE(shown("window_limit"));
  EXPECT_EQ(window.context().States().At(0).channels.output(), 5);
  // Only the selected output gets the selected background; the others keep the plain one.
  EXPECT_EQ(pm.FindControl("list_output_5")->GetBkImage(), "image/channel_output_selected.png");
  EXPECT_EQ(pm.FindControl("list_output_0")->GetBkImage(), "image/channel_output.png");
  EXPECT_EQ(home_image(), "image/home.png");
  // A double click on a page button opens its page alongside the limiter.
  send("button_input", "dbclick");
  EXPECT_TRUE(shown("window_input"));
  EXPECT_EQ(dynamic_cast<CButtonUI*>(pm.FindControl("button_input"))->GetNormalImage(), "image/input_selected.png");
  send("button_close_input", "click");
  // Closing one page leaves home hidden while another page is open.
  EXPECT_FALSE(shown("window_home"));  // the limiter is still open
  send("button_close_limit", "click");
  // Closing the last open page returns home and hides the detail view.
  EXPECT_TRUE(shown("window_home"));
  EXPECT_FALSE(shown("window_detail"));
  EXPECT_EQ(home_image(), "image/home_selected.png");
  // The home button's double click opens every page, and again goes home.
  send("button_home", "dbclick");
  // From home, a double click on the home button opens every page.
  EXPECT_TRUE(shown("window_energy") && shown("window_matrix_mix") && !shown("window_home"));
  send("button_home", "dbclick");
  EXPECT_TRUE(shown("window_home") && !shown("window_energy"));
}

// What the mouse does to the page buttons, as the toolkit reports it: a double
// click arrives as click, dbclick, click.
struct NavigationCase {
  // Used as the test's name suffix by the name generator below.
  const char* name;
  std::vector<std::pair<const char*, bool>> presses;  // button, double click
  std::vector<const char*> open;                      // pages open after them; none: home
  const char* in_view;                                // a page wholly in the detail view
};

class NavigationByMouse : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationByMouse, AClickOpensAClosedPageIntoViewAndADoubleClickKeepsItsMeaning) {
  const NavigationCase& c = GetParam();
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;  // the start-up notice of a window without a port
  MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  CPaintManagerUI& pm = window.GetPaintManager();
  // A double click is replayed as click, dbclick, click, the order the toolkit reports.
  for (const auto& [button, twice] : c.presses) {
    pm.SendNotify(pm.FindControl(button), "click");
    if (!twice) continue;
    pm.SendNotify(pm.FindControl(button), "dbclick");
    pm.SendNotify(pm.FindControl(button), "click");
  }
  // Layout runs before the check, so positions match the pages now open.
  pm.LayoutIfNeeded();
  // The open list is built in this order, so each case must list its pages in the same order.
  static const char* const kPages[] = {"window_input",  "window_noise_gate",  "window_input_eq", "window_input_delay",
                                       "window_matrix_mix", "window_output_eq", "window_output_delay", "window_comp",
                                       "window_limit", "window_output", "window_energy"};
  std::vector<std::string> open;
  for (const char* page : kPages)
    if (pm.FindControl(page)->IsOwnVisible()) open.push_back(page);
  EXPECT_EQ(open, std::vector<std::string>(c.open.begin(), c.open.end())) << c.name;
  EXPECT_EQ(pm.FindControl("window_home")->IsOwnVisible(), c.open.empty()) << c.name;
  // A null in_view skips the position check.
  if (c.in_view) {
    auto* view = dynamic_cast<CContainerUI*>(pm.FindControl("window_detail"));
    const UiRect client = view->ClientRect();
    const UiRect& page = pm.FindControl(c.in_view)->GetPos();
    // Only the horizontal extent is checked: the page must lie wholly between the view's left and
    // right edges.
    EXPECT_TRUE(page.left >= client.left && page.right <= client.right)
        << c.name << ": " << c.in_view << " spans " << page.left << ".." << page.right << ", the view "
        << client.left << ".." << client.right;
  }
}

// The last case shows that clicking a page that is already open but out of view scrolls it into
// the view rather than closing it.
INSTANTIATE_TEST_SUITE_P(
    PageButtons, NavigationByMouse,
    ::testing::Values(
        NavigationCase{"click_on_a_closed_page_from_home", {{"button_input", false}}, {"window_input"}, "window_input"},
        NavigationCase{"double_click_from_home", {{"button_input", true}}, {"window_input"}, nullptr},
        NavigationCase{"click_on_an_open_page_keeps_it", {{"button_input", false}, {"button_input", false}},
                       {"window_input"}, nullptr},
        NavigationCase{"double_click_on_an_open_page_closes_it", {{"button_input", false}, {"button_input", true}},
                       {}, nullptr},
        NavigationCase{"pages_opened_one_by_one_land_in_view",
                       {{"button_input", false}, {"button_input_eq", false}, {"button_matrix_mix", false},
                        {"button_output_eq", false}, {"button_energy", false}},
                       {"window_input", "window_input_eq", "window_matrix_mix", "window_output_eq", "window_energy"},
                       "window_energy"},
        NavigationCase{"click_on_home_goes_home", {{"button_input", false}, {"button_home", false}}, {}, nullptr},
        NavigationCase{"double_click_on_home_from_detail_goes_home", {{"button_input", false}, {"button_home", true}},
                       {}, nullptr},
        NavigationCase{"double_click_on_home_opens_every_page",
                       {{"button_home", true}},
                       {"window_input", "window_noise_gate", "window_input_eq", "window_input_delay",
                        "window_matrix_mix", "window_output_eq", "window_output_delay", "window_comp", "window_limit",
                        "window_output", "window_energy"},
                       "window_input"},
        NavigationCase{"click_on_an_open_page_out_of_view_scrolls_to_it",
                       {{"button_home", true}, {"button_limit", false}},
                       {"window_input", "window_noise_gate", "window_input_eq", "window_input_delay",
                        "window_matrix_mix", "window_output_eq", "window_output_delay", "window_comp", "window_limit",
                        "window_output", "window_energy"},
                       "window_limit"}),
    [](const ::testing::TestParamInfo<NavigationCase>& info) { return std::string(info.param.name); });

TEST(MainWindowPages, PageButtonsSayWhatAClickAndADoubleClickDo) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;
  MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  // The language is switched through settings and ApplyLanguageTexts, without the menu.
  for (std::int32_t language : {kLanguageEnglish, kLanguageChinese}) {
    window.settings().language = language;
    ApplyLanguageTexts(window.context());
    for (const char* button : {"button_home", "button_input", "button_energy"}) {
      const std::string tip = window.GetPaintManager().FindControl(button)->GetToolTip();
      // The English tooltips must say "Double-click" and the Chinese ones must contain the Chinese
      // term, for the home button and for the first and last page buttons.
      EXPECT_NE(tip.find(language == kLanguageEnglish ? "Double-click" : "双击"), std::string::npos)
          << button << ": \"" << tip << "\"";
    }
  }
}

// At the layout's own size (1280 x 800) the home view needs no scrolling: the
// polarity row under MUTE is on screen for every strip.
TEST(MainWindowPages, AtTheLayoutsSizeTheHomeViewShowsEveryRowWithoutScrolling) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;
  MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  CPaintManagerUI& pm = window.GetPaintManager();
  // Layout runs first, so the positions are final before they are compared.
  pm.LayoutIfNeeded();
  auto* home = dynamic_cast<CContainerUI*>(pm.FindControl("window_home"));
  const UiRect client = home->ClientRect();
  for (const char* row : {"checkbox_polarity_input_0", "checkbox_polarity_output_7", "checkbox_polarity_output_all",
                          "checkbox_mute_output_0", "edit_gain_output_0"}) {
    const UiRect& pos = pm.FindControl(row)->GetPos();
    EXPECT_LE(pos.bottom, client.bottom) << row << " is below the home view (" << pos.bottom << " > "
                                         << client.bottom << ")";
  }
  // A vertical scroll range of 0 means the home view cannot scroll down at all.
  EXPECT_EQ(home->GetScrollRange().cy, 0);
}

TEST(MainWindowPages, MaximisingTwiceKeepsTheFirstRememberedWidth) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;  // the start-up notice of a window without a port
  MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  CControlUI* comp = window.GetPaintManager().FindControl("window_comp");
  // The width from the layout, which the maximise must remember and the restore must bring back.
  const int laid_out = comp->GetFixedWidth();
  window.Maximize();
  // Waits up to 3000 for both the maximised state and the stored lastwidth attribute.
  ASSERT_TRUE(RunUntil([&] { return window.IsMaximized() && comp->GetCustomAttribute("lastwidth"); }, 3000));
  TNotifyUI size;
  size.sType = "windowsize";
  size.pSender = window.GetPaintManager().FindControl("main_window");
  // A second windowsize while maximised must not overwrite lastwidth with the maximised width.
  window.Notify(size);  // a second maximised size
  EXPECT_EQ(std::string(comp->GetCustomAttribute("lastwidth")), std::to_string(laid_out));
  EXPECT_FALSE(window.GetPaintManager().FindControl("button_maximize")->IsOwnVisible());
  window.Restore();
  // Restoring removes the attribute and sets the fixed width back to the remembered value.
  ASSERT_TRUE(RunUntil([&] { return !window.IsMaximized() && !comp->GetCustomAttribute("lastwidth"); }, 3000));
  EXPECT_EQ(comp->GetFixedWidth(), laid_out);
}

TEST(MainWindowPages, EveryViewIsReachableAtTheSmallestWindowSize) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;  // the start-up notice of a window without a port
  MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
  // 1024 x 680 is the smallest size checked here.
  ASSERT_TRUE(Open(window, 1024, 680));
  CPaintManagerUI& pm = window.GetPaintManager();
  // What lies beyond a container's right or bottom edge must be within its scroll range.
  auto reachable = [&](const char* container, const char* child) {
    auto* view = dynamic_cast<CContainerUI*>(pm.FindControl(container));
    const UiRect client = view->ClientRect();
    const UiRect& pos = pm.FindControl(child)->GetPos();
    // A child is reachable when its far edges lie within the client edge plus the scroll range;
    // with a client right of 1000 and a cx of 300, a right edge up to 1300 passes.
    return pos.right <= client.right + view->GetScrollRange().cx &&
           pos.bottom <= client.bottom + view->GetScrollRange().cy;
  };
  EXPECT_TRUE(reachable("navigation", "button_energy"));
  EXPECT_TRUE(reachable("window_home", "layout_home_output_7"));
  EXPECT_TRUE(reachable("window_home", "layout_home_input_7"));
  // A double click on home opens every page, so window_energy is laid out inside the detail view.
  pm.SendNotify(pm.FindControl("button_home"), "dbclick");  // every page open
  pm.LayoutIfNeeded();
  EXPECT_TRUE(reachable("window_detail", "window_energy"));
  EXPECT_TRUE(reachable("layout_energy_body", "slider_energy_output_7"));  // the page scrolls down
  EXPECT_TRUE(reachable("layout_channel_lists", "list_item_output_7"));
  // A separate, optional variable; the result of the save is not checked.
  if (const char* folder = std::getenv("VELMORA_SCREENSHOTS"))
    window.GetHWND()->grab().save(QString(folder) + "/smallest_detail.png", "PNG");
}

}  // namespace
}  // namespace velmora::console
