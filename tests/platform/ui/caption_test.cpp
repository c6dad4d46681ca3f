// The title bar of a frameless window: dragging its empty part moves the window,
// a double click on it maximises and restores, and its buttons stay buttons.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "ui_fixture.h"

namespace velmora::ui {
namespace {

using testing::Open;
using testing::RecordingWindow;
using testing::UseSkin;

// The title bar row is 40 high, matching the caption attribute, and holds a label, a filler that
// takes the leftover width, and a close button.
const char* kLayout = R"(<Window size="400,300" caption="0,0,0,40" sizebox="4,4,4,4">
  <VerticalLayout name="root">
    <HorizontalLayout name="title_bar" height="40">
      <Label name="label_title" text="Velmora" width="100"/>
      <Control name="filler"/>
      <Button name="button_close" text="X" width="40"/>
    </HorizontalLayout>
    <Control/>
  </VerticalLayout></Window>)";

class Caption : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSkin({{"view/Test.xml", kLayout}});
    ASSERT_TRUE(Open(window, 400, 300)) << window.GetLayoutError();
  }
  // Returns the midpoint of the control's laid-out rectangle in window coordinates, rounded down
  // by integer division.
  QPoint Center(const std::string& name) {
    const UiRect& r = window.GetPaintManager().FindControl(name)->GetPos();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Moves carry no triggering button and other events carry the left button, while buttons gives
  // the buttons held. sendEvent delivers at once, so the effect can be checked on return.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QWidget* host = window.GetHWND();
    QMouseEvent event(type, QPointF(at), host->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(host, &event);
  }
  // A double click arrives from Qt as press, release, double-click and release, and this sends the
  // same sequence.
  void DoubleClick(QPoint at) {
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  }

  RecordingWindow window;
};

TEST_F(Caption, DraggingTheEmptyTitleBarOrItsTextMovesTheWindow) {
  for (const char* part : {"filler", "label_title"}) {
    SCOPED_TRACE(part);
    const QPoint before = window.GetHWND()->pos();
    const QPoint at = Center(part);
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Each move is reported where the mouse is over the window as it follows.
    Mouse(QEvent::MouseMove, at + QPoint(30, 20), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at + QPoint(30, 20), Qt::NoButton);
    // The window must move by exactly the mouse offset of 30 by 20 for both the filler and the
    // label.
    EXPECT_EQ(window.GetHWND()->pos(), before + QPoint(30, 20));
  }
}

TEST_F(Caption, ADoubleClickOnTheTitleBarMaximisesAndRestores) {
  DoubleClick(Center("filler"));
  EXPECT_TRUE(window.IsMaximized());
  DoubleClick(Center("filler"));
  EXPECT_FALSE(window.IsMaximized());
}

TEST_F(Caption, ButtonsInTheTitleBarAreClickedNotDragged) {
  const QPoint before = window.GetHWND()->pos();
  // A double click on the close button must neither maximise nor move the window, and must still
  // record a click notification.
  DoubleClick(Center("button_close"));
  EXPECT_FALSE(window.IsMaximized());
  EXPECT_EQ(window.GetHWND()->pos(), before);
  EXPECT_FALSE(window.Of("click").empty());
}

}  // namespace
}  // namespace velmora::ui
