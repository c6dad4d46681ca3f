// The wait dialog's timing, its done flag, Escape, and a layout without a bar.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "console/window/main_window.h"
#include "console/dialogs/wait_dialog.h"
#include "platform/ui/basic_controls.h"
#include "project_skin.h"
#include "ui_fixture.h"
#include "virtual_ui_clock.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::Open;
using ui::testing::RecordingWindow;
using ui::testing::RunUntil;

// Counts the dialog's ticks, so that the tests check behaviour in ticks rather
// than in wall-clock time.
class CountingWaitDialog : public WaitDialog {
 public:
  using WaitDialog::WaitDialog;
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) override {
    if (msg == WM_TIMER && wparam == kTickTimer) {
      ++ticks;
      if (watched && *watched && first_tick_with_flag == 0) first_tick_with_flag = ticks;
    }
    return WaitDialog::HandleMessage(msg, wparam, lparam);
  }
  int ticks = 0;
  const std::uint8_t* watched = nullptr;  // the done flag, as the ticks see it
  int first_tick_with_flag = 0;
};

// Runs a wait dialog as the callers do; returns the result, the ticks it took and
// the time it was open.
struct ModalRun {
  int result = 0;
  int ticks = 0;
  qint64 ms = 0;
  int first_tick_with_flag = 0;  // 0: the flag was never seen set
};
ModalRun RunWaitDialog(HWND parent, int minimum_ms, const std::uint8_t* done,
                       CountingWaitDialog** seen = nullptr) {
  CountingWaitDialog dialog(minimum_ms, "Synchronize from device...", done);
  dialog.watched = done;
  if (seen) *seen = &dialog;
  EXPECT_NE(dialog.Create(parent, "Synchronize", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE),
            nullptr)
      << dialog.GetLayoutError();
  dialog.CenterWindow();
  // The time it was open on the clock its timers run on.
  const std::int64_t opened = ui::Clock().NowMs();
  ModalRun run;
  run.result = dialog.ShowModal();
  run.ms = ui::Clock().NowMs() - opened;
  run.ticks = dialog.ticks;
  run.first_tick_with_flag = dialog.first_tick_with_flag;
  return run;
}

TEST(WaitDialog, AnOperationAlreadyDoneClosesAfterAboutThreeTicks) {
  velmora::testing::UseProjectSkin();
  RecordingWindow parent("view/WaitDialog.xml");
  ASSERT_TRUE(Open(parent));
  const std::uint8_t done = 1;
  const ModalRun run = RunWaitDialog(parent.GetHWND(), 100, &done);
  EXPECT_EQ(run.result, 2);
  // Elapsed must first pass 100 (ticks 1 and 2 count 100 and 200); tick 3 closes.
  EXPECT_EQ(run.ticks, 3);
  EXPECT_GE(run.ms, 290);
}

TEST(WaitDialog, WithoutAFlagItClosesAfterTheMinimumTime) {
  velmora::testing::VirtualUiClock clock;  // two seconds of ticks, without the wait
  velmora::testing::UseProjectSkin();
  RecordingWindow parent("view/WaitDialog.xml");
  ASSERT_TRUE(Open(parent));
  const ModalRun run = RunWaitDialog(parent.GetHWND(), 2000, nullptr);
  EXPECT_EQ(run.result, 2);
  EXPECT_EQ(run.ticks, 22);  // elapsed 2100 > 2000 at the 22nd tick
  EXPECT_GE(run.ms, 2190);
}

TEST(WaitDialog, StaysOpenWhileTheFlagIsClearAndShowsTheTextAndAMovingBar) {
  velmora::testing::UseProjectSkin();
  RecordingWindow parent("view/WaitDialog.xml");
  ASSERT_TRUE(Open(parent));
  std::uint8_t done = 0;
  CountingWaitDialog* dialog = nullptr;
  std::vector<int> bar_values;
  std::string title;
  // The parent's timer is the operation: it finishes after 800 ms.
  const std::uint32_t started = MonotonicMs();
  parent.SetTimer(141, 50);
  parent.on_message = [&](UINT msg, WPARAM) {
    if (msg != WM_TIMER || !dialog || !dialog->IsInitialized()) return;
    auto* bar = dynamic_cast<CProgressUI*>(dialog->GetPaintManager().FindControl("progress"));
    if (bar) bar_values.push_back(bar->GetValue());
    title = dialog->GetPaintManager().FindControl("title_label")->GetText();
    if (MonotonicMs() - started >= 800) done = 1;
  };
  const ModalRun run = RunWaitDialog(parent.GetHWND(), 100, &done, &dialog);
  dialog = nullptr;
  EXPECT_EQ(run.result, 2);
  EXPECT_GE(run.ms, 800);
  EXPECT_EQ(title, "Synchronize from device...");
  ASSERT_FALSE(bar_values.empty());
  EXPECT_GT(bar_values.back(), bar_values.front());
}

