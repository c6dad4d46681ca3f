#pragma once
// Where a window goes back to: a remembered geometry kept within what a screen
// has room for, so that a window left on a screen since unplugged, or saved at
// another scale factor, never opens with its title bar or buttons out of reach.

#include <QRect>
#include <QSize>

namespace velmora::ui {

// `wanted` at most the size of `area` (and at least `minimum` where `area`
// holds it), moved by the least that puts it whole within `area`. An empty
// `area` (no screen known) changes nothing.
QRect KeptWithin(const QRect& wanted, const QRect& area, const QSize& minimum);

// The available area (the screen less the desktop's panels) of the screen
// holding the centre of `wanted`, else of the primary screen.
QRect AvailableAreaFor(const QRect& wanted);

}  // namespace velmora::ui
