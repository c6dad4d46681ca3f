// The main window on a real X server (run_on_xvfb.sh, one 1920 x 1200 screen):
// what the offscreen platform cannot show. Menus are popups that hold the mouse
// and close on a press outside and on Escape; the window fits the screen at the
// scale the run was started with (QT_SCALE_FACTOR); dialogs open on top of it and
// take the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QMessageBox>

#include <cctype>
#include <fstream>
#include <functional>
#include <string>

#include "console/dialogs/debug_dialog.h"
#include "console/window/main_window.h"
#include "console/window/menu_bar.h"
#include "model/program_settings.h"
#include "platform/ui/menu.h"
#include "ui_fixture.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::RunUntil;

class Desktop : public velmora::testing::WindowFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb")
      GTEST_SKIP() << "needs an X server: run through tests/support/run_on_xvfb.sh";
  }

  // The window as the program opens it: the layout's size, centred, shown, focused.
  void OpenAsTheProgramDoes() {
    velmora::testing::UseProjectSkin();
    ASSERT_FALSE(HasFatalFailure());
    window_ = std::make_unique<MainWindow>(OptionsFor({velmora::testing::kNoSuchPort}), velmora::testing::EngineOn(nullptr));
    ASSERT_NE(window_->Create(nullptr, "Velmora", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE), nullptr)
        << window_->GetLayoutError();
    window_->CenterWindow();
    window_->ShowWindow(true, true);
    ASSERT_TRUE(RunUntil([&] { return window_->IsInitialized() && Host()->isActiveWindow(); }));
  }

  QWidget* Host() const { return window_->GetHWND(); }
  // The centre of a control of the main window, in global coordinates.
  QPoint CentreOf(const std::string& name) {
    CControlUI* control = Find(name);
    EXPECT_NE(control, nullptr) << name;
    if (!control) return {};
    const UiRect& r = control->GetPos();
    return Host()->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // A press where the pointer is on screen goes, while a popup is open, to the
  // popup (it holds the mouse); the release to what is under the pointer then.
  void ClickAt(QPoint global) {
    // A popup closed by the press may be deleted with it: held by a guarded pointer.
    QPointer<QWidget> press_target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : Host();
    QTest::mousePress(press_target->windowHandle(), Qt::LeftButton, {},
                      press_target->windowHandle()->mapFromGlobal(global));
    QApplication::processEvents();
    QWidget* under = QApplication::widgetAt(global);
    QWidget* release_target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                              : under                           ? under->window()
                              : press_target                    ? press_target.data()
                                                                : Host();
    if (release_target->windowHandle())
      QTest::mouseRelease(release_target->windowHandle(), Qt::LeftButton, {},
                          release_target->windowHandle()->mapFromGlobal(global));
    QApplication::processEvents();
  }
  bool MenuOpen(const std::string& button) {
    CMenuWnd* menu = window_->menus().MenuOf(button);
    return menu && !menu->IsClosed() && menu->GetHWND()->isVisible();
  }
  void OpenFileMenu() {
    ClickAt(CentreOf("button_file"));
    ASSERT_TRUE(RunUntil([&] { return MenuOpen("button_file") && QApplication::activePopupWidget(); }));
  }
};

// The ways out of an open File menu. Whether the press then reaches what lies
// under it is the platform's choice (X11 keeps it; Windows hands it on), except on
// the File button, which must not open the menu again.
struct WayOut {
  const char* name;
  std::function<void(Desktop&)> act;
};

class MenuWaysOut : public Desktop, public ::testing::WithParamInterface<WayOut> {
 public:
  using Desktop::ClickAt;
  using Desktop::CentreOf;
  using Desktop::Host;
};

