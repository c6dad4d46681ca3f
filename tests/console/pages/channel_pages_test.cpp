// The channel, delay and matrix pages through notifications on the window built
// from the project's skin: the conversions of typed values, the writes armed
// (timer identifiers), and what the pages show afterwards. With no device on the
// line the pages edit the offline placeholder (address 0).
#include <gtest/gtest.h>

#include <filesystem>

#include "console/window/main_window.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/text_controls.h"
#include "window_fixture.h"
#include "protocol/timer_request_id.h"
#include "console/pages/channel_units.h"
#include "console/services/control_names.h"
#include "ui_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using protocol::TimerRequestId;
namespace code = protocol::timer_code;

// Drives the main window as its controls would: each helper builds a notification by control name
// and hands it to Notify, then the tests read back the device record, the controls' texts and
// which write timers are armed.
class ChannelPagesTest : public velmora::testing::WindowFixture {
 protected:
  void SetUp() override {
    OpenWindow();
    if (HasFatalFailure()) return;
    window_->settings().language = 1;  // English texts, whatever Setting.ini says
    device_ = window_->context().CurrentDevice();
    ASSERT_NE(device_, nullptr);
    // The write identifiers below are built for address 0, so the current device must be the
    // offline placeholder or every Armed check would look at the wrong timers.
    ASSERT_EQ(device_->address, 0u);
  }

  // Uses EXPECT rather than ASSERT so that a missing control is reported by its name.
  CControlUI* Control(const std::string& name) {
    CControlUI* control = window_->context().Find(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // Timestamps start at 1100 and rise by 100 per call, so no two notifications in a test share a
  // time.
  void Send(const std::string& type, const std::string& name, WPARAM wparam = 0) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = Control(name);
    msg.dwTimestamp = time_ += 100;  // past the step gate
    msg.wParam = wparam;
    window_->Notify(msg);
  }
  // Setting the text alone changes nothing in the record; the "return" notification is what
  // commits the value.
  void Type(const std::string& edit, const std::string& text) {
    Control(edit)->SetText(text);
    Send("return", edit);
  }
  void Tick(const std::string& box, bool on) {
    dynamic_cast<CCheckBoxUI*>(Control(box))->SetCheck(on);
    Send("selectchanged", box);
  }
  // A pending write is an armed timer whose identifier is the packed request, so tests check
  // writes without any line.
  bool Armed(const TimerRequestId& id) { return window_->IsTimerArmed(id.Pack()); }
  // Side 0 is the inputs and side 1 the outputs: edit_gain_input_2 edits gain[0][2],
  // edit_gain_output_1 edits gain[1][1].
  TimerRequestId Write(std::uint8_t write_code, int side, int channel) {
    return TimerRequestId::Write(write_code, 0, side, channel);
  }
  // Kills 2 sides × 8 channels × 3 codes = 48 timers, so later Armed checks see only writes made
  // after this call.
  void DisarmAll() {
    for (int side = 0; side < 2; ++side)
      for (int ch = 0; ch < 8; ++ch)
        for (std::uint8_t c : {code::kGains, code::kDelay, code::kPolarity})
          window_->KillTimer(Write(c, side, ch).Pack());
  }

  DeviceRecord* device_ = nullptr;
  std::uint32_t time_ = 1000;
};

// What a user types (or steps), what the record stores, what the box shows.
TEST_F(ChannelPagesTest, TypedAndSteppedValuesConvertAsTheTableSays) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<std::int32_t()> stored;
    std::int32_t expected;
    const char* shown_in;
    const char* shown;
  };
  // Gains are stored in hundredths of a dB and clamped to -64..6: "7" stores 600 and shows "6.0",
  // "-70" stores -6400, "0.29" stores 29 but shows one decimal, "0.3", and text that is not a
  // number stores 0.
  const Case cases[] = {
      {"gain 7", [&] { Type("edit_gain_input_2", "7"); }, [&] { return device_->gain[0][2]; }, 600,
       "edit_gain_input_2", "6.0"},
      {"gain -70", [&] { Type("edit_gain_input_2", "-70"); }, [&] { return device_->gain[0][2]; }, -6400,
       "edit_gain_input_2", "-64.0"},
      {"gain 0.29", [&] { Type("edit_gain_output_1", "0.29"); }, [&] { return device_->gain[1][1]; }, 29,
       "edit_gain_output_1", "0.3"},
      {"gain text", [&] { Type("edit_gain_output_1", "loud"); }, [&] { return device_->gain[1][1]; }, 0,
       "edit_gain_output_1", "0.0"},
      {"34 cm",
       [&] {
         // Delays are stored in samples, so a typed length snaps to a whole count: 34 cm becomes
         // 45 samples, which show back as 34.70.
         Tick("checkbox_input_delay_unit_1", true);
         Type("edit_input_delay_3", "34");
       },
       [&] { return device_->delay[0][3]; }, 45, "edit_input_delay_3", "34.70"},
      {"1 ft",
       [&] {
         Tick("checkbox_output_delay_unit_0", true);
         Type("edit_output_delay_0", "1.1154856");
       },
       [&] { return device_->delay[1][0]; }, 45, "edit_output_delay_0", "1.139"},
      {"60 ms, slider 0..2205",
       [&] {
         // 441 samples are 10 ms, so the slider's 2205 is 50 ms; 60 ms clamps to 2205 and shows
         // "50.000".
         Tick("checkbox_input_delay_unit_2", true);
         Type("edit_input_delay_4", "60");
       },
       [&] { return device_->delay[0][4]; }, 2205, "edit_input_delay_4", "50.000"},
  };
  // The cases share one window and run in order, so a later case starts from the state an earlier
  // one left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(c.stored(), c.expected);
    EXPECT_EQ(Control(c.shown_in)->GetText(), c.shown);
  }
  // Without a slider the range is 0..50 ms.
  EXPECT_EQ(DelaySamplesFromText("60", kDelayMilliseconds, 0, 2205), 2205);
  // Negative input clamps to the lower bound, 0 samples.
  EXPECT_EQ(DelaySamplesFromText("-3", kDelayMilliseconds, 0, 2205), 0);
}

