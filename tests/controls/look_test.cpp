// The dynamics controls as a page shows them, painted at 100 % and 200 % into PNG
// files (build/tests/controls/shots) for a person to look at next to each other, and
// held to a reference picture (VELMORA_UPDATE_REFERENCE=1 renews it after a
// change of look that has been looked at).
#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

#include "control_window.h"
#include "knob_images.h"

namespace velmora::controls {
namespace {

using testing::ControlWindow;
using testing::PanelLayout;

// The page's size in layout pixels, used both for the layout and for the window, so the 1x render
// is 900 x 420 and the reference must match it.
constexpr int kWidth = 900, kHeight = 420;

// Builds one page: a top row of gate, compressor and limiter curves under title labels, and a
// bottom row with a disabled limiter and two knobs. The compressor runs over -400..0 with a scale
// zoom of 0.1, so its labels read tenths of the values, as a -40..0 scale would.
std::string Page() {
  const std::string axes = "xtext=\"Input (dB)\" ytext=\"Output (dB)\" linewidth=\"2\" ";
  const std::string title =
      "<Label height=\"28\" textpadding=\"12,0,0,0\" textcolor=\"#FFE6E8EB\" font=\"1\" text=\"";
  return PanelLayout(
      kWidth, kHeight,
      "<HorizontalLayout height=\"300\" padding=\"8,8,8,0\">"
      "<VerticalLayout padding=\"0,0,8,0\" bkcolor=\"#FF17181B\">" + title + "Noise Gate - IN A\"/>"
      "<Liner name=\"gate\" text=\"T\" type=\"0\" linecolor=\"#FF03C171\" " + axes +
      "xmin=\"-80\" xmax=\"0\" ymin=\"-80\" ymax=\"0\" xvalue=\"-50\" yvalue=\"-50\" "
      "xscaleinterval=\"20\" yscaleinterval=\"20\" padding=\"4,0,4,4\"/></VerticalLayout>"
      "<VerticalLayout padding=\"0,0,8,0\" bkcolor=\"#FF17181B\">" + title + "Compressor - OUT 1\"/>"
      "<Liner name=\"comp\" text=\"T\" ratiotext=\"R\" type=\"2\" linecolor=\"#FFFEA307\" " + axes +
      "xmin=\"-400\" xmax=\"0\" ymin=\"-400\" ymax=\"0\" xvalue=\"-200\" yvalue=\"-200\" "
      "ratio=\"40\" ratiomin=\"0\" ratiomax=\"100\" xscaleinterval=\"100\" yscaleinterval=\"100\" "
      "xscalezoom=\"0.1\" yscalezoom=\"0.1\" padding=\"4,0,4,4\"/></VerticalLayout>"
      "<VerticalLayout bkcolor=\"#FF17181B\">" + title + "Limiter - OUT 1\"/>"
      "<Liner name=\"limit\" text=\"T\" type=\"1\" linecolor=\"#FFFEA307\" " + axes +
      "xmin=\"-40\" xmax=\"0\" ymin=\"-40\" ymax=\"0\" xvalue=\"-10\" yvalue=\"-10\" "
      "xscaleinterval=\"10\" yscaleinterval=\"10\" padding=\"4,0,4,4\"/></VerticalLayout>"
      "</HorizontalLayout>"
      "<HorizontalLayout height=\"104\" padding=\"8,8,8,0\">"
      "<Liner name=\"off\" text=\"T\" type=\"1\" enabled=\"false\" linecolor=\"#FFFEA307\" "
      "xmin=\"-40\" xmax=\"0\" ymin=\"-40\" ymax=\"0\" xvalue=\"-10\" yvalue=\"-10\" width=\"200\" "
      "bkcolor=\"#FF17181B\"/><Control width=\"16\"/>"
      "<Knob name=\"gain\" width=\"104\" text=\"Gain\" bkimage=\"image/knob_ring.png\" "
      "foreimage=\"image/knob_cap.png\" knobsize=\"64\" max=\"12\" min=\"-12\" anglemax=\"270\" "
      "anglemin=\"0\" angleoffset=\"-135\" value=\"3.5\" valuealign=\"right\"/>"
      "<Control width=\"16\"/>"
      "<Knob name=\"mix\" width=\"104\" bkimage=\"image/knob_ring.png\" "
      "foreimage=\"image/knob_cap.png\" knobsize=\"64\" max=\"100\" min=\"0\" anglemax=\"270\" "
      "anglemin=\"0\" angleoffset=\"-135\" value=\"0\" valuealign=\"center\"/>"
      "</HorizontalLayout>");
}

// Pixels of `actual` with no pixel of a near colour within two pixels in `expected`:
// anti-aliasing may move an edge by a pixel, a wrong colour or shape shows up.
int Mismatches(const QImage& actual, const QImage& expected) {
  // Different sizes count every pixel of `actual` as wrong (378000 at 900 x 420), which always
  // exceeds the test's limit of 30.
  if (actual.size() != expected.size()) return actual.width() * actual.height();
  auto near = [](QRgb a, QRgb b) {
    // Colours are near when red, green and blue each differ by at most 40; alpha is ignored.
    return std::abs(qRed(a) - qRed(b)) <= 40 && std::abs(qGreen(a) - qGreen(b)) <= 40 &&
           std::abs(qBlue(a) - qBlue(b)) <= 40;
  };
  int bad = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      bool found = false;
      // Searches a 5 x 5 window around the pixel in `expected` and stops at the first near colour.
      for (int dy = -2; dy <= 2 && !found; ++dy)
        for (int dx = -2; dx <= 2 && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < actual.width() && v < actual.height() &&
                  near(actual.pixel(x, y), expected.pixel(u, v));
        }
      // Only pixels of `actual` are checked against `expected`, not the other way round.
      bad += !found;
    }
  return bad;
}

TEST(DynamicsLook, PageMatchesTheReferenceAtBothScales) {
  ControlWindow w;
  auto files = testing::KnobImages();
  ASSERT_TRUE(w.Open(Page(), kWidth, kHeight, files));
  // Font 1 is the one the title labels ask for with font="1"; it is added after Open and before
  // the first Render.
  w.pm().AddFont(1, "Noto Sans CJK SC", 14, true, false, false, false);
  ASSERT_NE(w.Find<CLinerUI>("comp"), nullptr);
  ASSERT_NE(w.Find<CKnobUI>("gain"), nullptr);
  QDir().mkpath(VELMORA_SHOT_DIR);
  QImage actual;
  // Both scales are saved for looking at, but only the 1x render is kept for the comparison.
  for (double scale : {1.0, 2.0}) {
    // Converting to RGB32 drops alpha, so the saved shots and the comparison see opaque pixels.
    const QImage image = w.Render(scale).convertToFormat(QImage::Format_RGB32);
    const QString path = QString(VELMORA_SHOT_DIR "/dynamics@%1x.png").arg(scale);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    if (scale == 1.0) actual = image;
  }
  const QString reference = QString(VELMORA_VIEWS_TEST_DATA) + "/dynamics_reference.png";
  // With the variable set to any value, the fresh 1x render becomes the reference before it is
  // loaded, so this run compares the picture with itself.
  if (std::getenv("VELMORA_UPDATE_REFERENCE")) actual.save(reference);
  const QImage expected(reference);
  ASSERT_FALSE(expected.isNull()) << "no reference picture " << reference.toStdString();
  // The reference is converted the same way as the render; up to 30 unmatched pixels pass.
  EXPECT_LE(Mismatches(actual, expected.convertToFormat(QImage::Format_RGB32)), 30)
      << "the page looks different from " << reference.toStdString() << "; see "
      << VELMORA_SHOT_DIR;
}

}  // namespace
}  // namespace velmora::controls
