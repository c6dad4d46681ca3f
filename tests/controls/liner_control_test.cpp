// The dynamics curve control in a window: what it paints for each shape and state,
// and what drags, keys and the wheel do to it.
#include <gtest/gtest.h>

#include "control_window.h"

namespace velmora::controls {
namespace {

using testing::ControlWindow;
using testing::CountPixels;
using testing::Near;
using testing::PanelLayout;

constexpr QRgb kLine = qRgb(0xFE, 0xA3, 0x07);    // the layout's curve colour
constexpr QRgb kHandle = qRgb(0xD4, 0xD4, 0xD4);
constexpr QRgb kGrid = qRgb(0x5C, 0x5C, 0x5C);

// A curve over -40..0 dB on both axes with scales and titles, its threshold handle
// labelled "T" unless `labelled` is false; `extra` adds attributes.
std::string CurveLayout(const std::string& extra, bool labelled) {
  return PanelLayout(320, 260,
                     std::string("<Liner name=\"curve\" ") + (labelled ? "text=\"T\" " : "") +
                     "ratiotext=\"R\" linecolor=\"#FFFEA307\" "
                     "linewidth=\"2\" xmin=\"-40\" xmax=\"0\" ymin=\"-40\" ymax=\"0\" "
                     "ratiomin=\"0\" ratiomax=\"100\" xscaleinterval=\"10\" yscaleinterval=\"10\" "
                     "xtext=\"Input (dB)\" ytext=\"Output (dB)\" " + extra + "/>");
}

class LinerControl : public ::testing::Test {
 protected:
  void Build(const std::string& extra, bool labelled = true) {
    ASSERT_TRUE(w.Open(CurveLayout(extra, labelled), 320, 260));
    curve = w.Find<CLinerUI>("curve");
    ASSERT_NE(curve, nullptr);
    image = w.Render();
    plot = curve->GetPlotRect();
    ASSERT_FALSE(plot.empty());
  }
  // The pixel of a level on each axis.
  int X(int db) const { return plot.left + (db + 40) * plot.width() / 40; }
  int Y(int db) const { return plot.top + (-db) * plot.height() / 40; }
  static int Centre(int low, int high) { return (low + high) / 2; }
  // The plot and the handles' overhang to the right, where no scale text is drawn.
  std::function<bool(int, int)> InPlot() const {
    return [p = plot](int x, int y) {
      return x > p.left + 2 && x < p.right + 12 && y > p.top - 2 && y < p.bottom - 2;
    };
  }