TEST_F(ChannelPagesTest, GainWritesCarryCode133AndStepsArmEvenAtTheEndOfTheRange) {
  Type("edit_gain_input_2", "-60");
  EXPECT_EQ(device_->gain[0][2], -6000);
  EXPECT_TRUE(Armed(Write(code::kGains, 0, 2)));
  DisarmAll();
  // A write is armed only when the stored value changes; typing the same -60 again leaves the
  // timer disarmed.
  Type("edit_gain_input_2", "-60");  // unchanged: no write
  EXPECT_FALSE(Armed(Write(code::kGains, 0, 2)));

  // Stepping down from the minimum keeps -6400 yet still arms a write; one step up adds 10
  // hundredths, giving -6390, shown as "-63.9".
  device_->gain[1][5] = -6400;
  Send("scroll", "edit_gain_output_5", VK_DOWN);
  EXPECT_EQ(device_->gain[1][5], -6400);
  EXPECT_TRUE(Armed(Write(code::kGains, 1, 5)));
  Send("scroll", "edit_gain_output_5", VK_UP);
  EXPECT_EQ(device_->gain[1][5], -6390);
  EXPECT_EQ(Control("edit_gain_output_5")->GetText(), "-63.9");

  // Moving the slider updates both the record and the edit box: -1230 is shown as "-12.3".
  auto* slider = dynamic_cast<CSliderUI*>(Control("slider_gain_input_0"));
  slider->SetValue(-1230);
  Send("movevaluechanged", "slider_gain_input_0");
  EXPECT_EQ(device_->gain[0][0], -1230);
  EXPECT_EQ(Control("edit_gain_input_0")->GetText(), "-12.3");
  EXPECT_TRUE(Armed(Write(code::kGains, 0, 0)));
  // The skin's gain sliders match the wire's encoding.
  EXPECT_EQ(slider->GetMinValue(), -6400);
  EXPECT_EQ(slider->GetMaxValue(), 600);
  EXPECT_EQ(slider->GetChangeStep(), 10);
}

