#include "platform/ui/input_pause.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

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

void RunWithoutUserInput(int ms) {
  InputRefusal refusal;
  QCoreApplication::instance()->installEventFilter(&refusal);
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}  // the filter is removed with `refusal`

}  // namespace velmora::ui
