/*
 * Draws the message-box icons with QPainter into a transparent square pixmap sized in device
 * pixels, so strokes are rasterised at the screen's real resolution. Every shape is placed as a
 * fraction of the logical size, so one set of coordinates serves every size and ratio. The warning
 * kind is a filled triangle with a dark mark and returns early; the other kinds share a filled
 * disc and differ only in the white sign drawn over it.
 */
#include "platform/ui/message_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora::ui {

QPixmap MessageIcon(MessageIconKind kind, int logical_size, qreal device_pixel_ratio) {
  // A zero or negative ratio is treated as 1, so it cannot produce an empty or inverted pixmap.
  const qreal ratio = device_pixel_ratio > 0 ? device_pixel_ratio : 1.0;
  // Rounded up so no logical pixel is cut off: 32 logical pixels at ratio 1.5 give 48 device
  // pixels, and 15 at 1.5 give ceil(22.5) = 23.
  const int device_size = static_cast<int>(std::ceil(logical_size * ratio));
  QPixmap pixmap(device_size, device_size);
  // Set before painting, so the painter's coordinates below are logical pixels, the same unit as
  // s.
  pixmap.setDevicePixelRatio(ratio);
  // A new QPixmap's contents are undefined; the corners outside the shape must show what lies
  // behind the icon.
  pixmap.fill(Qt::transparent);

  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = logical_size;  // drawing in logical pixels; the ratio scales it
  const QColor ink(0xFF, 0xFF, 0xFF);
  // Width scales with the icon, 3.2 at 32 logical pixels. Round caps make drawPoint a round dot of
  // that width, which is how the signs' dots are drawn.
  QPen stroke(ink, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

  if (kind == MessageIconKind::kWarning) {
    // An amber triangle with an exclamation mark.
    QPainterPath triangle;
    triangle.moveTo(s * 0.5, s * 0.06);
    triangle.lineTo(s * 0.96, s * 0.9);
    triangle.lineTo(s * 0.04, s * 0.9);
    triangle.closeSubpath();
    // Outlining in the fill colour with round joins softens the triangle's corners.
    painter.setPen(QPen(QColor(0xFE, 0xA3, 0x07), s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xFE, 0xA3, 0x07));
    painter.drawPath(triangle);
    stroke.setColor(QColor(0x1F, 0x21, 0x26));
    painter.setPen(stroke);
    painter.drawLine(QPointF(s * 0.5, s * 0.36), QPointF(s * 0.5, s * 0.6));
    painter.drawPoint(QPointF(s * 0.5, s * 0.76));
    return pixmap;
  }

  // A filled disc with a sign.
  const QColor disc = kind == MessageIconKind::kError ? QColor(0xC8, 0x40, 0x3D) : QColor(0x2E, 0x6E, 0x92);
  painter.setPen(Qt::NoPen);
  painter.setBrush(disc);
  // Inset by 0.04 on each side so the antialiased edge stays inside the pixmap.
  painter.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
  painter.setPen(stroke);
  painter.setBrush(Qt::NoBrush);
  // Warning has already returned; its case is listed so the switch names every kind.
  switch (kind) {
    case MessageIconKind::kError:
      painter.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
      painter.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
      break;
    case MessageIconKind::kInformation:
      painter.drawPoint(QPointF(s * 0.5, s * 0.28));
      painter.drawLine(QPointF(s * 0.5, s * 0.45), QPointF(s * 0.5, s * 0.74));
      break;
    case MessageIconKind::kQuestion: {
      QPainterPath hook;
      hook.moveTo(s * 0.36, s * 0.38);
      hook.cubicTo(s * 0.36, s * 0.2, s * 0.64, s * 0.2, s * 0.64, s * 0.38);
      hook.cubicTo(s * 0.64, s * 0.5, s * 0.5, s * 0.5, s * 0.5, s * 0.6);
      painter.drawPath(hook);
      painter.drawPoint(QPointF(s * 0.5, s * 0.76));
      break;
    }
    case MessageIconKind::kWarning:
      break;
  }
  return pixmap;
}

}  // namespace velmora::ui
