#pragma once
// Running the event loop for a while with user input refused: timers, posted
// messages and painting go on, but clicks, keys and the wheel are dropped (not
// deferred), as on a window that is disabled for that time. Used where the program
// waits in the middle of an operation that a second click must not start again
// (the pauses of a scan's start, the wait for a quiet line before a port switch).
//
// User-interface thread only.

#include <QEvent>
#include <QPoint>

namespace velmora::ui {

void RunWithoutUserInput(int ms);

// Clicks, keys, the wheel, touches and context menus: what a window refuses
// while it must not be used.
bool IsUserInputEvent(QEvent::Type type);

// A choice was just made in a popup list (a combo's, a menu's) that is gone
// now: the rest of a double click at the same spot lands on whatever lay under
// the list (a mute, a matrix point) and must not reach it. Presses and
// releases near `global` are dropped for the system's double-click interval.
void SwallowClickAfterPopup(const QPoint& global);

}  // namespace velmora::ui