  ControlWindow w;
  CLinerUI* curve = nullptr;
  QImage image;
  ui::UiRect plot;
};

TEST_F(LinerControl, LimiterRisesOneToOneThenRunsFlatToTheRightEdge) {
  Build("type=\"1\" xvalue=\"-10\" yvalue=\"-10\"");
  const ui::UiRect handle = curve->GetPointHitRect();
  EXPECT_EQ(Centre(handle.left, handle.right), X(-10));
  EXPECT_EQ(Centre(handle.top, handle.bottom), Y(-10));
  EXPECT_TRUE(Near(image, X(-30), Y(-30), kLine));            // on the 1:1 segment
  EXPECT_TRUE(Near(image, plot.right - 2, Y(-10), kLine));    // flat at the threshold
  EXPECT_FALSE(Near(image, plot.right - 2, Y(-5), kLine));    // nothing above it
  EXPECT_TRUE(Near(image, handle.right - 3, Y(-10), kHandle));
  EXPECT_TRUE(Near(image, X(-20), plot.top, kGrid));          // a grid row
}

TEST_F(LinerControl, CompressorRatioFiftyEndsHalfwayBetweenThresholdAndTop) {
  Build("type=\"2\" xvalue=\"-20\" yvalue=\"-20\" ratio=\"50\"");
  const ui::UiRect ratio = curve->GetRatioHitRect();
  EXPECT_EQ(Centre(ratio.left, ratio.right), plot.right);
  EXPECT_EQ(Centre(ratio.top, ratio.bottom), Centre(plot.top, Y(-20)));
  EXPECT_TRUE(Near(image, X(-10), Centre(Y(-20), Centre(plot.top, Y(-20))), kLine, 60));
}

TEST_F(LinerControl, APointOutsideTheRangesDrawsScalesButNoCurveOrHandles) {
  Build("type=\"1\" xvalue=\"-50\" yvalue=\"-50\"");
  EXPECT_EQ(CountPixels(image, kLine), 0);
  EXPECT_EQ(CountPixels(image, kHandle, 8, InPlot()), 0);
  EXPECT_GT(CountPixels(image, kGrid, 8), 100);
  EXPECT_TRUE(curve->GetPointHitRect().empty());
  EXPECT_TRUE(curve->GetRatioHitRect().empty());
  // The owner's SetPoint refuses it too, and keeps what it had.
  curve->SetPoint(-50, -10);
  EXPECT_EQ(curve->GetPoint(), std::make_pair(-50, -50));
  curve->SetPoint(-12, -12);
  EXPECT_EQ(curve->GetPoint(), std::make_pair(-12, -12));
}

TEST_F(LinerControl, DraggingTheThresholdFollowsTheMouseAndReportsIt) {
  Build("type=\"1\" xvalue=\"-10\" yvalue=\"-10\"");
  w.pm().MouseDown(X(-10), Y(-10), false);
  w.pm().MouseMove(X(-10), Y(-20));
  EXPECT_EQ(curve->GetPoint(), std::make_pair(-20, -20));
  EXPECT_EQ(w.Count("valuechanged"), 1);
  w.pm().MouseUp(X(-10), Y(-20));
  EXPECT_EQ(w.Count("click"), 1);
  // Released: moving no longer drags.
  w.pm().MouseMove(X(-10), Y(-30));
  EXPECT_EQ(curve->GetPoint(), std::make_pair(-20, -20));
}

TEST_F(LinerControl, DraggingTheRatioChangesItUnlessTheThresholdIsAtTheTop) {
  Build("type=\"2\" xvalue=\"-20\" yvalue=\"-20\" ratio=\"50\"");
  const ui::UiRect handle = curve->GetRatioHitRect();
  w.pm().MouseDown(Centre(handle.left, handle.right) - 1, Centre(handle.top, handle.bottom), false);
  w.pm().MouseMove(plot.right - 1, Y(-20));  // down to the threshold's row: 1:1
  EXPECT_EQ(curve->GetRatio(), 100);
  EXPECT_EQ(w.Count("valuechanged"), 1);
  w.pm().MouseUp(plot.right - 1, Y(-20));

  // With the threshold at 0 dB every height is the same ratio: nothing changes.
  // (The owner puts the point off the diagonal, so that the threshold handle does
  // not cover the ratio handle in the top right corner.)
  curve->SetPoint(-20, 0);
  w.Render();
  const ui::UiRect top = curve->GetRatioHitRect();
  w.pm().MouseDown(Centre(top.left, top.right) - 1, Centre(top.top, top.bottom), false);
  w.pm().MouseMove(plot.right - 1, Y(-20));
  EXPECT_EQ(curve->GetRatio(), 100);
  EXPECT_EQ(w.Count("valuechanged"), 1);
}

TEST_F(LinerControl, WithoutATextTheThresholdCannotBeDraggedButKeysAndWheelMoveIt) {
  Build("type=\"1\" xvalue=\"-10\" yvalue=\"-10\" ystep=\"2\"", /*labelled=*/false);
  EXPECT_TRUE(curve->GetPointHitRect().empty());
  w.pm().MouseDown(X(-10), Y(-10), false);  // also gives the curve the focus
  w.pm().MouseMove(X(-10), Y(-20));
  w.pm().MouseUp(X(-10), Y(-20));
  EXPECT_EQ(curve->GetPoint(), std::make_pair(-10, -10));
  EXPECT_EQ(w.Count("valuechanged"), 0);

  ASSERT_EQ(w.pm().GetFocus(), curve);
  struct Step { int key; int value; } steps[] = {
      {ui::VK_UP, -8}, {ui::VK_RIGHT, -6}, {ui::VK_DOWN, -8}, {ui::VK_LEFT, -10}};
  for (const Step& s : steps) {
    w.pm().KeyDown(s.key);
    EXPECT_EQ(curve->GetPoint(), std::make_pair(s.value, s.value)) << s.key;
  }
  w.pm().Wheel(X(-10), Y(-10), false);
  EXPECT_EQ(curve->GetPoint(), std::make_pair(-12, -12));
  EXPECT_EQ(w.Count("valuechanged"), 5);
  // At the range's end a step is refused whole, and reports nothing.
  curve->SetPoint(-1, -1);
  w.pm().KeyDown(ui::VK_UP);
  EXPECT_EQ(curve->GetPoint(), std::make_pair(-1, -1));
  EXPECT_EQ(w.Count("valuechanged"), 5);
}

TEST_F(LinerControl, ShowControlFalseDrawsTheCurveWithoutHandlesAndIgnoresInput) {
  Build("type=\"1\" xvalue=\"-10\" yvalue=\"-10\" showcontrol=\"false\"");
  EXPECT_GT(CountPixels(image, kLine), 100);
  EXPECT_EQ(CountPixels(image, kHandle, 8, InPlot()), 0);
  w.pm().MouseDown(X(-10), Y(-10), false);
  w.pm().MouseMove(X(-10), Y(-20));
  w.pm().MouseUp(X(-10), Y(-20));
  w.pm().KeyDown(ui::VK_UP);
  w.pm().Wheel(X(-10), Y(-10), true);
  EXPECT_EQ(curve->GetPoint(), std::make_pair(-10, -10));
  EXPECT_EQ(w.Count("valuechanged"), 0);
}

TEST_F(LinerControl, ADisabledCurveShowsOnlyTheDiagonal) {
  Build("type=\"1\" xvalue=\"-10\" yvalue=\"-10\" enabled=\"false\"");
  // Every curve pixel lies on the diagonal from bottom left to top right.
  const int off_diagonal = CountPixels(image, kLine, 24, [&](int x, int y) {
    const int diagonal_y = plot.bottom - (x - plot.left) * plot.height() / plot.width();
    return std::abs(y - diagonal_y) > 3;
  });
  EXPECT_EQ(off_diagonal, 0);
  EXPECT_TRUE(Near(image, X(-20), Y(-20), kLine));
  EXPECT_EQ(CountPixels(image, kHandle, 8, InPlot()), 0);
  EXPECT_GT(CountPixels(image, kGrid, 8), 100);  // scales stay
  w.pm().KeyDown(ui::VK_UP);
  curve->SetFocus();
  w.pm().KeyDown(ui::VK_UP);
  EXPECT_EQ(curve->GetPoint(), std::make_pair(-10, -10));

  curve->SetEnabled(true);  // as a page does when the compressor is switched on
  image = w.Render();
  EXPECT_TRUE(Near(image, plot.right - 2, Y(-10), kLine));
  EXPECT_FALSE(curve->GetPointHitRect().empty());
}

TEST_F(LinerControl, ScaleZoomOfZeroOrLessBehavesAsOne) {
  Build("xscalezoom=\"0\" yscalezoom=\"-2\" xvalue=\"-10\" yvalue=\"-10\"");
  EXPECT_EQ(curve->GetSettings().x_scale_zoom, 1.0);
  EXPECT_EQ(curve->GetSettings().y_scale_zoom, 1.0);
  // The labels read the plain values, so the plot leaves room for "-40" and no more.
  EXPECT_EQ(plot.left, 4 * w.pm().GetFontInfo(-1).ave_char_width);
}

}  // namespace
}  // namespace velmora::controls
