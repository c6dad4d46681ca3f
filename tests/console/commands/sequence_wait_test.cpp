// A read or write-all behind the wait dialog: the bar shows the share of the
// requests done and never starts again, Cancel and Escape end the sequence at
// its next tick (a read leaves the record as it was, a write says that the
// device holds a mix), and closing the main window in the middle of a read
// cancels it and closes cleanly.
//
// The sequence runs on a fake link in virtual time; a driver timer fires one
// virtual tick at a time while the dialog's modal loop runs, so the checks
// count ticks, not milliseconds.
#include <gtest/gtest.h>


#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <set>

#include "console/window/main_window.h"
#include "emulated_devices.h"
#include "fake_page_context.h"
#include "flow_rig.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "project_skin.h"
#include "protocol/flows.h"
#include "console/services/control_names.h"
#include "console/services/page_context.h"
#include "console/commands/sequence_wait.h"
#include "console/dialogs/wait_dialog.h"
#include "ui_fixture.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using protocol::SequenceKind;
using velmora::testing::FlowRig;
using velmora::testing::EmulatedDevices;
using ui::testing::RecordingWindow;

// What SequenceWait reaches of a window: the parent, the language and the
// message boxes (recorded).
class TestContext : public console::testing::FakePageContext {
 public:
  explicit TestContext(CWindowWnd& window) : FakePageContext(devices_, settings, window) {}
  ProgramSettings settings;

 private:
  DeviceList devices_;
};

// One sequence behind the dialog. `on_tick` runs after every virtual tick with
// the dialog up (it may press Cancel or Escape).
struct WaitRun {
  SequenceWait::Outcome outcome{};
  std::vector<int> bar;          // the bar's value after each tick
  std::vector<int> percents;     // what the sequence had reported by then
  std::vector<std::string> titles;
  int ticks_after_cancel = -1;   // sequence ticks from the cancel to the end
};

class SequenceWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora::testing::UseProjectSkin();
    ASSERT_TRUE(ui::testing::Open(parent_)) << parent_.GetLayoutError();
    ctx_.settings.language = kLanguageEnglish;
    // Two 2 x 2 devices whose delays are 100 + their channel, so that a read shows.
    const EmulatedDevices devices = EmulatedDevices::Sized(2, 2, 2);
    for (int n = 1; n <= 2; ++n)
      for (int c = 0; c < 2; ++c) devices.store(n).inputs[c].delay = devices.store(n).outputs[c].delay = 100 + c;
    rig_.link.set_responder(devices);
  }

  WaitRun Run(const std::function<void()>& start, const std::function<void(WaitDialog&)>& on_tick = {}) {
    WaitRun run;
    std::size_t forwarded = rig_.owner.progress.size();
    bool cancel_seen = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      WaitDialog* dialog = wait_.dialog();
      if (!dialog || !dialog->IsInitialized()) return;
      protocol::TransferSequence& sequence = rig_.flows->sequence();
      if (!sequence.done()) {
        rig_.timers.FireNext();
        if (cancel_seen) ++run.ticks_after_cancel;
      }
      // The window passes the sequence's progress on, as MainWindow does.
      for (; forwarded < rig_.owner.progress.size(); ++forwarded)
        wait_.OnProgress(SequenceKind::kReadAll, rig_.owner.progress[forwarded].first,
                         rig_.owner.progress[forwarded].second);
      auto* bar = dynamic_cast<CProgressUI*>(dialog->GetPaintManager().FindControl("progress"));
      run.bar.push_back(bar ? bar->GetValue() : -1);
      run.percents.push_back(wait_.percent().value_or(-1));
      run.titles.push_back(dialog->GetPaintManager().FindControl("title_label")->GetText());
      if (on_tick && !dialog->cancel_requested()) {
        on_tick(*dialog);
        if (dialog->cancel_requested()) {
          cancel_seen = true;
          run.ticks_after_cancel = 0;
        }
      }
    });
    driver.start(10);
    run.outcome = wait_.Run("Synchronize from device...", start);
    return run;
  }

  FlowRig rig_;
  RecordingWindow parent_{"view/WaitDialog.xml"};
  TestContext ctx_{parent_};
  SequenceWait wait_{ctx_, rig_.flows->sequence()};
};

