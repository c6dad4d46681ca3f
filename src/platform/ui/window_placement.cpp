/*
 * Keeps a remembered window rectangle on a screen: AvailableAreaFor picks the available area of
 * the screen under the rectangle's centre, and KeptWithin clamps the rectangle's size and then its
 * position into that area.
 */
#include "platform/ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace velmora::ui {

QRect KeptWithin(const QRect& wanted, const QRect& area, const QSize& minimum) {
  if (area.isEmpty()) return wanted;
  // The lower bound is the minimum capped at the area, so clamp's bounds never cross; a wanted
  // width of 2000 in a 1920-wide area gives 1920.
  const int width = std::clamp(wanted.width(), std::min(minimum.width(), area.width()), area.width());
  const int height = std::clamp(wanted.height(), std::min(minimum.height(), area.height()), area.height());
  // Width is now at most the area's, so this range is never empty; with area left 0, width 1920,
  // window width 800 and wanted x 1500, x becomes 1120.
  const int x = std::clamp(wanted.x(), area.left(), area.left() + area.width() - width);
  const int y = std::clamp(wanted.y(), area.top(), area.top() + area.height() - height);
  return {x, y, width, height};
}

QRect AvailableAreaFor(const QRect& wanted) {
  QScreen* screen = QGuiApplication::screenAt(wanted.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace velmora::ui
