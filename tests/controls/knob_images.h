#pragma once
// Knob artwork for the tests, drawn here rather than kept as binary files: a
// 270-degree scale ring (background) and a cap with a pointer at twelve o'clock
// (foreground), in the console's dark palette. Both at 1x and 2x.

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>
#include <string>

namespace velmora::controls::testing {

inline constexpr QRgb kKnobPointer = qRgb(0x7D, 0xC8, 0xFA);  // the accent colour
inline constexpr QRgb kKnobTrack = qRgb(0x5A, 0x60, 0x68);

inline std::string Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The ring: ticks every 27 degrees from seven to five o'clock, `side` pixels square.
inline QImage KnobRing(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double c = side / 2.0, unit = side / 96.0;
  p.setPen(QPen(QColor(0x36, 0x3A, 0x42), 3 * unit, Qt::SolidLine, Qt::FlatCap));
  const QRectF arc(c - 38 * unit, c - 38 * unit, 76 * unit, 76 * unit);
  p.drawArc(arc, -45 * 16, 270 * 16);  // Qt's angles run counter-clockwise from three o'clock
  p.setPen(QPen(QColor(kKnobTrack), 1.5 * unit, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i <= 10; ++i) {
    const double a = (225.0 - 27.0 * i) * std::acos(-1.0) / 180.0;
    const QPointF dir(std::cos(a), -std::sin(a));
    p.drawLine(QPointF(c, c) + dir * 42 * unit, QPointF(c, c) + dir * (i % 5 == 0 ? 47 : 45) * unit);
  }
  return image;
}

// The cap: a shaded disc with a pointer upwards, `side` pixels square.
inline QImage KnobCap(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double c = side / 2.0, unit = side / 64.0;
  QLinearGradient shade(0, 0, 0, side);
  shade.setColorAt(0, QColor(0x44, 0x48, 0x50));
  shade.setColorAt(1, QColor(0x22, 0x24, 0x29));
  p.setPen(QPen(QColor(0x15, 0x16, 0x19), 1.5 * unit));
  p.setBrush(shade);
  p.drawEllipse(QPointF(c, c), 30 * unit, 30 * unit);
  p.setPen(QPen(QColor(0x2A, 0x2D, 0x33), 1 * unit));
  p.setBrush(QColor(0x2A, 0x2D, 0x33));
  p.drawEllipse(QPointF(c, c), 22 * unit, 22 * unit);
  p.setPen(QPen(QColor(kKnobPointer), 3.5 * unit, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(c, c - 26 * unit), QPointF(c, c - 12 * unit));
  return image;
}

// The skin files of the knob images.
inline std::map<std::string, std::string> KnobImages() {
  return {{"image/knob_ring.png", Png(KnobRing(96))},
          {"image/knob_ring@2x.png", Png(KnobRing(192))},
          {"image/knob_cap.png", Png(KnobCap(64))},
          {"image/knob_cap@2x.png", Png(KnobCap(128))}};
}

}  // namespace velmora::controls::testing