TEST_F(SequenceWaitTest, TheBarShowsTheShareOfRequestsDoneAndRisesOnceFromZeroToOneHundred) {
  DeviceRecord& device = rig_.AddDevice(2, 2);
  const WaitRun run = Run([&] { rig_.flows->sequence().Start(protocol::kSyncPreDelayMs, SequenceKind::kReadAll, device); });
  EXPECT_EQ(run.outcome, SequenceWait::Outcome::kSucceeded);
  ASSERT_FALSE(run.bar.empty());
  EXPECT_EQ(run.bar.front(), 0);
  // Never back down (an endless indicator would wrap), and only values the
  // sequence reported.
  EXPECT_TRUE(std::is_sorted(run.bar.begin(), run.bar.end()));
  EXPECT_TRUE(std::is_sorted(run.percents.begin(), run.percents.end()));
  for (std::size_t i = 0; i < run.bar.size(); ++i) EXPECT_LE(run.bar[i], run.percents[i]);
  EXPECT_GE(std::set<int>(run.bar.begin(), run.bar.end()).size(), 4u);  // it moved along the way
  EXPECT_EQ(run.percents.back(), 100);
  EXPECT_EQ(rig_.owner.progress.back().first, rig_.owner.progress.back().second);
  EXPECT_TRUE(ctx_.messages.empty());
}

TEST_F(SequenceWaitTest, CancelMidReadEndsAtTheNextTickAndLeavesTheRecordAsItWasUnsynchronised) {
  DeviceRecord& device = rig_.AddDevice(2, 2);
  device.name = "Stage";
  const DeviceRecord before = device;
  const WaitRun run = Run(
      [&] { rig_.flows->sequence().Start(protocol::kSyncPreDelayMs, SequenceKind::kReadAll, device); },
      [&](WaitDialog& dialog) {
        if (wait_.percent().value_or(0) < 40) return;
        dialog.GetPaintManager().SendNotify(dialog.GetPaintManager().FindControl("button_cancel"), "click");
      });
  EXPECT_EQ(run.outcome, SequenceWait::Outcome::kCancelled);
  EXPECT_EQ(run.ticks_after_cancel, 1);
  EXPECT_TRUE(rig_.flows->sequence().cancelled());
  EXPECT_EQ(run.titles.back(), "Cancelling...");
  // Delays, preset names and EQs had been read by 40 %: all of it is undone.
  EXPECT_EQ(device.delay, before.delay);
  EXPECT_EQ(device.preset_names, before.preset_names);
  EXPECT_EQ(device.equalizer_gain, before.equalizer_gain);
  EXPECT_EQ(device.name, "Stage");
  EXPECT_FALSE(IsInSync(device.sync));
  EXPECT_TRUE(ctx_.messages.empty());  // the user asked for it: nothing to warn about
}

TEST_F(SequenceWaitTest, EscapeMidWriteCancelsItAndSaysTheDeviceHoldsAMixInEitherLanguage) {
  struct Case {
    std::int32_t language;
    const char* text;
  };
  for (const Case& c : {Case{kLanguageEnglish, "The write was cancelled: the device now holds a mix of old and new values"},
                        Case{kLanguageChinese, "写入已取消：设备中的参数现在新旧混杂"}}) {
    ctx_.settings.language = c.language;
    ctx_.messages.clear();
    DeviceRecord& device = rig_.AddDevice(2, 2);
    const std::size_t sent_at_start = rig_.link.sent.size();
    std::size_t sent_at_cancel = 0;
    const WaitRun run = Run(
        [&] { rig_.flows->sequence().Start(protocol::kWriteAllPreDelayMs, SequenceKind::kWriteAll, device); },
        [&](WaitDialog& dialog) {
          if (wait_.percent().value_or(0) == 0) return;  // the first batch is confirmed
          sent_at_cancel = rig_.link.sent.size();
          QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
          QApplication::sendEvent(dialog.GetHWND(), &key);
        });
    EXPECT_EQ(run.outcome, SequenceWait::Outcome::kCancelled);
    EXPECT_EQ(run.ticks_after_cancel, 1);
    EXPECT_GT(sent_at_cancel, sent_at_start);
    EXPECT_EQ(rig_.link.sent.size(), sent_at_cancel);  // nothing more went out
    EXPECT_LT(run.percents.back(), 100);
    EXPECT_EQ(ctx_.messages, std::vector<std::string>{c.text});
  }
}

