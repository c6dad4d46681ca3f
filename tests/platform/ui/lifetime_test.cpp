// Queued work and user input around a window's lifetime: callbacks queued for a
// window or a control that is destroyed before the queue drains are dropped (the
// sanitizer build catches a call into freed memory), and input is refused while
// the program pauses without it.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMouseEvent>

#include "platform/ui/input_pause.h"
#include "platform/ui/list_controls.h"
#include "ui_fixture.h"

namespace velmora::ui {
namespace {

using testing::Open;
using testing::RecordingWindow;
using testing::RunUntil;
using testing::UseSkin;

const char* kLayout = R"(<Window size="300,200">
  <VerticalLayout name="root">
    <Button name="button_a" text="A" height="40"/>
    <Combo name="combo_type" height="26"><ListLabelElement text="Peak"/><ListLabelElement text="Shelf"/></Combo>
  </VerticalLayout></Window>)";

// Runs the queue until everything queued before this call has been handled.
void DrainQueue() {
  bool drained = false;
  QMetaObject::invokeMethod(qApp, [&] { drained = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(RunUntil([&] { return drained; }));
}

TEST(Lifetime, AWindowDestroyedWithCallbacksStillQueuedIsNotCalled) {
  UseSkin({{"view/Test.xml", kLayout}});
  int reached = 0;
  {
    RecordingWindow window;
    // Create queues "windowinit"; the asynchronous notification and Close queue more.
    ASSERT_NE(window.Create(nullptr, "test", WS_POPUP, 0, 0, 0, 300, 200), nullptr);
    window.on_notify = [&](TNotifyUI&) { ++reached; };
    window.on_message = [&](UINT, WPARAM) { ++reached; };
    window.GetPaintManager().SendNotify(nullptr, "custom", 0, 0, true);
    window.SetTimer(7, 1);
    window.Close(1);
    reached = 0;
  }  // destroyed here, its on-screen window only later
  DrainQueue();
  EXPECT_EQ(reached, 0);
}

TEST(Lifetime, AComboChoiceMadeAfterTheWindowWentIsDropped) {
  UseSkin({{"view/Test.xml", kLayout}});
  auto window = std::make_unique<RecordingWindow>();
  ASSERT_TRUE(Open(*window, 300, 200));
  auto* combo = dynamic_cast<CComboUI*>(window->GetPaintManager().FindControl("combo_type"));
  ASSERT_TRUE(combo && combo->Activate());
  QPointer<QMenu> popup = window->GetHWND()->findChild<QMenu*>("combo_popup");
  ASSERT_TRUE(popup);
  window.reset();  // the popup belongs to the on-screen window, deleted later
  ASSERT_TRUE(popup);
  popup->actions().at(1)->trigger();  // must not reach the destroyed combo
  DrainQueue();
}

TEST(InputPause, ClicksDuringThePauseAreRefusedAndLaterOnesArrive) {
  UseSkin({{"view/Test.xml", kLayout}});
  RecordingWindow window;
  ASSERT_TRUE(Open(window, 300, 200));
  const UiRect& r = window.GetPaintManager().FindControl("button_a")->GetPos();
  const QPointF at((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  QWidget* host = window.GetHWND();
  auto click = [&] {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      QCoreApplication::postEvent(host, new QMouseEvent(type, at, host->mapToGlobal(at), Qt::LeftButton,
                                                        type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                         : Qt::NoButton,
                                                        Qt::NoModifier));
  };
  int ticks = 0;
  window.on_message = [&](UINT msg, WPARAM wparam) {
    if (msg == WM_TIMER && wparam == 9 && ++ticks == 1) click();
  };
  window.SetTimer(9, 5);  // timers keep running in the pause: the first tick clicks
  RunWithoutUserInput(100);
  window.KillTimer(9);
  ASSERT_GE(ticks, 1);
  DrainQueue();
  EXPECT_TRUE(window.Of("click").empty()) << "a click got through the pause";

  click();
  ASSERT_TRUE(RunUntil([&] { return !window.Of("click").empty(); }));
}

}  // namespace
}  // namespace velmora::ui