TEST_F(ChannelPagesTest, MuteAndPolarityRefreshThePageSelectTheChannelAndArmTheirCodes) {
  // Mute travels with the gains code, not with a code of its own; ticking a channel's box also
  // selects that channel.
  Tick("checkbox_mute_output_2", true);
  EXPECT_TRUE(device_->mute[1][2]);
  EXPECT_TRUE(Armed(Write(code::kGains, 1, 2)));
  EXPECT_EQ(window_->context().States().At(0).channels.output(), 2);
  // Titles count from one for outputs and by letter for inputs: output index 2 is "OUT 3", input
  // index 5 is "IN F".
  EXPECT_EQ(Control("label_window_output_title")->GetText(), "OUTPUT - OUT 3");
  EXPECT_TRUE(dynamic_cast<CCheckBoxUI*>(Control("checkbox_output_muted"))->GetCheck());

  Tick("checkbox_polarity_input_5", true);
  EXPECT_TRUE(device_->polarity[0][5]);
  EXPECT_TRUE(Armed(Write(code::kPolarity, 0, 5)));
  EXPECT_EQ(window_->context().States().At(0).channels.input(), 5);
  EXPECT_EQ(Control("label_window_input_title")->GetText(), "Input - IN F");

  // The page's box edits the selected channel.
  Tick("checkbox_input_muted", true);
  EXPECT_TRUE(device_->mute[0][5]);
  EXPECT_TRUE(dynamic_cast<CCheckBoxUI*>(Control("checkbox_mute_input_5"))->GetCheck());

  // "_all": one write per input, one write for all outputs.
  DisarmAll();
  // Every input gets its own write, but for the outputs only the channel-0 timer is armed, one
  // write carrying all eight.
  Tick("checkbox_mute_input_all", true);
  Tick("checkbox_mute_output_all", true);
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_TRUE(device_->mute[0][ch] && device_->mute[1][ch]);
    EXPECT_TRUE(Armed(Write(code::kGains, 0, ch)));
    EXPECT_EQ(Armed(Write(code::kGains, 1, ch)), ch == 0) << ch;
  }
}

// The page's master box shows ticked once any channel has delay on, while the home "all" box shows
// ticked only when all of them do; ticking the master switches every channel on, which ticks the
// "all" box.
TEST_F(ChannelPagesTest, DelayMasterBoxNeedsAnyChannelWhileTheHomeAllBoxNeedsEvery) {
  Tick("checkbox_delay_input_6", true);
  EXPECT_TRUE(device_->delay_enable[0][6]);
  EXPECT_TRUE(Armed(Write(code::kDelay, 0, 6)));
  EXPECT_TRUE(dynamic_cast<CCheckBoxUI*>(Control("checkbox_input_delay"))->GetCheck());
  EXPECT_FALSE(dynamic_cast<CCheckBoxUI*>(Control("checkbox_delay_input_all"))->GetCheck());
  EXPECT_TRUE(dynamic_cast<CCheckBoxUI*>(Control("checkbox_input_delay_6"))->GetCheck());
  EXPECT_EQ(window_->context().States().At(0).channels.input(), 6);

  Tick("checkbox_input_delay", true);
  EXPECT_TRUE(dynamic_cast<CCheckBoxUI*>(Control("checkbox_delay_input_all"))->GetCheck());
  // The overview shows the delay in the page's unit.
  device_->delay[0][6] = 441;
  Tick("checkbox_input_delay_unit_1", true);
  EXPECT_EQ(Control("button_input_delay_value_6")->GetText(), "340.00cm");
  EXPECT_EQ(Control("button_input_delay_6")->GetBkColor(), 0xFF03C171u);
}

// Resetting zeroes the delays and turns delay off, arming one write per input and only the
// channel-0 timer for the outputs.
TEST_F(ChannelPagesTest, DelayResetsArmOneWriteForAllOutputsAndOnePerInput) {
  for (int ch = 0; ch < 8; ++ch) {
    device_->delay[0][ch] = device_->delay[1][ch] = 100;
    device_->delay_enable[0][ch] = device_->delay_enable[1][ch] = true;
  }
  Send("click", "button_output_delay_reset");
  Send("click", "button_input_delay_reset");
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(device_->delay[1][ch], 0);
    EXPECT_FALSE(device_->delay_enable[0][ch]);
    EXPECT_TRUE(Armed(Write(code::kDelay, 0, ch)));
    EXPECT_EQ(Armed(Write(code::kDelay, 1, ch)), ch == 0) << ch;
  }
  EXPECT_FALSE(dynamic_cast<CCheckBoxUI*>(Control("checkbox_output_delay"))->GetCheck());
}

