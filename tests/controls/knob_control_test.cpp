// The knob in a window: its attributes, what it paints and how it turns.
#include <gtest/gtest.h>

#include "control_window.h"
#include "knob_images.h"

namespace velmora::controls {
namespace {

using testing::ControlWindow;
using testing::CountPixels;
using testing::kKnobPointer;
using testing::kKnobTrack;
using testing::Near;
using testing::PanelLayout;

// A 120 x 120 knob at the panel's top left: centre (60, 60).
constexpr int kCentre = 60;

std::string KnobLayout(const std::string& extra) {
  return PanelLayout(120, 120,
                     "<Knob name=\"knob\" width=\"120\" height=\"120\" text=\"Gain\" "
                     "bkimage=\"image/knob_ring.png\" foreimage=\"image/knob_cap.png\" "
                     "max=\"100\" min=\"0\" anglemax=\"270\" anglemin=\"0\" angleoffset=\"-135\" "
                     "anglestep=\"27\" valuealign=\"center\" " + extra + "/>");
}

class KnobControl : public ::testing::Test {
 protected:
  void Build(const std::string& extra) {
    ASSERT_TRUE(w.Open(KnobLayout(extra), 120, 120, testing::KnobImages()));
    knob = w.Find<CKnobUI>("knob");
    ASSERT_NE(knob, nullptr);
  }
  ControlWindow w;
  CKnobUI* knob = nullptr;
};

TEST(KnobAttributes, ValueSetsTheAngleThroughTheRangesBeforeIt) {
  struct Case { const char* value; double angle; const char* shown; } cases[] = {
      {"50", 135, "50.0"}, {"150", 270, "100.0"}, {"-3", 0, "0.0"}, {"10", 27, "10.0"}};
  for (const Case& c : cases) {
    ControlWindow window;
    ASSERT_TRUE(window.Open(KnobLayout(std::string("value=\"") + c.value + "\""), 120, 120));
    const CKnobUI* made = window.Find<CKnobUI>("knob");
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->GetAngle(), c.angle) << c.value;
    EXPECT_EQ(KnobValueText(made->GetValue()), c.shown) << c.value;
  }
}

TEST_F(KnobControl, ForegroundTurnsWithTheAngleAndTextsAreWritten) {
  Build("knobsize=\"64\" value=\"50\"");
  QImage image = w.Render();
  // Value 50 is half of 270 degrees; with the offset of -135 the pointer is upright.
  EXPECT_TRUE(Near(image, kCentre, kCentre - 20, kKnobPointer));
  EXPECT_GT(CountPixels(image, qRgb(255, 255, 255), 40,
                        [](int, int y) { return y < 16; }), 10);  // "Gain" and "50.0"
  EXPECT_GT(CountPixels(image, qRgb(255, 255, 255), 40,
                        [](int, int y) { return y > 104; }), 5);   // "0" and "100"
  // At the minimum it points to seven o'clock (down and to the left).
  w.pm().Wheel(kCentre, kCentre, false);
  for (int i = 0; i < 5; ++i) w.pm().Wheel(kCentre, kCentre, false);
  EXPECT_DOUBLE_EQ(knob->GetAngle(), 0);
  image = w.Render();
  EXPECT_TRUE(Near(image, kCentre - 14, kCentre + 14, kKnobPointer));
  EXPECT_FALSE(Near(image, kCentre, kCentre - 20, kKnobPointer));
}

TEST_F(KnobControl, KnobSizeZeroDrawsOnlyTheBackground) {
  Build("knobsize=\"0\" value=\"50\"");
  const QImage image = w.Render();
  EXPECT_GT(CountPixels(image, kKnobTrack, 16), 20);
  EXPECT_EQ(CountPixels(image, kKnobPointer, 40), 0);
  EXPECT_EQ(CountPixels(image, qRgb(255, 255, 255), 60), 0);
}

TEST_F(KnobControl, WheelStepsByTheAngleStepWithinTheRange) {
  Build("knobsize=\"64\" value=\"90\"");  // 243 degrees
  w.pm().Wheel(kCentre, kCentre, true);
  EXPECT_DOUBLE_EQ(knob->GetAngle(), 270);
  w.pm().Wheel(kCentre, kCentre, true);  // already at the end: no change, no report
  EXPECT_EQ(w.Count("valuechanged"), 1);
  w.pm().Wheel(kCentre, kCentre, false);
  EXPECT_DOUBLE_EQ(knob->GetAngle(), 243);
  EXPECT_EQ(w.Count("valuechanged"), 2);
}

TEST_F(KnobControl, DragFollowsTheHandAndThroughTheCentreChangesNothing) {
  Build("knobsize=\"64\" value=\"50\"");
  w.pm().MouseDown(kCentre + 30, kCentre, false);
  w.pm().MouseMove(kCentre, kCentre);       // onto the centre: no direction
  w.pm().MouseMove(kCentre - 30, kCentre);  // and out the other side: none either
  EXPECT_DOUBLE_EQ(knob->GetAngle(), 135);
  EXPECT_EQ(w.Count("valuechanged"), 0);
  w.pm().MouseMove(kCentre - 30, kCentre - 30);  // clockwise, 45 degrees
  EXPECT_NEAR(knob->GetAngle(), 180, 1e-9);
  w.pm().MouseMove(kCentre + 30, kCentre - 30);  // on clockwise, 90 more
  EXPECT_NEAR(knob->GetAngle(), 270, 1e-9);
  w.pm().MouseMove(kCentre + 30, kCentre + 30);  // beyond the end: held there
  EXPECT_NEAR(knob->GetAngle(), 270, 1e-9);
  w.pm().MouseMove(kCentre + 30, kCentre - 30);  // back counter-clockwise
  EXPECT_NEAR(knob->GetAngle(), 180, 1e-9);
  EXPECT_EQ(w.Count("valuechanged"), 3);
  w.pm().MouseUp(kCentre + 30, kCentre - 30);
  w.pm().MouseMove(kCentre - 30, kCentre - 30);
  EXPECT_NEAR(knob->GetAngle(), 180, 1e-9);
}

}  // namespace
}  // namespace velmora::controls
