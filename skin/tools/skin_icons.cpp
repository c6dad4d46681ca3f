// velmora-skin-icons FOLDER: draws the console's navigation icons, channel-list
// backgrounds and check boxes into FOLDER/image, at 1x and 2x ("@2x"), from one description each.
// Every icon is 1.5 px strokes on a 24 px grid, in three states (normal, hot,
// pushed) and two looks: closed (a page not shown) and open ("_selected").
//
// The images are committed under skin/image; run this after changing a drawing:
//   build/skin/velmora-skin-icons skin
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

using Draw = std::function<void(QPainter&)>;

// The drawings, on a 24 x 24 grid.
const std::map<std::string, Draw>& Icons() {
  // Built once on the first call and kept for the program's life. The map orders the stems by
  // name, so main writes them alphabetically. Each lambda draws with the pen and brush DrawIcon
  // set up, a 1.5 px round stroke and no brush, in 24-grid coordinates.
  static const std::map<std::string, Draw> icons = {
      {"home", [](QPainter& p) {
         p.drawPolyline(QPolygonF({{4, 11}, {12, 4}, {20, 11}}));
         p.drawPolyline(QPolygonF({{6.5, 9.5}, {6.5, 19.5}, {17.5, 19.5}, {17.5, 9.5}}));
         p.drawRect(QRectF(10.5, 13.5, 3, 6));
       }},
      {"input", [](QPainter& p) {  // a signal entering the chain
         p.drawLine(QPointF(3, 12), QPointF(14, 12));
         p.drawPolyline(QPolygonF({{10, 8}, {14, 12}, {10, 16}}));
         p.drawPolyline(QPolygonF({{16, 4.5}, {20.5, 4.5}, {20.5, 19.5}, {16, 19.5}}));
       }},
      {"output", [](QPainter& p) {  // a signal leaving the chain
         p.drawPolyline(QPolygonF({{8, 4.5}, {3.5, 4.5}, {3.5, 19.5}, {8, 19.5}}));
         p.drawLine(QPointF(9, 12), QPointF(20, 12));
         p.drawPolyline(QPolygonF({{16, 8}, {20, 12}, {16, 16}}));
       }},
      {"noise_gate", [](QPainter& p) {  // closed below the threshold, open above
         p.drawPolyline(QPolygonF({{3, 18}, {9, 18}, {9, 7}, {21, 7}}));
         p.drawLine(QPointF(9, 20.5), QPointF(9, 21.5));
         p.drawLine(QPointF(3, 12.5), QPointF(6, 12.5));
       }},
      {"input_eq", [](QPainter& p) {
         QPainterPath path(QPointF(3, 14));
         path.cubicTo(QPointF(7, 14), QPointF(7, 6), QPointF(11, 6));
         path.cubicTo(QPointF(15, 6), QPointF(14, 17), QPointF(18, 17));
         path.lineTo(QPointF(21, 17));
         p.drawPath(path);
         p.drawLine(QPointF(3, 20.5), QPointF(21, 20.5));
       }},
      {"output_eq", [](QPainter& p) {
         QPainterPath path(QPointF(3, 18));
         path.cubicTo(QPointF(6, 18), QPointF(6, 10), QPointF(9, 10));
         path.lineTo(QPointF(15, 10));
         path.cubicTo(QPointF(18, 10), QPointF(18, 18), QPointF(21, 18));
         p.drawPath(path);
         p.drawLine(QPointF(3, 4.5), QPointF(21, 4.5));
       }},
      {"input_delay", [](QPainter& p) {
         // A stopwatch face: radius 8 about (12, 12.5) spans y 4.5 to 20.5, which leaves room for
         // the crown line at y 2.5.
         p.drawEllipse(QPointF(12, 12.5), 8, 8);
         p.drawPolyline(QPolygonF({{12, 8}, {12, 12.5}, {15, 14.5}}));
         p.drawLine(QPointF(10, 2.5), QPointF(14, 2.5));
       }},
      {"output_delay", [](QPainter& p) {
         p.drawEllipse(QPointF(12, 12.5), 8, 8);
         // Same as input_delay except that the hand ends at x 9, left of centre, instead of x 15.
         p.drawPolyline(QPolygonF({{12, 8}, {12, 12.5}, {9, 14.5}}));
         p.drawLine(QPointF(10, 2.5), QPointF(14, 2.5));
       }},
      {"matrix_mix", [](QPainter& p) {
         for (int i = 0; i < 3; ++i)
           for (int j = 0; j < 3; ++j) {
             // Cells 4 px wide at a 6 px step start at x 4, 10 and 16, so the last ends at 20.
             // Diagonal cells are filled with the pen's colour through fillRect because DrawIcon
             // sets no brush; the rest are outlined.
             const QRectF cell(4 + j * 6, 4 + i * 6, 4, 4);
             if (i == j) p.fillRect(cell, p.pen().color());
             else p.drawRect(cell);
           }
       }},
      {"comp", [](QPainter& p) {  // a transfer curve bending at the threshold
         p.drawPolyline(QPolygonF({{3.5, 20.5}, {3.5, 3.5}}));
         p.drawPolyline(QPolygonF({{3.5, 20.5}, {20.5, 20.5}}));
         p.drawPolyline(QPolygonF({{5, 19}, {12, 12}, {20, 8.5}}));
       }},
      {"limit", [](QPainter& p) {  // a hard ceiling
         p.drawPolyline(QPolygonF({{3.5, 20.5}, {3.5, 3.5}}));
         p.drawPolyline(QPolygonF({{3.5, 20.5}, {20.5, 20.5}}));
         p.drawPolyline(QPolygonF({{5, 19}, {12, 9}, {20, 9}}));
         p.drawLine(QPointF(12, 6), QPointF(20, 6));
       }},
      {"energy", [](QPainter& p) {  // level meters
         const double heights[] = {8, 14, 11, 16};
         // Bars 2.5 px wide at a 4.5 px step sit at x 4, 8.5, 13 and 17.5. All end at y 20; the
         // 16-high bar starts at y 4.
         for (int i = 0; i < 4; ++i) p.drawRect(QRectF(4 + i * 4.5, 20 - heights[i], 2.5, heights[i]));
       }},
  };
  return icons;
}

