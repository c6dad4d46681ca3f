// What custom controls (the EQ graph, the knob, the dynamics curve) get from the
// toolkit: their own timers, the focus and the arrow keys, a foreground paint step,
// and the wheel in whole notches.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWheelEvent>

#include <vector>

#include "platform/ui/containers.h"
#include "platform/ui/window.h"
#include "ui_fixture.h"

namespace velmora::ui {
namespace {

using testing::Open;
using testing::RecordingWindow;
using testing::RunUntil;
using testing::UseSkin;

// Records the events and paint steps it sees.
class Probe : public CControlUI {
 public:
  // Answering true lets the focus test expect a click on the probe to give it the focus.
  bool IsFocusable() const override { return true; }
  // Each event is copied into events before the hook runs, and is then still handed to the base
  // class, so recording changes nothing the control would otherwise do.
  void DoEvent(TEventUI& event) override {
    events.push_back(event);
    if (on_event) on_event(event);
    CControlUI::DoEvent(event);
  }
  // Each comparison adds 0 or 1, so this counts the recorded events of one type.
  int Count(UiEvent type) const {
    int n = 0;
    for (const auto& e : events) n += e.type == type;
    return n;
  }
  std::vector<TEventUI> events;
  std::vector<std::string> steps;
  // Runs inside DoEvent for every event, so a test can act from within an event, such as killing a
  // timer during its own tick.
  std::function<void(TEventUI&)> on_event;

 protected:
  // Each paint step only appends its name, so steps holds the order in which the paint manager
  // calls them.
  void PaintBkImage(QPainter&) override { steps.push_back("bk"); }
  void PaintStatusImage(QPainter&) override { steps.push_back("status"); }
  void PaintForeImage(QPainter&) override { steps.push_back("fore"); }
  void PaintText(QPainter&) override { steps.push_back("text"); }
};

class CustomControl : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSkin({{"view/Test.xml", R"(<Window size="200,100"><VerticalLayout name="root">
        <Probe name="probe" height="60"/><Button name="other"/></VerticalLayout></Window>)"}});
    // Only the "Probe" tag gets a control; the fixture keeps a raw pointer to it so the tests can
    // reach the control the window built.
    window.make_custom = [this](const std::string& tag) -> CControlUI* {
      if (tag != "Probe") return nullptr;
      probe = new Probe;
      return probe;
    };
    ASSERT_TRUE(Open(window, 200, 100));
    pm = &window.GetPaintManager();
  }
  RecordingWindow window;
  Probe* probe = nullptr;
  CPaintManagerUI* pm = nullptr;
};

TEST_F(CustomControl, TimersTickUntilKilledAndGoWithTheControl) {
  int ticks = 0;
  probe->on_event = [&](TEventUI& e) {
    // Only ticks of timer 1 are counted, and the third kills it from inside the tick; timer 2
    // keeps going, so at least five timer events means three from timer 1 and two or more from
    // timer 2.
    if (e.type == UiEvent::kTimer && e.timer_id == 1 && ++ticks == 3) pm->KillTimer(probe, 1);
  };
  pm->SetTimer(probe, 1, 10);
  pm->SetTimer(probe, 2, 10);
  ASSERT_TRUE(RunUntil([&] { return ticks == 3 && probe->Count(UiEvent::kTimer) >= 5; }));
  EXPECT_FALSE(pm->IsTimerArmed(probe, 1));  // killed in its own tick
  EXPECT_TRUE(pm->IsTimerArmed(probe, 2));
  const int ticks_of_1 = ticks;
  // Deleting the control stops its other timers with it.
  auto* root = static_cast<CContainerUI*>(pm->GetRoot());
  // The address is kept only to ask whether a timer is still armed for it; probe is cleared so
  // nothing else reaches the removed control.
  Probe* gone = probe;
  ASSERT_TRUE(root->Remove(gone));
  probe = nullptr;
  EXPECT_FALSE(pm->IsTimerArmed(gone, 2));
  // The predicate never holds, so this just runs the loop until its limit of 60 is spent, several
  // periods of a 10 timer.
  RunUntil([] { return false; }, 60);
  EXPECT_EQ(ticks, ticks_of_1);
}

TEST_F(CustomControl, AClickGivesTheFocusAndTheArrowKeysFollowIt) {
  // The probe fills the top 60 of the 100-high window, so (10,10) is on it and (10,80) is on the
  // button below.
  pm->MouseDown(10, 10, false);
  pm->MouseUp(10, 10);
  EXPECT_EQ(pm->GetFocus(), probe);
  EXPECT_EQ(probe->Count(UiEvent::kSetFocus), 1);
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  // The keys are sent as Qt keys to the window, and the probe must see them as VK_LEFT and VK_UP
  // in the same order.
  QApplication::sendEvent(window.GetHWND(), &left);
  QApplication::sendEvent(window.GetHWND(), &up);
  std::vector<int> keys;
  for (const auto& e : probe->events)
    if (e.type == UiEvent::kKeyDown) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<int>{VK_LEFT, VK_UP}));
  // A click elsewhere takes the focus away.
  pm->MouseDown(10, 80, false);
  pm->MouseUp(10, 80);
  EXPECT_EQ(probe->Count(UiEvent::kKillFocus), 1);
}

TEST_F(CustomControl, TheForegroundIsPaintedBetweenTheStatusImageAndTheText) {
  QImage image(200, 100, QImage::Format_ARGB32);
  QPainter painter(&image);
  probe->steps.clear();
  // Steps are cleared first so that painting done while the window opened does not count.
  pm->Paint(painter, {0, 0, 200, 100});
  EXPECT_EQ(probe->steps, (std::vector<std::string>{"bk", "status", "fore", "text"}));
}

TEST(WheelNotches, SmallDeltasAddUpToWholeNotches) {
  struct Case {
    std::vector<int> deltas;
    std::vector<int> notches;
  };
  // A remainder carries until it reaches 120: 40+40+39 is 119 and gives nothing, and the next 1
  // makes a notch; in the third case the -30 drops the 100, and -30-100 gives one notch down.
  const Case cases[] = {
      {{120, -120, 240}, {1, -1, 2}},          // an ordinary wheel
      {{40, 40, 39, 1, 40}, {0, 0, 0, 1, 0}},  // a touchpad stroke
      {{100, -30, -100}, {0, 0, -1}},          // turning back drops the rest
      {{-60, -60, -60}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    // A fresh counter for each case, so no remainder passes from one case to the next.
    WheelNotches wheel;
    std::vector<int> got;
    for (int d : c.deltas) got.push_back(wheel.Add(d));
    EXPECT_EQ(got, c.notches);
  }
}

TEST_F(CustomControl, TheWindowPassesTheWheelOnInWholeNotches) {
  auto wheel = [&](int delta) {
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.GetHWND(), &e);
  };
  // Six deltas of 20 add up to 120, one notch up, and -240 gives two notches down: three wheel
  // events in all.
  for (int i = 0; i < 6; ++i) wheel(20);  // one notch from a touchpad
  wheel(-240);                            // two down
  std::vector<bool> ups;
  for (const auto& e : probe->events)
    if (e.type == UiEvent::kWheel) ups.push_back(e.wheel_up);
  EXPECT_EQ(ups, (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace velmora::ui
