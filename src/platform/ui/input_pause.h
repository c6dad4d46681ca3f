#pragma once
// Running the event loop for a while with user input refused: timers, posted
// messages and painting go on, but clicks, keys and the wheel are dropped (not
// deferred), as on a window that is disabled for that time. Used where the program
// waits in the middle of an operation that a second click must not start again
// (the pauses of a scan's start, the wait for a quiet line before a port switch).
//
// User-interface thread only.

#include <QEvent>

namespace velmora::ui {

void RunWithoutUserInput(int ms);

// Clicks, keys, the wheel, touches and context menus: what a window refuses
// while it must not be used.
bool IsUserInputEvent(QEvent::Type type);

}  // namespace velmora::ui