TEST_P(MenuWaysOut, CloseTheMenu) {
  OpenAsTheProgramDoes();
  ASSERT_FALSE(HasFatalFailure());
  OpenFileMenu();
  ASSERT_FALSE(HasFatalFailure());
  GetParam().act(*this);
  EXPECT_TRUE(RunUntil([&] { return !MenuOpen("button_file"); }, 3000))
      << "the File menu is still open after " << GetParam().name;
  // Settled: nothing opens the File menu again, and the window takes the mouse.
  RunUntil([] { return false; }, 200);
  EXPECT_FALSE(MenuOpen("button_file")) << GetParam().name;
  if (!MenuOpen("button_option")) EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    FileMenu, MenuWaysOut,
    ::testing::Values(
        WayOut{"a press on the window's empty body",
               [](Desktop& d) {
                 auto& t = static_cast<MenuWaysOut&>(d);
                 t.ClickAt(t.Host()->mapToGlobal(QPoint(t.Host()->width() / 2, t.Host()->height() - 20)));
               }},
        WayOut{"a second press on the File button",
               [](Desktop& d) {
                 auto& t = static_cast<MenuWaysOut&>(d);
                 t.ClickAt(t.CentreOf("button_file"));
               }},
        WayOut{"a press on the desktop beside the window",
               [](Desktop& d) {
                 auto& t = static_cast<MenuWaysOut&>(d);
                 const QRect frame = t.Host()->frameGeometry();
                 const QRect screen = t.Host()->screen()->geometry();
                 t.ClickAt(frame.left() > screen.left() + 4 ? QPoint(screen.left() + 2, screen.top() + 2)
                                                             : QPoint(screen.right() - 2, screen.bottom() - 2));
               }},
        WayOut{"Escape",
               [](Desktop&) {
                 QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
               }},
        WayOut{"a press on the Option button",
               [](Desktop& d) {
                 auto& t = static_cast<MenuWaysOut&>(d);
                 t.ClickAt(t.CentreOf("button_option"));
               }}),
    [](const ::testing::TestParamInfo<WayOut>& info) {
      std::string name;
      for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// Run once at QT_SCALE_FACTOR 1 and once at 2 (ctest), on the same 1920 x 1200 screen.
TEST_F(Desktop, TheWindowFitsTheAvailableScreenWithItsTitleBarAndButtonsOnIt) {
  OpenAsTheProgramDoes();
  ASSERT_FALSE(HasFatalFailure());
  const QRect area = Host()->screen()->availableGeometry();
  const QRect frame = Host()->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << "window " << frame.x() << "," << frame.y() << " " << frame.width() << " x "
                                    << frame.height() << " on a screen of " << area.width() << " x "
                                    << area.height() << " at scale " << qgetenv("QT_SCALE_FACTOR").constData();
  EXPECT_LE(Host()->minimumWidth(), area.width());
  EXPECT_LE(Host()->minimumHeight(), area.height());
  for (const char* name : {"button_close", "button_file", "button_option", "button_scan", "button_set"}) {
    CControlUI* control = Find(name);
    ASSERT_NE(control, nullptr) << name;
    const UiRect& r = control->GetPos();
    const QRect on_screen(Host()->mapToGlobal(QPoint(r.left, r.top)), QSize(r.right - r.left, r.bottom - r.top));
    EXPECT_TRUE(area.contains(on_screen)) << name << " is off the screen";
  }
}

// Where the window was left, as Setting.ini keeps it, and whether it comes
// back exactly there (it fits) or only somewhere on the screen.
struct LeftCase {
  const char* what;
  const char* window;  // the [Window] lines
  bool exactly;        // at scale 1
};

class WindowLeft : public Desktop, public ::testing::WithParamInterface<LeftCase> {};

// Run at QT_SCALE_FACTOR 1 and 2: wherever it was left, the window comes back
// with its title bar and buttons on the screen.
TEST_P(WindowLeft, ComesBackOnTheScreen) {
  const LeftCase& c = GetParam();
  std::ofstream(SettingsFilePath(settings_folder_.path()), std::ios::binary) << "[Window]\n" << c.window;
  OpenAsTheProgramDoes();
  ASSERT_FALSE(HasFatalFailure());
  const QRect area = Host()->screen()->availableGeometry();
  const QRect frame = Host()->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << "window " << frame.x() << "," << frame.y() << " " << frame.width() << " x "
                                    << frame.height() << " on a screen of " << area.width() << " x "
                                    << area.height() << " at scale " << qgetenv("QT_SCALE_FACTOR").constData();
  for (const char* name : {"button_close", "button_file", "button_option", "button_scan"}) {
    CControlUI* control = Find(name);
    ASSERT_NE(control, nullptr) << name;
    const UiRect& r = control->GetPos();
    const QRect on_screen(Host()->mapToGlobal(QPoint(r.left, r.top)), QSize(r.right - r.left, r.bottom - r.top));
    EXPECT_TRUE(area.contains(on_screen)) << name << " is off the screen";
  }
  if (c.exactly && area.width() >= 1920) EXPECT_EQ(window_->NormalGeometry(), QRect(300, 200, 1200, 760));
}

INSTANTIATE_TEST_SUITE_P(
    Setting, WindowLeft,
    ::testing::Values(LeftCase{"where it fits", "X=300\nY=200\nWidth=1200\nHeight=760\n", true},
                      LeftCase{"on a screen since unplugged", "X=2500\nY=1400\nWidth=1200\nHeight=760\n", false},
                      LeftCase{"above and left of the screen", "X=-322\nY=-202\nWidth=1280\nHeight=800\n", false},
                      LeftCase{"saved larger than the screen", "X=0\nY=0\nWidth=2560\nHeight=1600\n", false},
                      LeftCase{"maximised", "X=300\nY=200\nWidth=1200\nHeight=760\nMaximized=1\n", false}),
    [](const ::testing::TestParamInfo<LeftCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// What one dialog is opened by, from the main window.
struct DialogCase {
  const char* class_name;
  const char* button;
};

class Dialogs : public Desktop, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(Dialogs, OpenOnTopOfTheWindowAndTakeTheKeyboard) {
  OpenAsTheProgramDoes();
  ASSERT_FALSE(HasFatalFailure());
  const DialogCase& c = GetParam();
  bool seen = false, active = false, focused = false, above = false;
  // The dialog runs its own loop: it is looked at from inside, then closed as
  // the window manager would.
  QTimer probe;
  probe.setInterval(20);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == c.class_name && w->isVisible()) dialog = w;
    if (!dialog) return;
    seen = true;
    active = QApplication::activeWindow() == dialog;
    focused = QGuiApplication::focusWindow() == dialog->windowHandle();
    above = dialog->windowHandle()->transientParent() == Host()->windowHandle() ||
            (dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    if (active && focused) {
      probe.stop();
      dialog->close();
    }
  });
  probe.start();
  QTimer give_up;
  give_up.setSingleShot(true);
  QObject::connect(&give_up, &QTimer::timeout, [&] {
    probe.stop();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == c.class_name && w->isVisible()) w->close();
  });
  give_up.start(5000);
  ClickAt(CentreOf(c.button));
  RunUntil([&] { return !probe.isActive(); }, 6000);
  EXPECT_TRUE(seen) << c.class_name << " did not open";
  EXPECT_TRUE(above) << c.class_name << " is not kept above the window";
  EXPECT_TRUE(active) << c.class_name << " is not the active window";
  EXPECT_TRUE(focused) << c.class_name << " does not get the keys";
}

INSTANTIATE_TEST_SUITE_P(FromTheWindow, Dialogs, ::testing::Values(DialogCase{"SettingDialog", "button_set"}),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                           return std::string(info.param.class_name);
                         });

