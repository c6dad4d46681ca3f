// Every window works from the keyboard: Tab walks the controls in reading
// order and the focused one is marked; Return presses the default button and
// Escape the cancelling one; a click on a button leaves no focus on it; a modal
// dialog gives the keyboard back where it was, and goes above a window kept on
// top. Qt's message boxes press the safe button on Return when asked to, and a
// question with answers of its own takes Return and Escape as it says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cctype>
#include <string>
#include <vector>

#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/modal_dialog.h"
#include "platform/ui/text_controls.h"
#include "ui_fixture.h"

namespace velmora::ui {
namespace {

using testing::Open;
using testing::RecordingWindow;
using testing::RunUntil;
using testing::UseSkin;

// The XML order is not the reading order: the cancel button comes first but
// stands at the right of the last row, the slider is written after the check
// box it stands left of. Hidden and disabled buttons are no stops.
const char* kDialog = R"(<Window size="400,200">
  <VerticalLayout name="root">
    <HorizontalLayout height="40">
      <Edit name="edit_name" width="120"/>
      <Button name="button_apply" width="80" text="Apply"/>
    </HorizontalLayout>
    <HorizontalLayout height="40">
      <Control width="130"/>
      <CheckBox name="check_loud" width="80" text="Loud"/>
      <Button name="button_hidden" width="60" visible="false"/>
      <Button name="button_off" width="60" enabled="false"/>
      <Slider name="slider_level" float="true" pos="10,10,110,30"/>
    </HorizontalLayout>
    <HorizontalLayout height="40">
      <Button name="button_cancel" float="true" pos="200,5,280,35" text="Cancel"/>
      <Button name="button_ok" float="true" pos="100,5,180,35" text="OK"/>
    </HorizontalLayout>
  </VerticalLayout></Window>)";

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSkin({{"view/Test.xml", kDialog}, {"view/Other.xml", kDialog}});
    ASSERT_TRUE(Open(window, 400, 200)) << window.GetLayoutError();
    window.GetPaintManager().LayoutIfNeeded();
  }
  CControlUI* Find(const std::string& name) { return window.GetPaintManager().FindControl(name); }
  std::string Focused() {
    CControlUI* focus = window.GetPaintManager().GetFocus();
    return focus ? focus->GetName() : "(none)";
  }
  // A key as the window system delivers it: to the widget with the keyboard.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.GetHWND();
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
  }
  // Text typed into the widget with the keyboard (an edit commits only what was typed).
  void Type(const char* text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
    QApplication::processEvents();
  }
  std::vector<std::string> Clicks() const {
    std::vector<std::string> names;
    for (const TNotifyUI& n : window.Of("click")) names.push_back(n.pSender ? n.pSender->GetName() : "");
    return names;
  }
  RecordingWindow window;
};

TEST_F(Keyboard, TabWalksTheControlsInReadingOrderBothWaysAndSkipsHiddenAndDisabledOnes) {
  const std::vector<std::string> reading = {"edit_name", "button_apply", "slider_level", "check_loud",
                                            "button_ok", "button_cancel"};
  for (const std::string& expected : reading) {
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), expected);
  }
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), "edit_name") << "Tab goes round";
  // The edit's native widget has the keys, and Tab from inside it moves on too.
  auto* edit = dynamic_cast<CEditUI*>(Find("edit_name"));
  EXPECT_EQ(QApplication::focusWidget(), edit->NativeEdit());
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), "button_cancel");
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), "button_ok");
}

TEST_F(Keyboard, TheFocusedControlIsMarkedAndTheMarkGoesWithTheFocus) {
  // A pixel just outside a control, where its mark is drawn.
  auto marked = [&](const std::string& name) {
    const UiRect r = Find(name)->GetPos();
    const QImage shot = window.GetHWND()->grab().toImage();
    const QColor beside = shot.pixelColor(static_cast<int>((r.left + r.right) / 2 * shot.devicePixelRatio()),
                                          static_cast<int>((r.top - 2) * shot.devicePixelRatio()));
    // The mark's light blue, not the window's dark grey.
    return beside.blue() > 180 && beside.green() > 150;
  };
  EXPECT_FALSE(marked("button_ok"));
  Key(Qt::Key_Tab);  // the edit, which marks itself
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  ASSERT_EQ(Focused(), "button_ok");
  EXPECT_TRUE(marked("button_ok"));
  Key(Qt::Key_Tab);
  EXPECT_FALSE(marked("button_ok"));
  EXPECT_TRUE(marked("button_cancel"));
}

