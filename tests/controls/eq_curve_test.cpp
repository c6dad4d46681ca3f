// The EQ graph's curve arithmetic, checked on numbers.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <vector>

#include "controls/eq_curve.h"

namespace velmora::controls {
namespace {

constexpr int kW = 600, kH = 280;

TEST(EqCurve, FrequencyAxisPutsTheDecadesWhereTheScaleSaysAndInvertsItself) {
  FrequencyAxis axis;
  EXPECT_NEAR(axis.ToColumn(10, kW), 0.0, 1e-9);
  EXPECT_NEAR(axis.ToColumn(20, kW), 51.94, 0.005);
  EXPECT_NEAR(axis.ToColumn(1000, kW), 345.11, 0.005);
  EXPECT_NEAR(axis.ToColumn(20000, kW), 569.61, 0.005);
  EXPECT_NEAR(axis.ToColumn(30000, kW), 600.0, 1e-9);
  EXPECT_NEAR(axis.ToFrequency(345.11, kW), 1000.0, 0.1);
  // The caches follow a change of width in each direction.
  EXPECT_NEAR(axis.ToColumn(30000, 300), 300.0, 1e-9);
  EXPECT_NEAR(axis.ToFrequency(300, 300), 30000.0, 0.01);
  EXPECT_NEAR(axis.ToColumn(1000, kW), 345.11, 0.005);
}

TEST(EqCurve, WorkedExamplePeakingBandAt1kHz) {
  FrequencyAxis axis;
  ShapePoints p;
  ASSERT_TRUE(MakeShapePoints(1000, 12.0f, 1.0f, kShapePeaking, kW, kH, axis, p));
  const float xs[] = {96.63f, 234.68f, 317.50f, 345.11f, 372.72f, 455.55f, 593.59f};
  const float ys[] = {0, 36, 96, 120, 96, 36, 0};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(p.x[i], xs[i], 0.1) << "point " << i;
    EXPECT_NEAR(p.y[i], ys[i], 0.1) << "point " << i;
  }
  std::vector<float> c(kW);
  BandColumns(1000, 12.0f, 1.0f, kShapePeaking, true, kW, kH, axis, c.data());
  const std::pair<int, float> expected[] = {{150, 6.3f},  {200, 21.5f}, {300, 77.4f},
                                            {345, 120.0f}, {400, 68.9f}, {500, 18.0f}};
  for (auto [column, value] : expected) EXPECT_NEAR(c[column], value, 0.1) << "column " << column;
  for (int j = 594; j < kW; ++j) EXPECT_EQ(c[j], 0.0f) << "column " << j;
  for (int j = 0; j < 96; ++j) EXPECT_EQ(c[j], 0.0f) << "column " << j;
  // The same band at 100 Hz is narrower in pixels: its points scale with x(F).
  ShapePoints low;
  ASSERT_TRUE(MakeShapePoints(100, 12.0f, 1.0f, kShapePeaking, kW, kH, axis, low));
  EXPECT_LT(low.x[6] - low.x[0], p.x[6] - p.x[0]);
  EXPECT_NEAR((low.x[4] - low.x[3]) / low.x[3], 0.08f, 1e-4);
}

TEST(EqCurve, QBelowHalfDrawsAsHalf) {
  FrequencyAxis axis;
  std::vector<float> at_half(kW), below(kW);
  BandColumns(1000, 6.0f, 0.5f, kShapePeaking, true, kW, kH, axis, at_half.data());
  BandColumns(1000, 6.0f, 0.3f, kShapePeaking, true, kW, kH, axis, below.data());
  EXPECT_EQ(at_half, below);
  for (int type : {kShapeHighPass, kShapeLowShelf}) {
    BandColumns(300, 6.0f, 0.5f, type, true, kW, kH, axis, at_half.data());
    BandColumns(300, 6.0f, 0.1f, type, true, kW, kH, axis, below.data());
    EXPECT_EQ(at_half, below) << "type " << type;
  }
}

TEST(EqCurve, PassFiltersAtTheBandEdgesDrawNothingAndJustInsideTheirFullStep) {
  FrequencyAxis axis;
  const float step = -30.0f * kH / 28.0f;  // -300 px: far below the plot
  const float bottom = -14.0f * kH / 28.0f;
  std::vector<float> c(kW);
  struct Case {
    int type;
    float frequency;
    bool draws;
  };
  for (const Case& k : {Case{kShapeHighPass, 20, false}, Case{kShapeLowPass, 20000, false},
                        Case{kShapeHighPass, 21, true}, Case{kShapeLowPass, 19999, true}}) {
    // The gain given does not matter: a pass shape is a -30 dB step.
    BandColumns(k.frequency, -6.0f, 1.0f, k.type, true, kW, kH, axis, c.data());
    const float outer = k.type == kShapeHighPass ? c[0] : c[kW - 1];
    const float inner = k.type == kShapeHighPass ? c[kW - 1] : c[0];
    if (!k.draws) EXPECT_EQ(outer, 0.0f) << k.frequency;
    // Just inside 20 Hz the whole step is on the plot; just inside 20 kHz its first
    // points already lie past the right edge, so the plot shows only its start.
    else if (k.type == kShapeHighPass) EXPECT_FLOAT_EQ(outer, step);
    else EXPECT_LT(outer, -20.0f);
    EXPECT_EQ(inner, 0.0f) << k.frequency;
    // Monotone: a high-pass only rises to the right, a low-pass only falls.
    for (int j = 1; j < kW; ++j)
      if (k.type == kShapeHighPass) EXPECT_GE(c[j], c[j - 1]);
      else EXPECT_LE(c[j], c[j - 1]);
  }
  // Further in, a low-pass filter falls through the plot's bottom.
  BandColumns(2000, 0, 1.0f, kShapeLowPass, true, kW, kH, axis, c.data());
  EXPECT_LT(c[kW - 1], bottom);
  EXPECT_NEAR(c[kW - 1], step, 1.0);
  // A disabled filter draws nothing.
  BandColumns(1000, 0, 1.0f, kShapeHighPass, false, kW, kH, axis, c.data());
  EXPECT_EQ(c, std::vector<float>(kW, 0.0f));
}

TEST(EqCurve, ShelvesAreClampedMonotoneTheWayTheirGainPoints) {
  FrequencyAxis axis;
  std::vector<float> c(kW);
  struct Case {
    int type;
    float gain;
    bool rising;  // never falls from left to right (else never rises)
  };
  for (const Case& k : {Case{kShapeLowShelf, 9, false}, Case{kShapeLowShelf, -9, true},
                        Case{kShapeHighShelf, 9, true}, Case{kShapeHighShelf, -9, false}}) {
    BandColumns(1000, k.gain, 0.5f, k.type, true, kW, kH, axis, c.data());
    for (int j = 1; j < kW; ++j) {
      if (k.rising) ASSERT_GE(c[j], c[j - 1]) << k.type << " " << k.gain << " at " << j;
      else ASSERT_LE(c[j], c[j - 1]) << k.type << " " << k.gain << " at " << j;
    }
    const float full = k.gain * kH / 28.0f;
    EXPECT_NEAR(k.type == kShapeLowShelf ? c[0] : c[kW - 1], full, 0.5);
  }
}

TEST(EqCurve, TheSplineSolverTakesThreeToFiftyOnePointsThatRise) {
  std::vector<float> x(52), y(52, 0.0f), m(52, -1.0f);
  for (int i = 0; i < 52; ++i) x[i] = float(i);
  EXPECT_FALSE(ClampedSplineMoments(x.data(), y.data(), 2, m.data()));
  EXPECT_FALSE(ClampedSplineMoments(x.data(), y.data(), 52, m.data()));
  EXPECT_EQ(m[0], -1.0f);
  EXPECT_TRUE(ClampedSplineMoments(x.data(), y.data(), 51, m.data()));
  EXPECT_TRUE(ClampedSplineMoments(x.data(), y.data(), 3, m.data()));
  // The spline passes through its points.
  const float px[] = {-1, 0, 1}, py[] = {0, 1, 0};
  float pm[3];
  ASSERT_TRUE(ClampedSplineMoments(px, py, 3, pm));
  EXPECT_NEAR(SplineValue(px, py, pm, 0, -1), 0, 1e-6);
  EXPECT_NEAR(SplineValue(px, py, pm, 0, 0), 1, 1e-6);
  EXPECT_NEAR(SplineValue(px, py, pm, 1, 1), 0, 1e-6);
  // Points may fall back (the moment method still solves), but not coincide.
  const float bx[] = {0, 2, 1};
  EXPECT_TRUE(ClampedSplineMoments(bx, py, 3, pm));
  const float dx[] = {0, 0, 1};
  EXPECT_FALSE(ClampedSplineMoments(dx, py, 3, pm));
}

TEST(EqCurve, EdgeFrequenciesGiveNoNumbersThatAreNotNumbers) {
  // A band at 10 Hz sits on the left edge: a high shelf there would put six points
  // on one column. It draws nothing rather than filling the curve with NaN.
  FrequencyAxis axis;
  std::vector<float> c(kW, 1.0f);
  for (int type : {kShapePeaking, kShapeLowShelf, kShapeHighShelf, kShapeHighPass, kShapeLowPass}) {
    BandColumns(10, 12.0f, 1.0f, type, true, kW, kH, axis, c.data());
    for (float v : c) ASSERT_FALSE(std::isnan(v)) << "type " << type;
  }
}

TEST(EqCurve, TheResponseAddsEveryEnabledBandAndKeepsTheSelectedOneApart) {
  FrequencyAxis axis;
  std::array<EqBand, kEqBandCount> bands{};
  bands[3] = {1000, 600, 100, kShapePeaking, true};
  bands[30] = {5000, -600, 200, kShapePeaking, true};  // beyond any shown count: still drawn
  bands[4] = {100, 1200, 100, kShapePeaking, false};
  EqBand hp{20, -600, 100, kShapeHighPass, true}, lp{20000, -1000, 100, kShapeLowPass, true};
  EqResponse r;
  ComputeResponse(bands, hp, lp, 3, kW, kH, axis, r);
  ASSERT_EQ(r.total.size(), std::size_t(kW));
  std::vector<float> one(kW), two(kW);
  BandColumns(1000, 6.0f, 1.0f, kShapePeaking, true, kW, kH, axis, one.data());
  BandColumns(5000, -6.0f, 2.0f, kShapePeaking, true, kW, kH, axis, two.data());
  for (int j = 0; j < kW; ++j) {
    ASSERT_FLOAT_EQ(r.total[j], one[j] + two[j]) << j;
    ASSERT_EQ(r.selected[j], one[j]) << j;
  }
  // Everything off: a flat line.
  ComputeResponse({}, hp, lp, -1, kW, kH, axis, r);
  EXPECT_EQ(r.total, std::vector<float>(kW, 0.0f));
}

// A drag changes one band between paints: only its shape is built again, and the
// sum is the same as one built from nothing.
TEST(EqCurve, ARepeatedResponseRebuildsOnlyTheShapesThatChanged) {
  FrequencyAxis axis;
  std::array<EqBand, kEqBandCount> bands{};
  for (int i = 0; i < kEqBandCount; ++i) bands[i] = {40 + 600 * i, (i % 5 - 2) * 200, 80 + 10 * i, kShapePeaking, true};
  const EqBand hp{60, -600, 200, kShapeHighPass, true}, lp{15000, -1000, 100, kShapeLowPass, true};
  EqResponse kept;
  ComputeResponse(bands, hp, lp, 7, kW, kH, axis, kept);
  EXPECT_EQ(kept.rebuilt, kEqBandCount + 2);
  struct Change {
    const char* what;
    std::function<void(std::array<EqBand, kEqBandCount>&)> apply;
    int rebuilt;
  };
  for (const Change& c : {Change{"nothing", [](auto&) {}, 0},
                          Change{"one band's frequency", [](auto& b) { b[7].frequency += 30; }, 1},
                          Change{"two bands' gain and Q", [](auto& b) { b[2].gain = 500; b[9].q = 300; }, 2},
                          Change{"a band switched off", [](auto& b) { b[4].enabled = false; }, 1}}) {
    SCOPED_TRACE(c.what);
    c.apply(bands);
    ComputeResponse(bands, hp, lp, 7, kW, kH, axis, kept);
    EXPECT_EQ(kept.rebuilt, c.rebuilt);
    EqResponse fresh;
    ComputeResponse(bands, hp, lp, 7, kW, kH, axis, fresh);
    EXPECT_EQ(kept.total, fresh.total);
    EXPECT_EQ(kept.selected, fresh.selected);
  }
  // Another plot size builds every shape again.
  ComputeResponse(bands, hp, lp, 7, kW + 10, kH, axis, kept);
  EXPECT_EQ(kept.rebuilt, kEqBandCount + 2);
}

TEST(EqCurve, DragAndKeyGainsAreExactHundredths) {
  // 280 px for 28 dB: one row is 0.1 dB, with no rounding down to 0.09.
  EXPECT_EQ(DragGain(140, kH), 1200);  // the top row of the plot is +14 dB, held to +12
  EXPECT_EQ(DragGain(-140, kH), -1200);
  EXPECT_EQ(DragGain(29, kH), 290);
  EXPECT_EQ(DragGain(-7, kH), -70);
  EXPECT_EQ(DragGain(1, 300), 9);  // truncated toward zero
  EXPECT_EQ(StepGain(70, 1), 80);
  EXPECT_EQ(StepGain(30, -1), 20);
  EXPECT_EQ(StepGain(1195, 1), 1200);
  EXPECT_EQ(StepGain(1350, -1), 1200);  // a gain above the drag range comes back into it
}

}  // namespace
}  // namespace velmora::controls
