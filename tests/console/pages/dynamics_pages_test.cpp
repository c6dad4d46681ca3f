// The noise gate, compressor and limiter pages through the main window's own
// notifications, on the project's skin, editing the offline placeholder (no
// device on the line, so no device needs selecting).
#include <gtest/gtest.h>

#include <filesystem>

#include "console/window/main_window.h"
#include "platform/ui/basic_controls.h"
#include "window_fixture.h"
#include "protocol/timer_request_id.h"
#include "ui_fixture.h"
#include "controls/liner_control.h"

namespace velmora::console {
namespace {

using namespace ui;
using protocol::TimerRequestId;
using ui::testing::Open;

// Each helper hands its notification straight to the window's Notify handler. The pages compare
// English texts, such as titles and button labels, so SetUp fixes the language first.
class DynamicsPagesTest : public velmora::testing::WindowFixture {
 protected:
  void SetUp() override {
    OpenWindow();
    // If OpenWindow failed fatally, window_ may not be usable, so the language is not set.
    if (HasFatalFailure()) return;
    window_->settings().language = kLanguageEnglish;
  }

  // Dereferences without a check: the fixture relies on the window always having a current device
  // record.
  DeviceRecord& Device() { return *window_->context().CurrentDevice(); }  // the placeholder
  // The timestamp lets a test space its notifications against the pages' 50 ms step gate. An
  // ASSERT here ends only this helper, so a missing control logs a failure and the test goes on.
  void Send(const std::string& name, const std::string& type, WPARAM wparam = 0, std::uint32_t time = 0) {
    TNotifyUI msg{type, Find(name), time, wparam, 0};
    ASSERT_NE(msg.pSender, nullptr) << name;
    window_->Notify(msg);
  }
  // The page commits only on the "return" notification; setting the text alone changes nothing in
  // the record.
  void Type(const std::string& edit, const std::string& text) {
    Find(edit)->SetText(text);
    Send(edit, "return");
  }
  // The page reads the box's own check state, so the state is set before "selectchanged" is sent.
  void Toggle(const std::string& box, bool on) {
    auto* check = dynamic_cast<CCheckBoxUI*>(Find(box));
    ASSERT_NE(check, nullptr) << box;
    check->SetCheck(on);
    Send(box, "selectchanged");
  }
  // A pending write is a timer keyed by the packed request id. The tests pass side 1 for outputs
  // and 0 for inputs, the same way the pages index them.
  bool Armed(std::uint8_t code, int side, int channel) {
    return window_->IsTimerArmed(TimerRequestId::Write(code, 0, side, channel).Pack());
  }
  // Selects the output by writing the page state directly, with no notification, so nothing is
  // armed or refreshed by the selection itself.
  void SelectOutput(int channel) {
    window_->context().States().At(0).channels.channel[1] = channel;
  }
};

// Trace for "-20.55": the compressor stores -205 (-20.5 dB) and the limiter stores -20. Only the
// selected output, index 2, changes, and its write is armed on side 1.
TEST_F(DynamicsPagesTest, TypedThresholdsReadAsEachPageFormatsThem) {
  // Compressor: decibels x 10, truncated; limiter: decibels, truncated; both
  // within their sliders' ranges.
  SelectOutput(2);
  Type("edit_comp_start_gate", "-20.55");
  EXPECT_EQ(Device().compressor_start_gate[2], -205);
  EXPECT_EQ(Find("edit_comp_start_gate")->GetText(), "-20.5");
  EXPECT_TRUE(Armed(129, 1, 2));
  Type("edit_limit_start_gate", "-20.55");
  EXPECT_EQ(Device().limit_start_gate[2], -20);
  EXPECT_EQ(Find("edit_limit_start_gate")->GetText(), "-20");
  EXPECT_TRUE(Armed(135, 1, 2));
  // Beyond the slider: clamped; not a number: 0.
  Type("edit_comp_start_gate", "-99");
  // -99 dB lies below the compressor slider's lowest value, so it is stored as that minimum, -600
  // (-60.0 dB).
  EXPECT_EQ(Device().compressor_start_gate[2], -600);
  Type("edit_noise_gate_start_gate", "loud");
  // Index 0: the noise gate follows the selected input, and this test selects none.
  EXPECT_EQ(Device().noise_gate_start_gate[0], 0);
}

TEST_F(DynamicsPagesTest, TypingTheStoredValueArmsNothing) {
  SelectOutput(1);
  Device().compressor_ratio[1] = 4;
  // The record already holds 4, so the commit leaves no write armed. A different value, 5, arms
  // one.
  Type("edit_comp_ratio", "4");
  EXPECT_FALSE(Armed(129, 1, 1));
  Type("edit_comp_ratio", "5");
  EXPECT_EQ(Device().compressor_ratio[1], 5);
  EXPECT_TRUE(Armed(129, 1, 1));
}

TEST_F(DynamicsPagesTest, StepsTakeTheSlidersStepAndSkipNotificationsWithin50Ms) {
  SelectOutput(0);
  Device().compressor_start_gate[0] = -200;
  // The record was changed behind the page's back, so a refresh is needed before the edit shows
  // -20.0.
  window_->dynamics().RefreshCompressorPage(0);
  EXPECT_EQ(Find("edit_comp_start_gate")->GetText(), "-20.0");
  // One step moves by the slider's step of one stored unit: -200 becomes -199, shown as -19.9.
  Send("edit_comp_start_gate", "direction", VK_UP, 1000);
  EXPECT_EQ(Device().compressor_start_gate[0], -199);
  EXPECT_EQ(Find("edit_comp_start_gate")->GetText(), "-19.9");
  EXPECT_TRUE(Armed(129, 1, 0));

  // 40 ms apart: only every other notification moves the value.
  // (The compressor's attack: the noise gate's, which no frame carries, takes no steps.)
  Device().compressor_start_time[0] = 2500;  // slider step 10
  window_->dynamics().RefreshCompressorPage(0);
  std::vector<std::int32_t> seen;
  // Five notifications at 5000, 5040, 5080, 5120 and 5160 ms. The gate is measured from the last
  // step that was taken: 5000 moves, 5040 is 40 ms later and is skipped, 5080 is 80 ms after 5000
  // and moves, 5120 is skipped and 5160 moves. That gives three steps of 10.
  for (std::uint32_t t = 5000; t <= 5160; t += 40) {
    Send("edit_comp_start_time", "scroll", VK_DOWN, t);
    seen.push_back(Device().compressor_start_time[0]);
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{2490, 2490, 2480, 2480, 2470}));
}

TEST_F(DynamicsPagesTest, SwitchingACompressorOffDisablesItsCurve) {
  // Output index 5 is titled "OUT 6": titles number the outputs from 1.
  SelectOutput(5);
  auto* curve = dynamic_cast<controls::CLinerUI*>(Find("liner_comp"));
  ASSERT_NE(curve, nullptr);
  Toggle("checkbox_comp_enable", true);
  EXPECT_TRUE(Device().compressor_enable[5]);
  EXPECT_TRUE(curve->IsEnabled());
  EXPECT_EQ(Find("checkbox_comp_enable")->GetText(), "Compressor:ON");
  EXPECT_EQ(Find("label_window_comp_title")->GetText(), "Compressor - OUT 6");
  Toggle("checkbox_comp_enable", false);
  EXPECT_FALSE(Device().compressor_enable[5]);
  EXPECT_FALSE(curve->IsEnabled());
  EXPECT_EQ(Find("checkbox_comp_enable")->GetText(), "Compressor:OFF");
  EXPECT_TRUE(Armed(129, 1, 5));
  // The home page's box for output 5 follows the page switch back off.
  EXPECT_FALSE(dynamic_cast<CCheckBoxUI*>(Find("checkbox_comp_5"))->GetCheck());
}

TEST_F(DynamicsPagesTest, TheCurvesDragStoresTheThresholdOfItsAxis) {
  SelectOutput(0);
  auto* limit = dynamic_cast<controls::CLinerUI*>(Find("liner_limit"));
  // The limiter curve's point is in whole decibels, so -12 is stored as -12.
  limit->SetPoint(-12, -12);
  Send("liner_limit", "valuechanged");
  EXPECT_EQ(Device().limit_start_gate[0], -12);
  EXPECT_EQ(Find("edit_limit_start_gate")->GetText(), "-12");
  auto* comp = dynamic_cast<controls::CLinerUI*>(Find("liner_comp"));
  // The compressor curve uses the record's tenths directly, so -300 is stored as -300 without
  // scaling. Its ratio also moves the ratio slider.
  comp->SetPoint(-300, -300);
  comp->SetRatio(75);
  Send("liner_comp", "valuechanged");
  EXPECT_EQ(Device().compressor_start_gate[0], -300);
  EXPECT_EQ(Device().compressor_ratio[0], 75);
  EXPECT_EQ(dynamic_cast<CSliderUI*>(Find("slider_comp_ratio"))->GetValue(), 75);
  // A stored threshold outside the curve's range leaves its point; the edit shows it.
  Device().limit_start_gate[0] = 200;  // the record's default
  window_->dynamics().RefreshLimiterPage(0);
  // 200 lies outside the curve's range, so the point stays where the drag left it while the edit
  // shows the raw 200.
  EXPECT_EQ(limit->GetPoint(), std::make_pair(-12, -12));
  EXPECT_EQ(Find("edit_limit_start_gate")->GetText(), "200");
}

TEST_F(DynamicsPagesTest, AHomeBoxSwitchesItsChannelWritesItAndSelectsIt) {
  // No output is selected beforehand. Ticking a home box selects output 3, writes it, and fills in
  // the limiter page for it.
  Toggle("checkbox_limit_3", true);
  EXPECT_TRUE(Device().limit_enable[3]);
  EXPECT_TRUE(Armed(135, 1, 3));
  EXPECT_EQ(window_->context().States().At(0).channels.output(), 3);
  EXPECT_EQ(Find("label_window_linit_title")->GetText(), "Limiter - OUT 4");
  EXPECT_TRUE(dynamic_cast<CCheckBoxUI*>(Find("checkbox_limit_enable"))->GetCheck());
  // Output 3's button shows its threshold; output 2, whose limiter is off, shows "OFF".
  EXPECT_EQ(Find("button_limit_start_gate_3")->GetText(), "200");
  EXPECT_EQ(Find("button_limit_start_gate_2")->GetText(), "OFF");
  EXPECT_EQ(Find("button_limit_3")->GetBkColor(), 0xFFFEA307u);

  // "_all": every output on, one write each, the selection stays.
  Toggle("checkbox_comp_all", true);
  // Checks all 8 outputs: each is switched on, each has its own armed write, and each home box is
  // ticked.
  for (int n = 0; n < 8; ++n) {
    EXPECT_TRUE(Device().compressor_enable[n]) << n;
    EXPECT_TRUE(Armed(129, 1, n)) << n;
    EXPECT_TRUE(dynamic_cast<CCheckBoxUI*>(Find("checkbox_comp_" + std::to_string(n)))->GetCheck()) << n;
  }
  // The "_all" box leaves the earlier selection of output 3 in place.
  EXPECT_EQ(window_->context().States().At(0).channels.output(), 3);
  EXPECT_TRUE(dynamic_cast<controls::CLinerUI*>(Find("liner_comp_7"))->IsEnabled());

  // An input box selects the input and titles the noise gate page with its letter.
  Toggle("checkbox_noise_gate_2", true);
  // Noise gate boxes are on the input side, so the write is armed with side 0.
  EXPECT_TRUE(Armed(136, 0, 2));
  EXPECT_EQ(window_->context().States().At(0).channels.input(), 2);
  // Input index 2 is titled with a letter, C, where outputs get a number.
  EXPECT_EQ(Find("label_window_noise_gate_title")->GetText(), "Noise Gate - IN C");
  EXPECT_EQ(Find("button_noise_gate_2")->GetBkColor(), 0xFF03C171u);
}

}  // namespace
}  // namespace velmora::console
