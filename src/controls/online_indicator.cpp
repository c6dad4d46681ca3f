/*
 * Paints the online mark as a dot centred in the control, at most 10 pixels across: filled with
 * the check colour when checked, a dim ring otherwise.
 */
#include "controls/online_indicator.h"

#include <algorithm>

namespace velmora::controls {

void OnlineIndicatorUI::PaintStatusImage(QPainter& painter) {
  const int size = std::min({10, rect_.width() - 2, rect_.height() - 2});
  if (size <= 0) return;
  const QRectF dot(rect_.left + (rect_.width() - size) / 2.0, rect_.top + (rect_.height() - size) / 2.0, size, size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (GetCheck()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::ToQColor(check_color_));
  } else {
    painter.setPen(QPen(ui::ToQColor(0xFF5A6068), 1.5));
    painter.setBrush(Qt::NoBrush);
  }
  // Inset by half the 1.5-pixel pen width, so the ring's stroke stays inside the dot's square.
  painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
  painter.restore();
}

}  // namespace velmora::controls
