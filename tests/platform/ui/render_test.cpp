// Drawing helpers custom controls rely on.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <QBuffer>
#include <QtGlobal>

#include <string>
#include <vector>

#include "platform/ui/message_icons.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/render.h"
#include "ui_fixture.h"

namespace velmora::ui {
namespace {

std::vector<std::string>& Warnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

// A damaged image in the skin is reported once, by name, and nothing is drawn
// for it; a damaged double-size variant gives way to the plain image.
TEST(RenderEngine, DamagedImagesAreReportedOnceAndNotDrawn) {
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(red.save(&buffer, "PNG"));
  std::string truncated = png.toStdString();
  truncated.resize(truncated.size() / 2);
  testing::UseSkin({{"image/damaged.png", truncated},
           {"image/sharp@2x.png", "not an image at all"},
           {"image/sharp.png", png.toStdString()}});

  Warnings().clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.startsWith("skin:")) Warnings().push_back(text.toStdString());  // not the decoder's own
      });
  CPaintManagerUI first, second;
  EXPECT_EQ(first.GetImage("image/damaged.png"), nullptr);
  EXPECT_EQ(second.GetImage("image/damaged.png"), nullptr);  // another window: not again
  const QPixmap* sharp = first.GetImage("image/sharp.png");
  QImage target(8, 8, QImage::Format_ARGB32);
  target.fill(Qt::blue);
  {
    QPainter painter(&target);
    EXPECT_FALSE(CRenderEngine::DrawImageString(painter, &first, {0, 0, 8, 8}, "file='image/damaged.png'"));
  }
  qInstallMessageHandler(previous);

  ASSERT_NE(sharp, nullptr);
  EXPECT_EQ(sharp->devicePixelRatio(), 1.0);
  EXPECT_EQ(target.pixelColor(4, 4), QColor(Qt::blue));  // nothing drawn in its place
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"skin: the image image/damaged.png is damaged and is not drawn",
                                                  "skin: the image image/sharp@2x.png is damaged and is not drawn"}));
}

TEST(RenderEngine, DrawColorBlendsByAlpha) {
  QImage image(10, 10, QImage::Format_ARGB32);
  image.fill(QColor(0, 0, 255));
  {
    QPainter painter(&image);
    CRenderEngine::DrawColor(painter, {0, 0, 5, 10}, 0x80FF0000);  // half red
    CRenderEngine::DrawColor(painter, {5, 0, 10, 10}, 0x00FF0000);  // fully transparent
  }
  const QColor mixed = image.pixelColor(2, 2);
  EXPECT_NEAR(mixed.red(), 128, 2);
  EXPECT_NEAR(mixed.blue(), 127, 2);
  EXPECT_EQ(image.pixelColor(7, 7), QColor(0, 0, 255));
}

TEST(RenderEngine, CardinalCurveUsesTheWindowsControlPoints) {
  // Through (0,0), (10,10), (20,0) at tension 0.5: each control point moves 0.15 of
  // the neighbours' chord; the ends use the end point as its own neighbour.
  const QPainterPath path = CRenderEngine::CurvePath({{0, 0}, {10, 10}, {20, 0}});
  ASSERT_EQ(path.elementCount(), 7);  // move, then two cubic segments of three elements
  auto at = [&](int i) { return QPointF(path.elementAt(i).x, path.elementAt(i).y); };
  EXPECT_EQ(at(0), QPointF(0, 0));
  EXPECT_EQ(at(1), QPointF(1.5, 1.5));   // P0 + 0.15 (P1 - P0)
  EXPECT_EQ(at(2), QPointF(7, 10));      // P1 - 0.15 (P2 - P0)
  EXPECT_EQ(at(3), QPointF(10, 10));
  EXPECT_EQ(at(4), QPointF(13, 10));     // P1 + 0.15 (P2 - P0)
  EXPECT_EQ(at(5), QPointF(18.5, 1.5));  // P2 - 0.15 (P2 - P1)
  EXPECT_EQ(at(6), QPointF(20, 0));
  // Tension 0 gives straight segments; one point or none draws nothing that fails.
  const QPainterPath flat = CRenderEngine::CurvePath({{0, 0}, {10, 10}}, 0.0);
  EXPECT_EQ(QPointF(flat.elementAt(1).x, flat.elementAt(1).y), QPointF(0, 0));
  EXPECT_EQ(CRenderEngine::CurvePath({{3, 4}}).elementCount(), 1);
  EXPECT_TRUE(CRenderEngine::CurvePath({}).isEmpty());
}

