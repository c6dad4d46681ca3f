// The knob's numbers: angle and value, the texts, and the turn of a drag.
#include <gtest/gtest.h>

#include "controls/knob_geometry.h"

namespace velmora::controls {
namespace {

const KnobRange kQuarterTurns{0, 270, 0, 100};

TEST(KnobMapping, ValueAndAngleMapLinearlyAndStopAtTheEnds) {
  EXPECT_DOUBLE_EQ(KnobAngleForValue(kQuarterTurns, 50), 135);
  EXPECT_EQ(KnobValueText(KnobValueForAngle(kQuarterTurns, 135)), "50.0");
  EXPECT_DOUBLE_EQ(KnobAngleForValue(kQuarterTurns, 150), 270);
  EXPECT_DOUBLE_EQ(KnobAngleForValue(kQuarterTurns, -5), 0);
  const KnobRange offset{-135, 135, -12, 12};
  EXPECT_DOUBLE_EQ(KnobAngleForValue(offset, 6), 67.5);
  EXPECT_DOUBLE_EQ(KnobValueForAngle(offset, -135), -12);
  // No value range: every value is at an end. No angle range: the minimum.
  EXPECT_DOUBLE_EQ(KnobAngleForValue({0, 270, 5, 5}, 5), 270);
  EXPECT_DOUBLE_EQ(KnobValueForAngle({90, 90, 3, 9}, 90), 3);
  EXPECT_DOUBLE_EQ(ClampKnobAngle(kQuarterTurns, 271), 270);
  EXPECT_DOUBLE_EQ(ClampKnobAngle(kQuarterTurns, -0.001), 0);
}

TEST(KnobMapping, TextsShowOneDecimalAndNoNegativeZero) {
  EXPECT_EQ(KnobValueText(-0.04), "0.0");
  EXPECT_EQ(KnobValueText(-0.1), "-0.1");
  EXPECT_EQ(KnobValueText(12.25), "12.2");
  EXPECT_EQ(KnobLimitText(-12), "-12");
  EXPECT_EQ(KnobLimitText(99.6), "100");
}

TEST(KnobDrag, ClockwiseTurnsArePositiveAllRoundTheCentre) {
  struct Case { int lx, ly, nx, ny; double turn; } cases[] = {
      {0, -10, 10, 0, 90},     // top to right: clockwise
      {10, 0, 0, -10, -90},    // right to top: counter-clockwise
      {-10, 0, -10, -10, 45},  // left, level with the centre, upwards: clockwise
      {-10, 0, -10, 10, -45},  // left, level, downwards: counter-clockwise
      {0, 10, -10, 10, 45},    // bottom going left: clockwise
  };
  for (const Case& c : cases) {
    auto turn = KnobDragTurn(0, 0, c.lx, c.ly, c.nx, c.ny);
    ASSERT_TRUE(turn) << c.lx << "," << c.ly;
    EXPECT_NEAR(*turn, c.turn, 1e-9) << c.lx << "," << c.ly << " -> " << c.nx << "," << c.ny;
  }
}

TEST(KnobDrag, ThroughTheCentreThereIsNoTurn) {
  EXPECT_EQ(KnobDragTurn(50, 50, 60, 50, 50, 50), std::nullopt);
  EXPECT_EQ(KnobDragTurn(50, 50, 50, 50, 40, 50), std::nullopt);
}

}  // namespace
}  // namespace velmora::controls
