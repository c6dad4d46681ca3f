// The dynamics curve's numbers: layout of the scales, the three shapes, and what
// drags, keys and the wheel make of the threshold and the ratio.
#include <gtest/gtest.h>

#include "controls/liner_geometry.h"

namespace velmora::controls {
namespace {

// A square plot of 400 x 400 over -40..0 dB on both axes.
LinerSettings Dynamics(int shape, int threshold) {
  LinerSettings s;
  s.shape = shape;
  s.x_min = s.y_min = -40;
  s.x_max = s.y_max = 0;
  s.x_value = s.y_value = threshold;
  s.ratio_min = 0;
  s.ratio_max = 100;
  return s;
}
const UiRect kPlot{100, 50, 500, 450};

TEST(LinerCurve, LimiterRisesOneToOneToTheThresholdThenStaysFlat) {
  const LinerCurve curve = TraceLinerCurve(kPlot, Dynamics(kLinerLimiter, -10));
  ASSERT_TRUE(curve.drawn);
  EXPECT_EQ(curve.threshold, (PixelPoint{400, 150}));
  ASSERT_EQ(curve.segments.size(), 2u);
  EXPECT_EQ(curve.segments[0], (PixelLine{{100, 450}, {400, 150}}));  // 300 across, 300 up
  EXPECT_EQ(curve.segments[1], (PixelLine{{400, 150}, {500, 150}}));
}

TEST(LinerCurve, CompressorRatioSetsWhereTheUpperSegmentEnds) {
  LinerSettings s = Dynamics(kLinerCompressor, -20);  // threshold row 250, 200 below the top
  struct Case { int ratio; int end_y; } cases[] = {{50, 150}, {100, 250}, {0, 50}};
  for (const Case& c : cases) {
    s.ratio = c.ratio;
    const LinerCurve curve = TraceLinerCurve(kPlot, s);
    ASSERT_EQ(curve.segments.size(), 2u) << c.ratio;
    EXPECT_EQ(curve.segments[0], (PixelLine{{100, 450}, {300, 250}}));
    EXPECT_EQ(curve.segments[1], (PixelLine{{300, 250}, {500, c.end_y}})) << c.ratio;
    EXPECT_EQ(curve.ratio_point, (PixelPoint{500, c.end_y})) << c.ratio;
  }
  // A ratio outside its range draws only the lower segment; its handle waits at the top.
  s.ratio = 150;
  const LinerCurve outside = TraceLinerCurve(kPlot, s);
  EXPECT_EQ(outside.segments.size(), 1u);
  EXPECT_EQ(outside.ratio_point, (PixelPoint{500, 50}));
}

TEST(LinerCurve, GateRisesAtTheThresholdToTheTopRightCorner) {
  const LinerCurve curve = TraceLinerCurve(kPlot, Dynamics(kLinerGate, -30));
  ASSERT_EQ(curve.segments.size(), 2u);
  EXPECT_EQ(curve.segments[0], (PixelLine{{200, 450}, {200, 350}}));
  EXPECT_EQ(curve.segments[1], (PixelLine{{200, 350}, {500, 50}}));
}

TEST(LinerCurve, NothingIsDrawnForAPointOutsideItsRangesOrWithoutRanges) {
  EXPECT_FALSE(TraceLinerCurve(kPlot, Dynamics(kLinerLimiter, 5)).drawn);
  LinerSettings s = Dynamics(kLinerLimiter, -10);
  s.x_value = -50;
  EXPECT_FALSE(TraceLinerCurve(kPlot, s).drawn);
  // The attribute defaults: every range 0..0 and the point at 0. No pixel, no curve.
  EXPECT_FALSE(TraceLinerCurve(kPlot, LinerSettings{}).drawn);
  // An unknown shape draws no curve, but its handle has a place.
  const LinerCurve unknown = TraceLinerCurve(kPlot, Dynamics(7, -10));
  EXPECT_TRUE(unknown.drawn);
  EXPECT_TRUE(unknown.segments.empty());
  EXPECT_EQ(LinerDiagonal(kPlot), (PixelLine{{100, 450}, {500, 50}}));
}

TEST(LinerFrame, ScalesShrinkThePlotToWholeStepsAndLabelEveryLine) {
  LinerSettings s = Dynamics(kLinerLimiter, -10);
  s.x_scale_interval = s.y_scale_interval = 10;
  const TextMetrics font{7, 16};
  const UiRect bounds{0, 0, 300, 240};
  const LinerFrame f = LayOutLinerFrame(bounds, s, font, /*y_title_chars=*/11, /*x title*/ true);

  // Titles take 1.5 lines at top and bottom; the y title sits above the plot's left.
  EXPECT_EQ(f.y_title.top, 8);
  EXPECT_EQ(f.y_title.bottom, 24);
  EXPECT_EQ(f.y_title.left, 7);
  EXPECT_EQ(f.y_title.right, 84);
  EXPECT_EQ(f.x_title.top, 216);
  EXPECT_EQ(f.x_title.bottom, 232);
  // Labels are three characters ("-40"): the plot starts four characters in, ends
  // two before the right edge, half a line lower and a line higher, and is cut to
  // whole grid steps: (286 - 28) * 10 / 40 = 64 across, 10 * (200 - 32) / 40 = 42 up.
  EXPECT_EQ(f.plot.left, 28);
  EXPECT_EQ(f.plot.top, 32);
  EXPECT_EQ(f.plot.right, 28 + 4 * 64);
  EXPECT_EQ(f.plot.bottom, 32 + 4 * 42);
  // The corner where both scales read -40 is labelled once, by the y scale.
  ASSERT_EQ(f.y_labels.size(), 5u);
  ASSERT_EQ(f.x_labels.size(), 4u);
  const char* y_texts[] = {"0", "-10", "-20", "-30", "-40"};
  const char* x_texts[] = {"-30", "-20", "-10", "0"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(f.y_labels[i].text, y_texts[i]);
    EXPECT_EQ(f.y_labels[i].rect.right, f.plot.left - 3);
    EXPECT_EQ((f.y_labels[i].rect.top + f.y_labels[i].rect.bottom) / 2, 32 + 42 * i);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.x_labels[i].text, x_texts[i]);
    EXPECT_EQ((f.x_labels[i].rect.left + f.x_labels[i].rect.right) / 2, 28 + 64 * (i + 1));
    EXPECT_EQ(f.x_labels[i].rect.top, f.plot.bottom);
  }
  EXPECT_EQ(f.grid.size(), 10u);
  EXPECT_EQ(f.axes, (std::vector<PixelLine>{{{28, 200}, {284, 200}}, {{28, 32}, {28, 200}}}));
}

TEST(LinerFrame, ZoomScalesTheLabelsAndNoIntervalMeansNoScales) {
  LinerSettings s = Dynamics(kLinerCompressor, -10);
  s.x_scale_interval = s.y_scale_interval = 20;
  s.x_scale_zoom = s.y_scale_zoom = 0.5;
  const LinerFrame zoomed = LayOutLinerFrame({0, 0, 200, 200}, s, {7, 16}, 0, false);
  ASSERT_EQ(zoomed.y_labels.size(), 3u);
  EXPECT_EQ(zoomed.y_labels[2].text, "-20");
  EXPECT_EQ(zoomed.x_labels.front().text, "-10");  // the corner's "-20" is the y scale's
  s.x_scale_zoom = 1.0;  // now the scales disagree at the corner: both label it
  EXPECT_EQ(LayOutLinerFrame({0, 0, 200, 200}, s, {7, 16}, 0, false).x_labels.front().text, "-40");
  EXPECT_TRUE(zoomed.y_title.empty());
  EXPECT_TRUE(zoomed.x_title.empty());

  s.y_scale_interval = 0;
  const LinerFrame bare = LayOutLinerFrame({0, 0, 200, 200}, s, {7, 16}, 0, false);
  EXPECT_EQ(bare.plot.left, 0);
  EXPECT_EQ(bare.plot.bottom, 200);
  EXPECT_TRUE(bare.grid.empty() && bare.axes.empty() && bare.x_labels.empty());
}

TEST(LinerDrag, GateFollowsTheMouseAcrossTheOthersUpAndDown) {
  // The plot is 400 pixels for 40 dB: 10 pixels a dB.
  EXPECT_EQ(ThresholdFromDrag(Dynamics(kLinerGate, -10), kPlot, 250, 999), -25);
  EXPECT_EQ(ThresholdFromDrag(Dynamics(kLinerLimiter, -10), kPlot, 999, 250), -20);
  EXPECT_EQ(ThresholdFromDrag(Dynamics(kLinerCompressor, -10), kPlot, 999, 50), 0);
  // Beyond the plot's ends the value would leave the range: nothing.
  EXPECT_EQ(ThresholdFromDrag(Dynamics(kLinerGate, -10), kPlot, 90, 0), std::nullopt);
  EXPECT_EQ(ThresholdFromDrag(Dynamics(kLinerLimiter, -10), kPlot, 0, 40), std::nullopt);
  // A plot without extent along the axis maps nothing.
  EXPECT_EQ(ThresholdFromDrag(Dynamics(kLinerGate, -10), {100, 50, 100, 450}, 100, 0), std::nullopt);
  EXPECT_EQ(ThresholdFromDrag(Dynamics(kLinerLimiter, -10), {100, 50, 500, 50}, 0, 50), std::nullopt);
}

TEST(LinerDrag, RatioIsTheShareOfTheThresholdsDepthAndNeverDividesByZero) {
  LinerSettings s = Dynamics(kLinerCompressor, -20);  // 200 pixels below the top
  EXPECT_EQ(RatioFromDrag(s, kPlot, 150), 50);
  EXPECT_EQ(RatioFromDrag(s, kPlot, 50), 0);
  EXPECT_EQ(RatioFromDrag(s, kPlot, 260), std::nullopt);  // 105 % is beyond ratiomax
  s.y_value = s.x_value = 0;                               // threshold at the top
  EXPECT_EQ(RatioFromDrag(s, kPlot, 150), std::nullopt);
  EXPECT_EQ(RatioFromDrag(Dynamics(kLinerLimiter, -20), kPlot, 150), std::nullopt);
  EXPECT_EQ(RatioFromDrag(Dynamics(kLinerCompressor, -20), {100, 50, 500, 50}, 50), std::nullopt);
}

TEST(LinerSteps, ArrowsAndWheelMoveByTheAxisStepWithinItsRange) {
  LinerSettings gate = Dynamics(kLinerGate, -10);
  gate.x_step = 3;
  gate.y_step = 100;  // not the gate's axis
  EXPECT_EQ(SteppedThreshold(gate, true), -7);
  EXPECT_EQ(SteppedThreshold(gate, false), -13);
  LinerSettings limiter = Dynamics(kLinerLimiter, -1);
  limiter.y_step = 2;
  EXPECT_EQ(SteppedThreshold(limiter, true), std::nullopt);  // would pass 0
  EXPECT_EQ(SteppedThreshold(limiter, false), -3);
  limiter.y_value = -40;
  EXPECT_EQ(SteppedThreshold(limiter, false), std::nullopt);
}

}  // namespace
}  // namespace velmora::controls