// A left click as the user makes it, at the centre of a control of `window`.
void ClickOn(WindowImplBase& window, const std::string& name) {
  CControlUI* control = window.GetPaintManager().FindControl(name);
  ASSERT_NE(control, nullptr) << name;
  const UiRect& r = control->GetPos();
  const QPointF at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  const QPointF global = window.GetHWND()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.GetHWND(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(window.GetHWND(), &release);
}

// While a selection reads a device, the main window takes no clicks but its
// close button's: the read is cancelled, the dialog and the window close,
// nothing is marked synchronised and no message comes up. The window
// manager's close goes the same way.
TEST(SequenceWaitInTheWindow, ClosingTheMainWindowDuringAReadCancelsItAndClosesCleanly) {
  for (const bool by_window_manager : {false, true}) {
    velmora::testing::UseProjectSkin();
    velmora::testing::AnsweredDialogs dialogs;  // the start-up notice of a window without a port
    MainWindow main({}, velmora::testing::EngineOn(nullptr));
    ASSERT_TRUE(ui::testing::Open(main, 1280, 800)) << main.GetLayoutError();
    main.settings().language = kLanguageEnglish;
    ASSERT_TRUE(ui::testing::RunUntil([&] { return !dialogs.service().messages().empty(); }));
    const std::size_t messages_before = dialogs.service().messages().size();
    DeviceRecord device = MakePlaceholderRecord();
    device.address = 1;
    device.name = "DSP";
    main.devices().push_back(device);
    main.tree().OnDeviceFound(main.devices().back());

    bool closed = false;
    int driver_ticks = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      WaitDialog* dialog = main.transfer_wait().dialog();
      if (closed || !dialog || !dialog->IsInitialized() || ++driver_ticks < 3) return;
      closed = true;
      ClickOn(main, names::kButtonScan);  // refused: a rescan would ask first
      if (by_window_manager) {
        QCloseEvent close;
        QApplication::sendEvent(main.GetHWND(), &close);
      } else {
        ClickOn(main, names::kButtonClose);
      }
    });
    closer.start(20);
    auto* tree = dynamic_cast<CTreeViewUI*>(main.GetPaintManager().FindControl(names::kTreeView));
    ASSERT_NE(tree, nullptr);
    // As in the program: the first selection reads the device from inside the
    // message loop, and the loop ends when the window has gone.
    QTimer::singleShot(0, [&] { tree->SelectItem(1, true); });
    QTimer hang_guard;
    hang_guard.setSingleShot(true);
    QObject::connect(&hang_guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    hang_guard.start(20000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    closer.stop();

    EXPECT_TRUE(closed);
    EXPECT_EQ(main.transfer_wait().dialog(), nullptr);
    EXPECT_EQ(main.GetHWND(), nullptr);  // the main window is gone
    EXPECT_TRUE(main.flows().sequence().done());
    EXPECT_TRUE(main.flows().sequence().cancelled());
    EXPECT_FALSE(IsInSync(main.devices().front().sync));
    EXPECT_EQ(dialogs.service().messages().size(), messages_before);  // no question, no warning
  }
}

}  // namespace
}  // namespace velmora::console