TEST_F(Keyboard, ReturnPressesTheDefaultButtonOrTheFocusedOneAndEscapeTheCancellingOne) {
  Key(Qt::Key_Return);
  EXPECT_EQ(Clicks(), std::vector<std::string>{"button_ok"});
  window.notes.clear();
  Key(Qt::Key_Escape);
  EXPECT_EQ(Clicks(), std::vector<std::string>{"button_cancel"});
  window.notes.clear();

  // In the edit Return is the edit's own ("return" commits it); Escape still cancels.
  Key(Qt::Key_Tab);
  ASSERT_EQ(Focused(), "edit_name");
  Type("7");
  Key(Qt::Key_Return);
  EXPECT_TRUE(Clicks().empty());
  EXPECT_EQ(window.Of("return").size(), 1u);
  Key(Qt::Key_Escape);
  EXPECT_EQ(Clicks(), std::vector<std::string>{"button_cancel"});
  window.notes.clear();

  // A button with the focus is what Return presses, once.
  Key(Qt::Key_Tab);
  ASSERT_EQ(Focused(), "button_apply");
  Key(Qt::Key_Return);
  EXPECT_EQ(Clicks(), std::vector<std::string>{"button_apply"});
  window.notes.clear();

  // A default button that cannot be pressed is not pressed.
  Find("button_ok")->SetEnabled(false);
  Find("slider_level")->SetFocus();
  Key(Qt::Key_Return);
  EXPECT_TRUE(Clicks().empty());
}