TEST(RenderEngine, TextAlignmentFlagsPlaceTheText) {
  auto ink_columns = [](UINT style) {
    QImage image(200, 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      CRenderEngine::DrawTextA(painter, nullptr, {0, 0, 200, 20}, "Gain", 0xFFFFFFFF, 0,
                               style | DT_VCENTER | DT_SINGLELINE);
    }
    int first = -1, last = -1;
    for (int x = 0; x < 200; ++x)
      for (int y = 0; y < 20; ++y)
        if (image.pixelColor(x, y).red() > 128) {
          if (first < 0) first = x;
          last = x;
        }
    return std::pair{first, last};
  };
  const auto left = ink_columns(DT_LEFT), center = ink_columns(DT_CENTER), right = ink_columns(DT_RIGHT);
  ASSERT_GE(left.first, 0);
  EXPECT_LT(left.first, 4);
  EXPECT_GT(right.second, 195);
  EXPECT_NEAR((center.first + center.second) / 2.0, 100, 4);
}

// The home strip's delay value in its 42 px box: a line wider than its box is
// drawn smaller, whole, rather than losing both ends; one that fits is left as it is.
TEST(RenderEngine, ALineWiderThanItsBoxIsDrawnSmallerNotCut) {
  const struct {
    const char* text;
    int box_width;
    bool shrinks;
  } cases[] = {{"288.12cm", 42, true}, {"0.5ms", 42, false}, {"OFF", 42, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Drawn in the middle of a wider image, so that ink outside the box shows.
    QImage image(c.box_width + 40, 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      CRenderEngine::DrawTextA(painter, nullptr, {20, 0, 20 + c.box_width, 20}, c.text, 0xFFFFFFFF, 0,
                               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y).red() > 96) {
          if (first < 0) first = x;
          last = x;
        }
    ASSERT_GE(first, 0);
    // Drawing clips at the box: a cut line has ink on the box's edges.
    EXPECT_GT(first, 20) << "cut at the left";
    EXPECT_LT(last, 20 + c.box_width - 1) << "cut at the right";
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(12);
    EXPECT_EQ(QFontMetrics(font).horizontalAdvance(c.text) > c.box_width, c.shrinks);
  }
}

TEST(MessageIcons, AreDrawnAtTheScreensPixelRatioNotScaledUp) {
  for (MessageIconKind kind : {MessageIconKind::kInformation, MessageIconKind::kQuestion,
                               MessageIconKind::kWarning, MessageIconKind::kError}) {
    const QImage sharp = MessageIcon(kind, 40, 2.0).toImage();
    EXPECT_EQ(sharp.size(), QSize(80, 80));
    EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
    // Drawn again for 200 %, not the 100 % picture blown up (blocks of 2 x 2).
    const QImage blown_up = MessageIcon(kind, 40, 1.0).toImage().scaled(80, 80, Qt::IgnoreAspectRatio,
                                                                        Qt::FastTransformation);
    int differing = 0, soft_edge = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x) {
        differing += sharp.pixel(x, y) != blown_up.pixel(x, y);
        const int alpha = qAlpha(sharp.pixel(x, y));
        soft_edge += alpha > 0 && alpha < 255;
      }
    EXPECT_GT(differing, 100);
    EXPECT_GT(soft_edge, 40);  // anti-aliased outline
  }
}

}  // namespace
}  // namespace velmora::ui
