// The device list as someone on site meets it, on the window without a line: the
// Hide switch hides and brings back every node and says how many are hidden; a
// refused name leaves its box at once; a click into a name box selects its device.
#include <gtest/gtest.h>

#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include "console/commands/sequence_wait.h"
#include "console/dialogs/wait_dialog.h"
#include "console/window/main_window.h"
#include "model/device_list.h"
#include "model/sync_state.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "ui_fixture.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::RunUntil;

class DeviceListView : public velmora::testing::WindowFixture {
 protected:
  void OpenWithDevices(const std::vector<std::string>& names) {
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    window_->settings().language = kLanguageEnglish;
    ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }));  // the port's notice
    Forget();
    BandCounts bands;
    for (std::size_t n = 0; n < names.size(); ++n) {
      ChipId chip{};
      chip[7] = static_cast<std::uint8_t>(n + 1);
      DeviceRecord& record = AppendDiscoveredDevice(window_->devices(), chip, 4, 4, names[n], bands);
      record.sync = SyncState::kInSync;  // a selection reads nothing then
      window_->tree().AddDeviceNode(names[n], static_cast<int>(n));
    }
  }
  CTreeViewUI& Tree() { return *dynamic_cast<CTreeViewUI*>(Find("treeview_device_list")); }
  CCheckBoxUI& Hide() { return *dynamic_cast<CCheckBoxUI*>(Find("checkbox_hide_device_list")); }
  int VisibleNodes() {
    int shown = 0;
    for (int n = 0; n < 8; ++n)
      if (CControlUI* node = Find("treenode_device_" + std::to_string(n))) shown += node->IsOwnVisible();
    return shown;
  }
  void SetHide(bool hidden) {
    Hide().SetCheck(hidden, true);  // notifies "selectchanged", as a click does
    QApplication::processEvents();
  }
  std::string Hint() {
    CControlUI* hint = Find("label_device_hint");
    return hint->IsOwnVisible() ? hint->GetText() : std::string();
  }
};

TEST_F(DeviceListView, HideHidesEveryNodeSaysHowManyAndUntickingBringsThemBack) {
  OpenWithDevices({});
  ASSERT_FALSE(HasFatalFailure());
  SetHide(true);
  // A scan while hidden: three devices found.
  BandCounts bands;
  for (int n = 0; n < 3; ++n) {
    AppendDiscoveredDevice(window_->devices(), ChipId{}, 2, 2, "Dev", bands);
    window_->tree().AddDeviceNode("Dev", n);
  }
  EXPECT_EQ(VisibleNodes(), 0);
  EXPECT_EQ(Hint(), "3 devices hidden: untick Hide to show them.");
  SetHide(false);
  EXPECT_EQ(VisibleNodes(), 3);
  EXPECT_EQ(Hint(), "");
  SetHide(true);
  EXPECT_EQ(VisibleNodes(), 0);
  EXPECT_EQ(Hint(), "3 devices hidden: untick Hide to show them.");
}

TEST_F(DeviceListView, ARefusedNameLeavesItsBoxAtOnce) {
  OpenWithDevices({"Stage"});
  ASSERT_FALSE(HasFatalFailure());
  const struct {
    const char* typed;
    const char* said;
  } cases[] = {
      {"A name of twenty-one c", "Tips: Exceeding the maximum length(20)"},
      {"Stage \xF0\x9F\x98\x80", "Tips: The name has characters that GBK cannot carry"},
  };
  CControlUI* box = Find("edit_device_name_0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Forget();
    box->SetText(c.typed);
    window_->GetPaintManager().SendNotify(box, "return");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], c.said);
    EXPECT_EQ(box->GetText(), "Stage");  // before any focus change
    EXPECT_EQ(window_->devices()[0].name, "Stage");
  }
}

TEST_F(DeviceListView, AClickIntoANameBoxSelectsItsDevice) {
  OpenWithDevices({"Stage", "Fill", "Delay"});
  ASSERT_FALSE(HasFatalFailure());
  for (int n : {1, 2, 0}) {
    SCOPED_TRACE(n);
    window_->GetPaintManager().SendNotify(Find("edit_device_name_" + std::to_string(n)), "setfocus");
    QApplication::processEvents();
    ASSERT_NE(window_->context().CurrentDevice(), nullptr);
    EXPECT_EQ(window_->context().CurrentDevice()->address, static_cast<std::uint32_t>(n + 1));
  }
}

// A device selected for the first time is read behind the wait dialog. Until
// its values are read the pages show its own record, greyed as not read, and
// name it: nothing of the device shown before.
TEST_F(DeviceListView, ANewlySelectedDeviceShowsNothingOfThePreviousOneWhileItIsRead) {
  OpenWithDevices({"Stage", "Fill"});
  ASSERT_FALSE(HasFatalFailure());
  DeviceRecord& stage = window_->devices()[0];
  DeviceRecord& fill = window_->devices()[1];
  stage.gain[0][0] = 500;
  stage.delay_enable[0][0] = true;
  stage.delay[0][0] = 441;
  stage.noise_gate_enable[0] = true;
  stage.noise_gate_start_gate[0] = -30;
  stage.mute[1][0] = true;
  fill.sync = SyncState::kNotRead;
  Tree().SelectItem(1, true);
  ASSERT_EQ(window_->context().CurrentDevice(), &stage);
  EXPECT_EQ(Find("edit_gain_input_0")->GetText(), "5.0");
  EXPECT_EQ(Find("button_noise_gate_start_gate_0")->GetText(), "-30");
  EXPECT_TRUE(Find("window_home")->IsEnabled());

  // Fill selected: looked at while its read runs, then the read cancelled.
  struct Seen {
    std::string device, gain, gate, delay;
    bool mute = false, home_enabled = true, page_enabled = true;
  };
  std::optional<Seen> seen;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    WaitDialog* dialog = window_->transfer_wait().dialog();
    if (!dialog || seen) return;
    seen = Seen{Find("label_home_device")->GetText(), Find("edit_gain_input_0")->GetText(),
                Find("button_noise_gate_start_gate_0")->GetText(), Find("button_input_delay_value_0")->GetText(),
                dynamic_cast<CCheckBoxUI*>(Find("checkbox_mute_output_0"))->GetCheck(),
                Find("window_home")->IsEnabled(), Find("window_noise_gate")->IsEnabled()};
    dialog->RequestCancel();
  });
  look.start(20);
  Tree().SelectItem(2, true);
  look.stop();
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->device, window_->context().DeviceCaption(fill));
  EXPECT_EQ(seen->gain, "0.0");
  EXPECT_EQ(seen->gate, "OFF");
  EXPECT_EQ(seen->delay, "OFF");
  EXPECT_FALSE(seen->mute);
  EXPECT_FALSE(seen->home_enabled);
  EXPECT_FALSE(seen->page_enabled);
  // Cancelled: still not read, still greyed; the page stays closable.
  EXPECT_EQ(fill.sync, SyncState::kNotRead);
  EXPECT_FALSE(Find("window_home")->IsEnabled());
  EXPECT_TRUE(Find("button_close_noise_gate")->IsEnabled());

  // Back to Stage: its values, no longer greyed.
  Tree().SelectItem(1, true);
  EXPECT_EQ(Find("label_home_device")->GetText(), window_->context().DeviceCaption(stage));
  EXPECT_EQ(Find("edit_gain_input_0")->GetText(), "5.0");
  EXPECT_TRUE(Find("window_home")->IsEnabled());
  EXPECT_TRUE(Find("edit_gain_input_0")->IsEnabled());
}

}  // namespace
}  // namespace velmora::console