// Colours of the three states, closed and open.
struct Look {
  // Appended to the stem: kClosed adds nothing ("home"), kOpen gives "home_selected".
  const char* suffix;
  QColor normal, hot, pushed;
};
const Look kClosed{"", QColor(0x9A, 0xA0, 0xA8), QColor(0xE6, 0xE8, 0xEB), QColor(0x7D, 0xC8, 0xFA)};
const Look kOpen{"_selected", QColor(0x7D, 0xC8, 0xFA), QColor(0xA8, 0xDB, 0xFC), QColor(0x5C, 0xB6, 0xF2)};

// Reports the failure on stderr; every caller stops at the first false.
bool Save(const QImage& image, const QString& path) {
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "velmora-skin-icons: cannot write %s\n", path.toLocal8Bit().constData());
  return false;
}

bool DrawIcon(const QString& folder, const std::string& stem, const Draw& draw, const std::string& file,
              const QColor& color) {
  for (int scale : {1, 2}) {
    // Each scale starts from a fully transparent image, so antialiased edges blend into nothing
    // rather than into a background.
    QImage image(24 * scale, 24 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling the painter lets the 24-grid drawings fill 48 px at 2x; the 1.5 px pen scales with
    // it to 3 device pixels.
    painter.scale(scale, scale);
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    // The painter is ended before the image is saved.
    painter.end();
    const QString name = QString::fromStdString(file) + (scale == 2 ? "@2x.png" : ".png");
    if (!Save(image, folder + "/" + name)) return false;
  }
  (void)stem;
  return true;
}

// A channel-list element's background: a rounded panel, with the side's colour
// along the left edge when selected. Drawn 9-slice friendly (corner='6,6,6,6').
bool DrawChannel(const QString& folder, const char* side, const QColor& accent) {
  for (bool selected : {false, true})
    for (int scale : {1, 2}) {
      // Written in the order closed 1x, closed 2x, selected 1x, selected 2x, for each side.
      QImage image(48 * scale, 28 * scale, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.scale(scale, scale);
      painter.setPen(QPen(selected ? accent : QColor(0x36, 0x3A, 0x42), 1));
      painter.setBrush(selected ? QColor(0x24, 0x37, 0x46) : QColor(0x2A, 0x2D, 0x33));
      // The 0.5 offset with a 47 x 27 size puts the 1 px border's outer edge on the image edge:
      // 0.5 ± 0.5 covers pixels 0 to 1.
      painter.drawRoundedRect(QRectF(0.5, 0.5, 47, 27), 4, 4);
      // The accent strip runs from y 6 to 22, inside the 6 px corner insets of a 28 px height (28
      // − 6 = 22), so 9-slice stretching only lengthens it.
      if (selected) painter.fillRect(QRectF(1, 6, 3, 16), accent);
      painter.end();
      const QString name = QString("channel_%1%2%3").arg(side, selected ? "_selected" : "",
                                                          scale == 2 ? "@2x.png" : ".png");
      if (!Save(image, folder + "/" + name)) return false;
    }
  return true;
}

// The copy dialog's row check box, 16 x 16: an empty rounded box, or the box
// filled with the accent and a tick.
bool DrawCheckBox(const QString& folder) {
  for (bool checked : {false, true})
    for (int scale : {1, 2}) {
      QImage image(16 * scale, 16 * scale, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.scale(scale, scale);
      // Checked draws border and fill in the same accent; unchecked uses a grey border on the dark
      // panel fill.
      painter.setPen(QPen(checked ? QColor(0x7D, 0xC8, 0xFA) : QColor(0x5A, 0x60, 0x68), 1));
      painter.setBrush(checked ? QColor(0x7D, 0xC8, 0xFA) : QColor(0x2A, 0x2D, 0x33));
      painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
      if (checked) {
        // A dark 2 px tick so it reads against the light accent fill.
        QPen tick(QColor(0x17, 0x18, 0x1B), 2);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        painter.setPen(tick);
        painter.drawPolyline(QPolygonF({{4, 8.5}, {7, 11.5}, {12, 5}}));
      }
      painter.end();
      const QString name = QString("%1%2").arg(checked ? "checked" : "unchecked", scale == 2 ? "@2x.png" : ".png");
      if (!Save(image, folder + "/" + name)) return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QGuiApplication is created, so the tool runs without a display; only QImage and
  // QPainter are used.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // A usage error exits with 2, a write failure with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-skin-icons SKIN_FOLDER\n");
    return 2;
  }
  // The images go into the image subfolder of the skin folder. The mkpath result is not checked; a
  // folder that cannot be made shows up as the first failed Save.
  const QString folder = QString::fromLocal8Bit(argv[1]) + "/image";
  QDir().mkpath(folder);
  // Each of the 12 stems gives 2 looks × 3 states × 2 scales = 12 files, 144 in all.
  for (const auto& [stem, draw] : Icons())
    for (const Look& look : {kClosed, kOpen}) {
      const std::string base = stem + look.suffix;
      // The || chain stops at the first failed write, so a failure leaves the remaining files
      // unwritten.
      if (!DrawIcon(folder, stem, draw, base, look.normal) ||
          !DrawIcon(folder, stem, draw, base + "_hot", look.hot) ||
          !DrawIcon(folder, stem, draw, base + "_pushed", look.pushed))
        return 1;
    }
  // The two channel sides take the green and orange accents; with the check boxes this adds 8 + 4
  // files.
  if (!DrawChannel(folder, "input", QColor(0x03, 0xC1, 0x71)) ||
      !DrawChannel(folder, "output", QColor(0xFE, 0xA3, 0x07)) || !DrawCheckBox(folder))
    return 1;
  return 0;
}
