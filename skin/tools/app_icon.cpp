// velmora-app-icon FOLDER: draws the application's icon for the desktop menu into
// FOLDER in the freedesktop "hicolor" layout: scalable/apps/velmora.svg and
// NxN/apps/velmora.png for the usual sizes. One description, two renderers: the
// PNGs are painted with QPainter, the SVG is written from the same shapes, so the
// two never drift apart.
//
// The drawing: a mixing-desk strip of three faders on the console's panel colour,
// the caps in the colours the console uses for inputs, selection and outputs.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kGrid = 256;  // the shapes' coordinates

struct Shape {
  enum Kind { kRoundedRect, kLine } kind;
  QRectF rect;    // a rectangle, or a line from its top-left to its bottom-right
  double radius;  // corner radius of a rectangle
  QColor fill;    // Qt::transparent: none
  QColor stroke;  // Qt::transparent: none
  double stroke_width;
};

std::vector<Shape> IconShapes() {
  const QColor panel(0x1F, 0x21, 0x26), border(0x36, 0x3A, 0x42), track(0x5A, 0x60, 0x68);
  const QColor input(0x03, 0xC1, 0x71), accent(0x7D, 0xC8, 0xFA), output(0xFE, 0xA3, 0x07);
  const QColor none(Qt::transparent);
  std::vector<Shape> shapes = {
      {Shape::kRoundedRect, QRectF(18, 18, 220, 220), 48, panel, border, 8},
  };
  const double columns[] = {76, 128, 180};
  const double caps[] = {154, 94, 126};  // the faders' positions, centre of the cap
  const QColor colours[] = {input, accent, output};
  for (int i = 0; i < 3; ++i)
    shapes.push_back({Shape::kLine, QRectF(QPointF(columns[i], 60), QPointF(columns[i], 196)), 0, none, track, 10});
  for (int i = 0; i < 3; ++i)
    shapes.push_back({Shape::kRoundedRect, QRectF(columns[i] - 22, caps[i] - 14, 44, 28), 8, colours[i], none, 0});
  return shapes;
}

void Paint(QPainter& painter, const Shape& s) {
  QPen pen(Qt::NoPen);
  if (s.stroke.alpha() != 0) {
    pen = QPen(s.stroke, s.stroke_width);
    pen.setCapStyle(Qt::RoundCap);
  }
  painter.setPen(pen);
  painter.setBrush(s.fill.alpha() != 0 ? QBrush(s.fill) : Qt::NoBrush);
  if (s.kind == Shape::kLine) painter.drawLine(s.rect.topLeft(), s.rect.bottomRight());
  else painter.drawRoundedRect(s.rect, s.radius, s.radius);
}

QString SvgPaint(const Shape& s) {
  QString out = QString(" fill=\"%1\"").arg(s.fill.alpha() != 0 ? s.fill.name() : "none");
  if (s.stroke.alpha() != 0)
    out += QString(" stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\"").arg(s.stroke.name()).arg(s.stroke_width);
  return out;
}

QString Svg(const std::vector<Shape>& shapes) {
  QString svg = QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
                    .arg(kGrid);
  for (const Shape& s : shapes) {
    if (s.kind == Shape::kLine)
      svg += QString("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"")
                 .arg(s.rect.left()).arg(s.rect.top()).arg(s.rect.right()).arg(s.rect.bottom());
    else
      svg += QString("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"")
                 .arg(s.rect.x()).arg(s.rect.y()).arg(s.rect.width()).arg(s.rect.height()).arg(s.radius);
    svg += SvgPaint(s) + "/>\n";
  }
  return svg + "</svg>\n";
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) return true;
  std::fprintf(stderr, "velmora-app-icon: cannot write %s\n", path.toLocal8Bit().constData());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-app-icon FOLDER\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  const std::vector<Shape> shapes = IconShapes();

  QDir().mkpath(root + "/scalable/apps");
  if (!Write(root + "/scalable/apps/velmora.svg", Svg(shapes).toUtf8())) return 1;

  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kGrid, size / kGrid);
    for (const Shape& s : shapes) Paint(painter, s);
    painter.end();
    const QString folder = QString("%1/%2x%2/apps").arg(root).arg(size);
    QDir().mkpath(folder);
    if (!image.save(folder + "/velmora.png", "PNG")) {
      std::fprintf(stderr, "velmora-app-icon: cannot write %s/velmora.png\n", folder.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