// On a desktop with a window manager (run_on_xvfb.sh --window-manager): the
// serial monitor is kept on top of other windows, and a question asked while
// it is open must still come up above it, active and with the keyboard;
// otherwise the question is hidden and its modal loop refuses every click,
// as if the console had frozen.
class WithAWindowManager : public Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    if (IsSkipped()) return;
    if (qgetenv("VELMORA_WINDOW_MANAGER").isEmpty())
      GTEST_SKIP() << "needs a window manager: run through run_on_xvfb.sh --window-manager";
  }
  void TearDown() override {
    CPaintManagerUI::SetDialogService(&dialogs_);
    Desktop::TearDown();
  }
  QtDialogService qt_dialogs_;
};

TEST_F(WithAWindowManager, TheScanQuestionComesUpAboveTheMonitorAndIsAnsweredByTheKeyboard) {
  OpenAsTheProgramDoes();
  ASSERT_FALSE(HasFatalFailure());
  // The window's own start-up box (no port here) is the script's; the question is Qt's, as in the program.
  ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }));
  CPaintManagerUI::SetDialogService(&qt_dialogs_);

  ClickAt(CentreOf("button_debug"));
  DebugDialog* monitor = window_->debug_dialog();
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(RunUntil([&] { return monitor->GetHWND() && monitor->GetHWND()->isVisible() &&
                                    QApplication::topLevelAt(monitor->GetHWND()->geometry().center()) ==
                                        monitor->GetHWND(); }))
      << "the monitor did not open on top";

  // Looked at from inside the question's loop, then answered by a key to the
  // window that has the keyboard: Escape, so the scan does not start.
  bool seen = false, active = false, focused = false, uppermost = false, answered = false;
  std::string where;
  QTimer probe;
  probe.setInterval(20);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    seen = true;
    active = QApplication::activeWindow() == box;
    focused = QGuiApplication::focusWindow() == box->windowHandle();
    // The X server's stacking: what is under the box's centre (the monitor covers it too).
    QWidget* top = QApplication::topLevelAt(box->geometry().center());
    uppermost = top == box && monitor->GetHWND()->geometry().contains(box->geometry().center());
    const QRect b = box->geometry(), m = monitor->GetHWND()->geometry();
    where = "box " + std::to_string(b.x()) + "," + std::to_string(b.y()) + " " + std::to_string(b.width()) + "x" +
            std::to_string(b.height()) + ", monitor " + std::to_string(m.x()) + "," + std::to_string(m.y()) + " " +
            std::to_string(m.width()) + "x" + std::to_string(m.height()) + ", on top there: " +
            (top ? top->objectName().toStdString() + "/" + top->metaObject()->className() : "nothing") +
            " flags " + std::to_string(int(box->windowFlags())) + " monitor flags " + std::to_string(int(monitor->GetHWND()->windowFlags()));
    if (!(active && focused && uppermost)) return;
    probe.stop();
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    answered = true;
  });
  probe.start();
  QTimer give_up;
  give_up.setSingleShot(true);
  QObject::connect(&give_up, &QTimer::timeout, [&] {
    probe.stop();
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  give_up.start(5000);
  const std::uint8_t scan_state = window_->scan_finished();
  QPointer<QWidget> had_keys = QApplication::activeWindow();
  // Pressed and released on the window itself: the monitor may cover the button.
  QTest::mouseClick(Host()->windowHandle(), Qt::LeftButton, {}, Host()->windowHandle()->mapFromGlobal(CentreOf("button_scan")));
  RunUntil([&] { return !probe.isActive() && QApplication::activeModalWidget() == nullptr; }, 6000);
  give_up.stop();
  EXPECT_TRUE(seen) << "the scan's question did not open";
  EXPECT_TRUE(uppermost) << "the question is hidden behind the monitor: " << where;
  EXPECT_TRUE(active) << "the question is not the active window";
  EXPECT_TRUE(focused) << "the question does not get the keys";
  EXPECT_TRUE(answered);
  // Answered: no scan, the monitor still open, and the keyboard back where it was.
  EXPECT_EQ(window_->scan_finished(), scan_state);
  EXPECT_TRUE(monitor->GetHWND()->isVisible());
  EXPECT_TRUE(RunUntil([&] { return QApplication::activeWindow() == had_keys; }, 3000))
      << "the keyboard is not back with " << (had_keys ? had_keys->objectName().toStdString() : "nothing");
}

}  // namespace
}  // namespace velmora::console
