#include "platform/ui/input_pause.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <memory>

#include "platform/ui/ui_clock.h"

namespace velmora::ui {

bool IsUserInputEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

namespace {

// Installed on the application, so it sees input for every window, native
// windows and line edits included.
class InputRefusal final : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override { return IsUserInputEvent(event->type()); }
};

}  // namespace

namespace {

class ClickAfterPopup final : public QObject {
 public:
  ClickAfterPopup(const QPoint& global, QObject* parent) : QObject(parent), at_(global) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
      return false;
    // A click somewhere else is a new one, and is the user's.
    constexpr int kNear = 8;
    return (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - at_).manhattanLength() <= kNear;
  }

 private:
  QPoint at_;
};

}  // namespace

void SwallowClickAfterPopup(const QPoint& global) {
  // Owned by the application, so that a guard whose time has not run out when
  // the program ends goes with it.
  auto* guard = new ClickAfterPopup(global, QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(guard);
  QTimer::singleShot(QApplication::doubleClickInterval(), guard, [guard] { guard->deleteLater(); });
}

void RunWithoutUserInput(int ms) {
  InputRefusal refusal;
  QCoreApplication::instance()->installEventFilter(&refusal);
  QEventLoop loop;
  // On the installed clock, as the windows' timers are: the pause is part of
  // the operation's timing.
  const std::unique_ptr<UiTimer> end = Clock().MakeTimer([&loop] { loop.quit(); });
  end->Start(ms);
  loop.exec();
}  // the filter is removed with `refusal`

}  // namespace velmora::ui
