// The EQ pages through their notifications on a MainWindow opened on the project
// skin, editing the offline placeholder (address 0): what is stored, what is
// shown, and which writes are armed.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/window/main_window.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/text_controls.h"
#include "window_fixture.h"
#include "protocol/timer_request_id.h"
#include "ui_fixture.h"
#include "controls/graph_ui.h"

namespace velmora::console {
namespace {

using namespace ui;
using protocol::TimerRequestId;

// Notifications here go through the paint manager's SendNotify rather than directly to the window.
// No language is set, so these tests compare only numbers and band labels.
class EqPageTest : public velmora::testing::WindowFixture {
 protected:
  void SetUp() override { OpenWindow(); }

  // Shadows the fixture's Find with a non-fatal check. A missing control is reported, but callers
  // still use the null it returns.
  CControlUI* Find(const std::string& name) {
    CControlUI* control = WindowFixture::Find(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // lparam carries extra data with a notification; the graph test uses it for the band number.
  void Send(const std::string& name, const std::string& type, WPARAM wparam = 0, LPARAM lparam = 0) {
    window_->GetPaintManager().SendNotify(Find(name), type, wparam, lparam);
  }
  void Type(const std::string& edit, const std::string& text) {
    Find(edit)->SetText(text);
    Send(edit, "return");
  }
  void Check(const std::string& name, bool on) {
    dynamic_cast<COptionUI*>(Find(name))->Selected(on);
    Send(name, "selectchanged");
  }
  DeviceRecord& Record() { return *window_->context().CurrentDevice(); }
  EqPageState& State() { return window_->context().StateOf(0).eq; }
  // Band writes add the band index as a fifth field of the request id, so each of the 31 bands has
  // its own timer.
  bool BandWriteArmed(int side, int channel, int band) {
    return window_->IsTimerArmed(TimerRequestId::Write(130, 0, side, channel, band).Pack());
  }
  int BandWritesArmed(int side, int channel) {
    int armed = 0;
    // Each armed band counts as 1, so the result ranges from 0 to 31.
    for (int band = 0; band < 31; ++band) armed += BandWriteArmed(side, channel, band);
    return armed;
  }
  // Clears every band timer on both sides, all 8 channels and all 31 bands, so later counts see
  // only the writes that follow.
  void KillBandWrites() {
    for (int side = 0; side < 2; ++side)
      for (int c = 0; c < 8; ++c)
        for (int b = 0; b < 31; ++b) window_->KillTimer(TimerRequestId::Write(130, 0, side, c, b).Pack());
  }
};

TEST_F(EqPageTest, TypedValuesAreClampedAndAnUnchangedValueSendsNothing) {
  // Trace of the clamps: 25000 becomes 20000. -13.5 dB is stored as -1200, hundredths with a floor
  // of -12 dB. A Q of 0.3 is stored as 50, hundredths with a floor of 0.5.
  Type("edit_input_eq_frequence", "25000");
  EXPECT_EQ(Record().equalizer_frequence[0][0][0], 20000);
  Type("edit_input_eq_gain", "-13.5");
  EXPECT_EQ(Record().equalizer_gain[0][0][0], -1200);
  Type("edit_input_eq_q", "0.3");
  EXPECT_EQ(Record().equalizer_q[0][0][0], 50);
  Type("edit_input_eq_q", "nonsense");  // no number reads as 0: clamped to the lowest Q
  EXPECT_EQ(Record().equalizer_q[0][0][0], 50);
  EXPECT_TRUE(BandWriteArmed(0, 0, 0));
  EXPECT_EQ(Find("edit_input_eq_frequence")->GetText(), "20000");
  EXPECT_EQ(Find("edit_input_eq_gain")->GetText(), "-12.0");

  // The same value again: no write, but the edit shows the stored value and
  // the focus leaves it.
  KillBandWrites();
  // The edit is focused first so the test can check that the commit moves focus away.
  window_->GetPaintManager().SetFocus(Find("edit_input_eq_frequence"));
  // 20000.7 truncates to 20000, which is already stored, so no write is armed. The edit is still
  // rewritten to the stored text.
  Type("edit_input_eq_frequence", "20000.7");
  EXPECT_FALSE(BandWriteArmed(0, 0, 0));
  EXPECT_EQ(Find("edit_input_eq_frequence")->GetText(), "20000");
  EXPECT_NE(window_->GetPaintManager().GetFocus(), Find("edit_input_eq_frequence"));
}

TEST_F(EqPageTest, TheStripStepsThroughTheBandsAndFollowsTheGraph) {
  // The strip offset on the output side (index 1) for channel 0.
  const auto offset = [&] { return State().strip_offset[1][0]; };
  // Each click moves by 11, capped at 20: 0, 11, 20, then 20 again. At offset 20 the first strip
  // label reads 21, since bands are numbered from 1.
  for (int expected : {11, 20, 20}) {
    Send("button_output_eq_right", "click");
    EXPECT_EQ(offset(), expected);
  }
  EXPECT_EQ(Find("Label_output_eq_show_0")->GetText(), "21");
  for (int expected : {11, 0, 0}) {
    Send("button_output_eq_left", "click");
    EXPECT_EQ(offset(), expected);
  }

  // The graph selects band 25 through lparam. The strip jumps to offset 20, strip button 5 (25 -
  // 20) is selected, and the label reads "EQ 26".
  Send("graph_output_eq", "selectchanged", 0, 25);
  EXPECT_EQ(offset(), 20);
  EXPECT_EQ(State().selected_band[1][0], 25);
  EXPECT_TRUE(dynamic_cast<COptionUI*>(Find("checkbox_output_eq_5"))->IsSelected());
  EXPECT_FALSE(dynamic_cast<COptionUI*>(Find("checkbox_output_eq_0"))->IsSelected());
  EXPECT_EQ(Find("label_output_eq")->GetText(), "EQ 26");

  // A strip button selects the band it shows.
  Send("checkbox_output_eq_2", "selectchanged");
  EXPECT_EQ(State().selected_band[1][0], 22);
}

TEST_F(EqPageTest, BypassArmsOneWritePerBandAndTurnsEveryBandBackOn) {
  Record().equalizer_enable[0][0][3] = true;
  // Bypass turns every band off, including band 3, which was on. Clearing it turns all 31 back on,
  // even bands that were off before.
  Check("checkbox_input_eq_bypass", true);
  for (int band = 0; band < 31; ++band) EXPECT_FALSE(Record().equalizer_enable[0][0][band]);
  EXPECT_EQ(BandWritesArmed(0, 0), 31);
  KillBandWrites();
  Check("checkbox_input_eq_bypass", false);
  for (int band = 0; band < 31; ++band) EXPECT_TRUE(Record().equalizer_enable[0][0][band]);
  EXPECT_EQ(BandWritesArmed(0, 0), 31);
  // Channel 1 on the same side gets no writes.
  EXPECT_EQ(BandWritesArmed(0, 1), 0);
}

TEST_F(EqPageTest, PasteNeedsACopyAndCrossesSides) {
  Record().equalizer_gain[0][0][4] = 300;
  // Paste does nothing when no copy has been made: the gain stays and nothing is armed.
  Send("button_input_eq_paste", "click");
  EXPECT_EQ(Record().equalizer_gain[0][0][4], 300);
  EXPECT_EQ(BandWritesArmed(0, 0), 0);

  // Output 1's bands onto input A.
  window_->context().StateOf(0).channels.channel[1] = 0;
  for (int band = 0; band < 31; ++band) {
    Record().equalizer_gain[1][0][band] = -band * 10;
    Record().equalizer_enable[1][0][band] = band % 2 == 0;
    Record().equalizer_type[1][0][band] = 7;
  }
  Record().filter_frequence[1][0][0] = 120;
  Send("button_output_eq_copy", "click");
  // Copying records its source in the page state. The paste then takes gain, enable and type for
  // all 31 bands onto input A.
  EXPECT_EQ(State().copy_source, 0x10000);
  Send("button_input_eq_paste", "click");
  for (int band = 0; band < 31; ++band) {
    EXPECT_EQ(Record().equalizer_gain[0][0][band], -band * 10);
    EXPECT_EQ(Record().equalizer_enable[0][0][band], band % 2 == 0);
    EXPECT_EQ(Record().equalizer_type[0][0][band], 7);
  }
  EXPECT_EQ(Record().filter_frequence[0][0][0], 20);  // pass filters stay
  EXPECT_EQ(BandWritesArmed(0, 0), 31);
}

// Reset takes each band's frequency from the settings, indexed by side, channel and band. Gain
// goes to 0, enable to false and Q to 100, with one write per band.
TEST_F(EqPageTest, ResetUsesTheConfiguredResetFrequencies) {
  window_->settings().config_reset_frequency[1][0][0] = 33;
  window_->settings().config_reset_frequency[1][0][30] = 17000;
  Record().equalizer_gain[1][0][30] = 500;
  Record().equalizer_enable[1][0][30] = true;
  Send("button_output_eq_reset", "click");
  EXPECT_EQ(Record().equalizer_frequence[1][0][0], 33);
  EXPECT_EQ(Record().equalizer_frequence[1][0][30], 17000);
  EXPECT_EQ(Record().equalizer_gain[1][0][30], 0);
  EXPECT_FALSE(Record().equalizer_enable[1][0][30]);
  EXPECT_EQ(Record().equalizer_q[1][0][30], 100);
  EXPECT_EQ(BandWritesArmed(1, 0), 31);
}

TEST_F(EqPageTest, FiltersWriteOnlyOnTheOutputSide) {
  // Filter writes use a different code from band writes, with the filter index in the band
  // position: 0 for high-pass, 1 for low-pass.
  const auto filter_armed = [&](int filter) {
    return window_->IsTimerArmed(TimerRequestId::Write(132, 0, 1, 0, filter).Pack());
  };
  // No frame carries an input filter: the typed value is not taken at all.
  const std::int32_t input_high_pass = Record().filter_frequence[0][0][0];
  Type("edit_input_high_pass_frequence", "80");
  EXPECT_EQ(Record().filter_frequence[0][0][0], input_high_pass);
  EXPECT_FALSE(filter_armed(0));
  // 25000 clamps to 20000, which equals the stored value, so no write is armed. 9000 changes the
  // value and arms one.
  Type("edit_output_low_pass_frequence", "25000");
  EXPECT_EQ(Record().filter_frequence[1][0][1], 20000);
  EXPECT_FALSE(filter_armed(1));  // unchanged: 20000 is the default
  Type("edit_output_low_pass_frequence", "9000");
  EXPECT_TRUE(filter_armed(1));
}

TEST_F(EqPageTest, GraphMovesWithin30MsAreStoredAndDeferred) {
  auto* graph = dynamic_cast<controls::CGraphUI*>(Find("graph_input_eq"));
  ASSERT_NE(graph, nullptr);
  const auto move = [&](int gain, std::uint32_t at) {
    ASSERT_TRUE(graph->SetBand(4, 60, gain, 100, 1, true));
    // The band number, 4, travels in lparam, and `at` is the timestamp the 30 ms gate compares.
    TNotifyUI msg{"valuechanged", graph, at, 0, 4};
    window_->GetPaintManager().SendNotify(msg);
  };
  // The first move at 1000 ms is written at once, leaving no timer armed.
  move(300, 1000);  // written at once: nothing left armed
  EXPECT_EQ(Record().equalizer_gain[0][0][4], 300);
  EXPECT_FALSE(BandWriteArmed(0, 0, 4));
  // 29 ms after the last write, so the gain of 500 is stored at once but its write is deferred to
  // a timer. The edit shows 5.0 and band 4 becomes the selected band.
  move(500, 1029);  // within 30 ms: stored, written when the drag rests
  EXPECT_EQ(Record().equalizer_gain[0][0][4], 500);
  EXPECT_EQ(Record().equalizer_frequence[0][0][4], 60);
  EXPECT_TRUE(BandWriteArmed(0, 0, 4));
  EXPECT_EQ(Find("edit_input_eq_gain")->GetText(), "5.0");
  EXPECT_EQ(State().selected_band[0][0], 4);
}

}  // namespace
}  // namespace velmora::console