TEST(WaitDialog, EscapeEndsAScanThroughTheMainWindow) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;  // the start-up notice of a window without a port
  MainWindow main({}, velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(main, 1280, 800)) << main.GetLayoutError();
  // A scan in progress: its step timer runs and the flag is clear.
  main.scan_finished() = 0;
  main.SetTimer(MainWindow::kScanStepTimer, 200);
  CountingWaitDialog* dialog = nullptr;
  bool pressed = false;
  QTimer escape;  // presses Escape in the dialog once it is up
  QObject::connect(&escape, &QTimer::timeout, [&] {
    if (!dialog || !dialog->IsInitialized() || pressed) return;
    pressed = true;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    QApplication::sendEvent(dialog->GetHWND(), &key);
  });
  escape.start(300);
  const ModalRun run = RunWaitDialog(main.GetHWND(), 100, &main.scan_finished(), &dialog);
  dialog = nullptr;
  EXPECT_TRUE(pressed);
  EXPECT_EQ(run.result, 2);
  // The key reaches the main window through its queue; the first tick that sees
  // the flag set closes the dialog, once the minimum time has passed (tick 3).
  ASSERT_GT(run.first_tick_with_flag, 0);
  EXPECT_EQ(run.ticks, std::max(run.first_tick_with_flag, 3));
  EXPECT_EQ(main.scan_finished(), 1);
  EXPECT_FALSE(main.IsTimerArmed(MainWindow::kScanStepTimer));
}

TEST(WaitDialog, EscapeDuringAnotherWaitChangesNothing) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;  // the start-up notice of a window without a port
  MainWindow main({}, velmora::testing::EngineOn(nullptr));
  // The scan's own tick kills a stray timer 140; here the timer only has to stay
  // armed, so that Escape is seen to leave it alone.
  main.BindTimerCode(MainWindow::kScanStepTimer, [](std::uint32_t) {});
  ASSERT_TRUE(Open(main, 1280, 800)) << main.GetLayoutError();
  main.SetTimer(MainWindow::kScanStepTimer, 200);  // armed, but no scan is running
  const std::uint8_t done = 0;
  std::uint8_t release = 0;
  CountingWaitDialog* dialog = nullptr;
  QTimer driver;
  int step = 0;
  int ticks_at_release = 0;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (!dialog || !dialog->IsInitialized()) return;
    if (++step == 2) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
      QApplication::sendEvent(dialog->GetHWND(), &key);
    } else if (step == 6) {
      release = 1;  // the operation ends
      ticks_at_release = dialog->ticks;
    }
  });
  driver.start(100);
  (void)done;
  const ModalRun run = RunWaitDialog(main.GetHWND(), 100, &release, &dialog);
  dialog = nullptr;
  EXPECT_EQ(run.result, 2);
  // Still open after the key, until the operation ended.
  ASSERT_GT(ticks_at_release, 0);
  EXPECT_EQ(run.first_tick_with_flag, ticks_at_release + 1);
  EXPECT_EQ(run.ticks, ticks_at_release + 1);
  EXPECT_EQ(main.scan_finished(), 1);
  EXPECT_TRUE(main.IsTimerArmed(MainWindow::kScanStepTimer));
}

TEST(WaitDialog, ALayoutWithoutAProgressBarStillWorks) {
  ui::testing::UseSkin({{"view/WaitDialog.xml",
                         "<Window size=\"300,80\"><VerticalLayout><Label name=\"title_label\"/>"
                         "</VerticalLayout></Window>"},
                        {"view/Parent.xml", "<Window><VerticalLayout/></Window>"}});
  RecordingWindow parent("view/Parent.xml");
  ASSERT_TRUE(Open(parent));
  const std::uint8_t done = 1;
  const ModalRun run = RunWaitDialog(parent.GetHWND(), 100, &done);
  EXPECT_EQ(run.result, 2);
  EXPECT_EQ(run.ticks, 3);
}

}  // namespace
}  // namespace velmora::console
