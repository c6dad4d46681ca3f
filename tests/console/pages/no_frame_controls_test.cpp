// Controls whose value no frame carries (the noise gate's attack and release
// times, the input EQ pages' high-pass and low-pass): shown disabled with a
// tooltip in the console's language, and an edit that reaches them anyway
// changes nothing, so the record keeps what a file gave it. The output EQ's
// filters, which a frame carries, stay as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/services/control_names.h"
#include "console/window/main_window.h"
#include "model/texts.h"
#include "platform/ui/basic_controls.h"
#include "ui_fixture.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;

class NoFrameControlsTest : public velmora::testing::WindowFixture {
 protected:
  void SetUp() override {
    OpenWindow();
    if (HasFatalFailure()) return;
    device_ = window_->context().CurrentDevice();
    ASSERT_NE(device_, nullptr);  // the offline placeholder
  }
  void Send(const std::string& name, const std::string& type) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = Find(name);
    ASSERT_NE(msg.pSender, nullptr) << name;
    msg.dwTimestamp = time_ += 100;  // past the step gates
    window_->Notify(msg);
  }
  void Type(const std::string& edit, const std::string& text) {
    Find(edit)->SetText(text);
    Send(edit, "return");
  }

  DeviceRecord* device_ = nullptr;
  std::uint32_t time_ = 1000;
};

std::vector<std::string> NoFrameControls() {
  std::vector<std::string> names = {names::kSliderNoiseGateStartTime, names::kEditNoiseGateStartTime,
                                    names::kSliderNoiseGateReleaseTime, names::kEditNoiseGateReleaseTime};
  const names::EqPageNames& input = names::EqPageNamesOf(0);
  for (int f = 0; f < 2; ++f)
    for (const std::string& name : {input.pass_enable[f], input.pass_edit[f], input.pass_type[f]}) names.push_back(name);
  return names;
}

TEST_F(NoFrameControlsTest, AreDisabledWithATooltipInTheConsolesLanguage) {
  for (const std::int32_t language : {kLanguageEnglish, 0}) {
    window_->settings().language = language;
    window_->context().RefreshAllPages();
    for (const std::string& name : NoFrameControls()) {
      CControlUI* control = Find(name);
      ASSERT_NE(control, nullptr) << name;
      EXPECT_FALSE(control->IsEnabled()) << name;
      EXPECT_EQ(control->GetToolTip(), Text(language, texts::kNoFrameForSetting)) << name;
    }
  }
  // A frame carries these: they stay as they were.
  const names::EqPageNames& output = names::EqPageNamesOf(1);
  for (int f = 0; f < 2; ++f)
    for (const std::string& name : {output.pass_enable[f], output.pass_edit[f], output.pass_type[f]}) {
      ASSERT_NE(Find(name), nullptr) << name;
      EXPECT_TRUE(Find(name)->IsEnabled()) << name;
    }
  EXPECT_TRUE(Find(names::kEditNoiseGateStartGate)->IsEnabled());
}

TEST_F(NoFrameControlsTest, AnEditThatReachesThemAnywayChangesNothing) {
  const names::EqPageNames& input = names::EqPageNamesOf(0);
  device_->noise_gate_start_time[0] = 7;  // as a parameter file gave them
  device_->noise_gate_release_time[0] = 9;
  device_->filter_frequence[0][0][0] = 80;
  device_->filter_frequence[0][0][1] = 16000;
  device_->filter_enable[0][0][1] = true;
  window_->context().RefreshAllPages();
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<std::int32_t()> stored;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"attack slider",
       [&] {
         dynamic_cast<CSliderUI*>(Find(names::kSliderNoiseGateStartTime))->SetValue(50);
         Send(names::kSliderNoiseGateStartTime, "valuechanged");
       },
       [&] { return device_->noise_gate_start_time[0]; }, 7},
      {"release typed", [&] { Type(names::kEditNoiseGateReleaseTime, "123"); },
       [&] { return device_->noise_gate_release_time[0]; }, 9},
      {"release stepped", [&] { Send(names::kEditNoiseGateReleaseTime, "scroll"); },
       [&] { return device_->noise_gate_release_time[0]; }, 9},
      {"input high-pass typed", [&] { Type(input.pass_edit[0], "500"); },
       [&] { return device_->filter_frequence[0][0][0]; }, 80},
      {"input low-pass stepped", [&] { Send(input.pass_edit[1], "scroll"); },
       [&] { return device_->filter_frequence[0][0][1]; }, 16000},
      {"input low-pass switched off",
       [&] {
         dynamic_cast<COptionUI*>(Find(input.pass_enable[1]))->Selected(false);
         Send(input.pass_enable[1], "selectchanged");
       },
       [&] { return static_cast<std::int32_t>(device_->filter_enable[0][0][1]); }, 1},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(c.stored(), c.expected) << c.what;
  }
  // The boxes show the record's values again.
  EXPECT_EQ(Find(names::kEditNoiseGateReleaseTime)->GetText(), "9");
  EXPECT_EQ(Find(input.pass_edit[0])->GetText(), "80");
}

}  // namespace
}  // namespace velmora::console