TEST_F(Keyboard, AClickOnAButtonLeavesNoFocusOnItAndTakesItFromAnEdit) {
  Key(Qt::Key_Tab);
  ASSERT_EQ(Focused(), "edit_name");
  Type("7");
  const UiRect r = Find("button_apply")->GetPos();
  QTest::mouseClick(window.GetHWND(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  QApplication::processEvents();
  EXPECT_EQ(Clicks(), std::vector<std::string>{"button_apply"});
  EXPECT_EQ(Focused(), "(none)");
  EXPECT_EQ(window.Of("killfocus").size(), 1u) << "the edit commits when the button is clicked";
  // Return then presses the default button, not the one clicked.
  window.notes.clear();
  Key(Qt::Key_Return);
  EXPECT_EQ(Clicks(), std::vector<std::string>{"button_ok"});
}

TEST_F(Keyboard, AModalDialogGivesTheKeyboardBackToTheControlThatHadIt) {
  Key(Qt::Key_Tab);
  auto* edit = dynamic_cast<CEditUI*>(Find("edit_name"));
  ASSERT_EQ(QApplication::focusWidget(), edit->NativeEdit());
  RecordingWindow dialog("view/Other.xml");
  bool dialog_had_keys = false;
  dialog.on_notify = [&](TNotifyUI& msg) {
    if (msg.sType != "windowinit") return;
    QTimer::singleShot(0, [&] {
      RunUntil([&] { return QApplication::activeWindow() == dialog.GetHWND(); }, 2000);
      dialog_had_keys = QApplication::activeWindow() == dialog.GetHWND();
      // Answered by the keyboard, as a user would.
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.GetHWND(), Qt::Key_Escape);
    });
  };
  dialog.on_notify = [&, inner = dialog.on_notify](TNotifyUI& msg) {
    inner(msg);
    if (msg.sType == "click" && msg.pSender && msg.pSender->GetName() == "button_cancel") dialog.Close(IDCANCEL);
  };
  EXPECT_EQ(RunModal(dialog, window.GetHWND(), "Other"), std::optional<int>(IDCANCEL));
  EXPECT_TRUE(dialog_had_keys);
  EXPECT_TRUE(RunUntil([&] { return QApplication::focusWidget() == edit->NativeEdit(); }, 2000));
  EXPECT_EQ(Focused(), "edit_name");
}

TEST_F(Keyboard, AModalDialogGoesAboveAWindowKeptOnTop) {
  RecordingWindow monitor("view/Other.xml");
  ASSERT_NE(monitor.Create(nullptr, "monitor", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE | WS_EX_TOPMOST), nullptr);
  monitor.ShowWindow(true, false);
  RecordingWindow dialog("view/Other.xml");
  bool on_top = false, monitor_on_top = true;
  dialog.on_notify = [&](TNotifyUI& msg) {
    if (msg.sType != "windowinit") return;
    on_top = dialog.GetHWND()->windowFlags() & Qt::WindowStaysOnTopHint;
    monitor_on_top = monitor.GetHWND()->windowHandle()->flags() & Qt::WindowStaysOnTopHint;
    dialog.Close(IDOK);
  };
  RunModal(dialog, window.GetHWND(), "Other");
  EXPECT_TRUE(on_top);
  EXPECT_FALSE(monitor_on_top) << "the window kept on top steps back while the dialog asks";
  EXPECT_TRUE(monitor.GetHWND()->windowHandle()->flags() & Qt::WindowStaysOnTopHint) << "and comes back after";
  // Without a window kept on top, a dialog is an ordinary one.
  monitor.ShowWindow(false);
  RecordingWindow plain("view/Other.xml");
  bool plain_on_top = true;
  plain.on_notify = [&](TNotifyUI& msg) {
    if (msg.sType != "windowinit") return;
    plain_on_top = plain.GetHWND()->windowFlags() & Qt::WindowStaysOnTopHint;
    plain.Close(IDOK);
  };
  RunModal(plain, window.GetHWND(), "Other");
  EXPECT_FALSE(plain_on_top);
}

// The rest of a double click on a popup list's item lands where the list lay:
// on a check box of the window, which must not toggle. A click elsewhere is
// the user's own and arrives.
TEST(PopupList, TheRestOfADoubleClickOnAnItemDoesNotReachTheControlUnderTheList) {
  UseSkin({{"view/Test.xml", R"(<Window size="300,200"><VerticalLayout name="root">
      <Combo name="combo_filter" height="26"><ListLabelElement text="All"/><ListLabelElement text="Gains"/></Combo>
      <CheckBox name="check_mute" height="26" text="Mute"/>
      <Control/>
      <Button name="button_far" height="26" text="Far"/>
    </VerticalLayout></Window>)"}});
  RecordingWindow window;
  ASSERT_TRUE(Open(window, 300, 200));
  CPaintManagerUI& pm = window.GetPaintManager();
  QWidget* host = window.GetHWND();
  auto centre = [&](const std::string& name) {
    const UiRect& r = pm.FindControl(name)->GetPos();
    return QPointF((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  };
  auto click = [&](const std::string& name) {
    const QPointF at = centre(name);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, host->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(host, &event);
    }
  };
  auto* combo = dynamic_cast<CComboUI*>(pm.FindControl("combo_filter"));
  ASSERT_TRUE(combo && combo->Activate());
  QMenu* popup = host->findChild<QMenu*>("combo_popup");
  ASSERT_NE(popup, nullptr);
  // The item chosen lies over the check box.
  QCursor::setPos(host->mapToGlobal(centre("check_mute")).toPoint());
  popup->actions().at(1)->trigger();
  popup->close();
  EXPECT_EQ(combo->GetCurSel(), 1);
  click("check_mute");
  EXPECT_FALSE(dynamic_cast<CCheckBoxUI*>(pm.FindControl("check_mute"))->GetCheck());
  EXPECT_TRUE(window.Of("selectchanged").empty());
  EXPECT_EQ(window.Of("itemselect").size(), 1u);
  click("button_far");
  ASSERT_EQ(window.Of("click").size(), 1u);
  EXPECT_EQ(window.Of("click")[0].pSender->GetName(), "button_far");
}

// Qt's own boxes, answered by a key from inside their loop.
struct BoxCase {
  const char* what;
  UINT type;  // 0 for the three-answer question
  Qt::Key key;
  int expected;
};

class QtBoxes : public Keyboard, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(QtBoxes, AnswerTheKeyAsTheyAreTold) {
  const BoxCase& c = GetParam();
  RecordingWindow monitor("view/Other.xml");
  ASSERT_NE(monitor.Create(nullptr, "monitor", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE | WS_EX_TOPMOST), nullptr);
  monitor.ShowWindow(true, false);
  bool above = false;
  QTimer::singleShot(0, [&] {
    RunUntil([] { return QApplication::activeModalWidget() != nullptr; }, 2000);
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    above = box->windowFlags() & Qt::WindowStaysOnTopHint;
    QTest::keyClick(box, c.key);
  });
  QtDialogService qt;
  int answer;
  if (c.type != 0) {
    answer = qt.MessageBox(window.GetHWND(), "Replace preset 3?", "Comfirm", c.type);
  } else {
    Question question{"Device 2 is back.", "Question", MB_ICONQUESTION, {"Write", "Read", "Later"}, 0, 2};
    answer = qt.Ask(window.GetHWND(), question);
  }
  EXPECT_EQ(answer, c.expected) << c.what;
  EXPECT_TRUE(above) << c.what << ": the box is not above the window kept on top";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QtBoxes,
    ::testing::Values(BoxCase{"Return on OK/Cancel", MB_OKCANCEL | MB_ICONQUESTION, Qt::Key_Return, IDOK},
                      BoxCase{"Return on a destructive question", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2,
                              Qt::Key_Return, IDCANCEL},
                      BoxCase{"Escape on OK/Cancel", MB_OKCANCEL | MB_ICONQUESTION, Qt::Key_Escape, IDCANCEL},
                      BoxCase{"Return on three answers", 0, Qt::Key_Return, 0},
                      BoxCase{"Escape on three answers", 0, Qt::Key_Escape, 2}),
    [](const ::testing::TestParamInfo<BoxCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

}  // namespace
}  // namespace velmora::ui