TEST_F(ChannelPagesTest, MatrixSelectsTogglesClearsAndResetsWithOneWritePerCrosspoint) {
  // Counts the armed timers among all 8 × 8 = 64 crosspoints.
  const auto armed_crosspoints = [&] {
    int count = 0;
    for (int i = 0; i < 8; ++i)
      for (int o = 0; o < 8; ++o)
        count += Armed(TimerRequestId::MatrixCrosspoint(0, i, o)) ? 1 : 0;
    return count;
  };
  // A single click only selects: IN C, OUT 4 is input 2, output 3, stored as (2 << 8) + 3 = 515,
  // and nothing is written.
  Send("click", "button_in_c_out_4");
  EXPECT_EQ(Control("label_router_volume_selected")->GetText(), "IN C - OUT 4");
  EXPECT_EQ(window_->context().States().At(0).crosspoint, (2 << 8) + 3);
  EXPECT_EQ(armed_crosspoints(), 0);

  const bool was = device_->router_enable[2][3];
  // A double click flips the crosspoint's enable and arms exactly that crosspoint's write.
  Send("dbclick", "button_in_c_out_4");
  EXPECT_NE(device_->router_enable[2][3], was);
  EXPECT_EQ(armed_crosspoints(), 1);
  EXPECT_TRUE(Armed(TimerRequestId::MatrixCrosspoint(0, 2, 3)));

  // The text is read by its leading integer, 150, then clamped to 100.
  Type("edit_router_volume", "150%");
  EXPECT_EQ(device_->router[2][3], 100);
  EXPECT_EQ(Control("button_in_c_out_4")->GetText(), "100%");
  auto* slider = dynamic_cast<CSliderUI*>(Control("slider_router_volume"));
  // Scrolling steps by the slider's change step, so with a step of 5 it goes from 100 to 95.
  slider->SetChangeStep(5);
  Send("scroll", "edit_router_volume", VK_DOWN);
  EXPECT_EQ(device_->router[2][3], 95);

  // Reset rewrites all 64 crosspoints to the identity: 100% and enabled on the diagonal, 0 and
  // disabled elsewhere.
  Send("click", "button_router_reset");
  EXPECT_EQ(armed_crosspoints(), 64);
  for (int i = 0; i < 8; ++i)
    for (int o = 0; o < 8; ++o) {
      EXPECT_EQ(device_->router[i][o], i == o ? 100 : 0);
      EXPECT_EQ(device_->router_enable[i][o], i == o);
    }
  EXPECT_EQ(Control("button_in_e_out_5")->GetText(), "100%");
  EXPECT_EQ(Control("button_in_e_out_5")->GetBkColor(), 0x7075EBBDu);

  for (int i = 0; i < 8; ++i)
    for (int o = 0; o < 8; ++o) window_->KillTimer(TimerRequestId::MatrixCrosspoint(0, i, o).Pack());
  // With 4 inputs and 2 outputs, clear touches only the 4 × 2 = 8 crosspoints the device has;
  // router[5][5] and router_enable[2][2] lie outside them and keep their values.
  device_->channel_count = {4, 2};
  Send("click", "button_router_clear");
  EXPECT_EQ(armed_crosspoints(), 8);
  EXPECT_EQ(device_->router[1][1], 0);
  EXPECT_EQ(device_->router[5][5], 100);  // beyond the device's channels: untouched
  EXPECT_TRUE(device_->router_enable[2][2]);

  // Hovering changes a crosspoint button's border colour, and leaving restores it.
  Send("mouseenter", "button_in_a_out_1");
  EXPECT_EQ(Control("button_in_a_out_1")->GetBorderColor(), 0xFF7DC8FAu);
  Send("mouseleave", "button_in_a_out_1");
  EXPECT_EQ(Control("button_in_a_out_1")->GetBorderColor(), 0xFFFFFFFFu);
}

TEST(ChannelUnits, StepsAndTextsRoundAsTheConsoleAlwaysHas) {
  // Stepping clamps at both ends: 590 up one step reaches 600, and 600 up one step stays at 600.
  EXPECT_EQ(SteppedGain(-6400, -1), -6400);
  EXPECT_EQ(SteppedGain(590, 1), 600);
  EXPECT_EQ(SteppedGain(600, 1), 600);
  EXPECT_EQ(DelayEditText(45, kDelayCentimetres), "34.70");
  EXPECT_EQ(DelayEditText(441, kDelayMilliseconds), "10.000");
  EXPECT_EQ(DelayOverviewText(441, false, kDelayMilliseconds), "OFF");
  EXPECT_EQ(DelayOverviewText(441, true, kDelayFeet), "11.155ft");
  EXPECT_EQ(ParseLeadingInt("150%"), 150);
  // Text with no leading digits parses as 0.
  EXPECT_EQ(ParseLeadingInt("x"), 0);
  EXPECT_EQ(GainFromText("nan"), 0);
  // "nan" gives 0, an overflowing number clamps to the maximum 600, and "2.3" gives 230
  // hundredths.
  EXPECT_EQ(GainFromText(" 1e999"), 600);  // a huge number, clamped
  EXPECT_EQ(GainFromText("2.3"), 230);
  EXPECT_EQ(DelaySamplesFromText("1", kDelayMilliseconds, 0, 2205), 45);
}

}  // namespace
}  // namespace velmora::console
