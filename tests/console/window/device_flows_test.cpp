// The window's device flows end to end: MainWindow offscreen on the emulated
// line in virtual time, driven through its own controls and timers.
#include "live_line.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/services/control_names.h"
#include "console/window/main_window.h"
#include "console/dialogs/wait_dialog.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "protocol/catalogue.h"
#include "protocol/flows.h"
#include "protocol/timer_request_id.h"
#include "protocol/transfer_sequence.h"
#include "emulated_window_fixture.h"
#include "platform/ui/ui_clock.h"
#include "ui_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::Open;
using ui::testing::RunUntil;

class WindowOnEmulatedLine : public velmora::testing::EmulatedWindowFixture {
 protected:
  void SetUp() override {
    OpenWindowOnLine(
        {velmora::testing::LineDevice("Stage", 1, 2, 2), velmora::testing::LineDevice("Fill", 2, 1, 2)});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(window_->link_engine().IsOpen());
    // Read from the layout at "windowinit"; English and quicker for the test.
    ProgramSettings& s = window_->settings();
    EXPECT_EQ(s.config_energy_full, 0x40000000u);  // the emulator's full scale
    s.language = kLanguageEnglish;
    s.config_scan_time = 30000;  // no budget: ScanForBoth ends the scan once both are found
    s.config_pink_noise_volume = 255;  // 0 dBFS
  }

  // Scans as the window does and ends the scan with Escape once both devices are
  // recorded, so that a slow machine takes longer instead of finding fewer.
  void ScanForBoth() { ScanUntilFound(2); }

  bool Online(std::uint32_t address) {
    auto* box = dynamic_cast<CCheckBoxUI*>(Find("checkbox_connect_status_" + std::to_string(address - 1)));
    return box && box->GetCheck();
  }
  double LevelShown(const std::string& label) { return std::atof(Find(label)->GetText().c_str()); }
  // The address the scan gave to the emulator's device named `name`.
  std::uint32_t AddressOf(const std::string& name) {
    for (const DeviceRecord& r : window_->devices())
      if (r.name == name) return r.address;
    return 0;
  }

};

TEST_F(WindowOnEmulatedLine, ScanSynchroniseAndTheOnlineBoxesFollowThePlug) {
  // The scan runs behind its dialog and leaves one node per device.
  ScanForBoth();
  ASSERT_EQ(window_->devices().size(), 2u);
  EXPECT_EQ(window_->scan_finished(), 1);
  EXPECT_TRUE(dialogs_.messages().empty());
  auto* root = dynamic_cast<CTreeNodeUI*>(Find("treenode_device"));
  ASSERT_EQ(root->GetCountChild(), 2);
  const std::uint32_t fill = AddressOf("Fill");
  ASSERT_NE(fill, 0u);
  EXPECT_EQ(Find("edit_device_name_" + std::to_string(fill - 1))->GetText(), "Fill");
  EXPECT_EQ(Find("label_circle_0")->GetText(), "click to syn");

  // Selecting a device reads it behind the wait dialog; the status label shows
  // the dialog's text meanwhile.
  std::string tips_while_reading;
  const auto watch = ui::Clock().MakeTimer([&] {
    const std::string text = Find("label_tips_" + std::to_string(fill - 1))->GetText();
    if (!text.empty()) tips_while_reading = text;
  });
  watch->Start(50);
  auto* tree = dynamic_cast<CTreeViewUI*>(Find("treeview_device_list"));
  tree->SelectItem(static_cast<int>(fill), true);  // item 0 is the root node
  watch->Stop();
  EXPECT_EQ(tips_while_reading, "Synchronize from device...");
  EXPECT_EQ(Find("label_tips_" + std::to_string(fill - 1))->GetText(), "");
  const DeviceRecord* read = FindDevice(window_->devices(), fill);
  EXPECT_TRUE(IsInSync(read->sync));
  EXPECT_EQ(window_->transfer_done(), 1);
  EXPECT_TRUE(dialogs_.messages().empty()) << dialogs_.messages().front().text;
  EXPECT_EQ(window_->context().CurrentDevice(), read);

  // The meter poll runs again: both boxes come on; unplugging one clears its box
  // at its next poll, plugging it in sets it again.
  ASSERT_TRUE(RunUntil([&] { return Online(1) && Online(2); }, 5000));
  const std::string fill_on_line = "2";  // the emulator numbers devices in line order
  EXPECT_EQ(line().Control("unplug " + fill_on_line), "ok");
  ASSERT_TRUE(RunUntil([&] { return !Online(fill); }, 5000));
  EXPECT_TRUE(Online(3 - fill));
  ASSERT_TRUE(RunUntil([&] { return window_->context().StateOf(fill).line.off_line; }));
  // Back on the line it is offered once; Read makes it known again, so that
  // what follows is not held up by the question an unknown device's edit asks.
  dialogs_.AnswerNextMessage(1);
  EXPECT_EQ(line().Control("plug " + fill_on_line), "ok");
  ASSERT_TRUE(RunUntil([&] { return Online(fill); }, 5000));
  ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }));
  ASSERT_TRUE(RunUntil([&] { return IsInSync(FindDevice(window_->devices(), fill)->sync) && window_->transfer_done(); }));
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].text.rfind("Device " + std::to_string(fill) + " is back on the line.", 0), 0u);

  // Pink noise on the selected input shows on the energy page at about 0 dBv.
  EXPECT_EQ(Find("label_window_energy_title")->GetText(), "Energy");
  EXPECT_LT(LevelShown("label_energy_input_0"), -40.0);
  EXPECT_FALSE(Find("layout_energy_input_1")->IsOwnVisible());  // Fill has one input
  EXPECT_TRUE(Find("layout_energy_output_1")->IsOwnVisible());
  window_->GetPaintManager().SendNotify(Find("button_pink_noise_play"), "click");
  ASSERT_TRUE(RunUntil([&] { return LevelShown("label_energy_input_0") > -3.0; }, 5000))
      << Find("label_energy_input_0")->GetText();
  auto* bar = dynamic_cast<CSliderUI*>(Find("slider_energy_input_0"));
  EXPECT_GT(bar->GetValue(), -30);

  if (const char* folder = std::getenv("VELMORA_SCREENSHOTS")) {
    Find("window_home")->SetVisible(false);
    Find("window_detail")->SetVisible(true);
    Find("window_energy")->SetVisible(true);
    window_->GetPaintManager().LayoutIfNeeded();
    window_->GetHWND()->grab().save(QString(folder) + "/energy_page.png", "PNG");
  }
  window_->GetPaintManager().SendNotify(Find("button_pink_noise_stop"), "click");
  ASSERT_TRUE(RunUntil([&] { return LevelShown("label_energy_input_0") < -40.0; }, 5000));
}

TEST_F(WindowOnEmulatedLine, AFailedReadWarnsAndTheSynchroniseButtonReadsAgain) {
  ScanForBoth();
  ASSERT_EQ(window_->devices().size(), 2u);
  const std::uint32_t stage = AddressOf("Stage");
  // At design timing: in fast mode (the default) the misses would also bring
  // the fall-back notice, which is not this test's business.
  window_->settings().fast_mode = false;
  EXPECT_EQ(line().Control("mute-opcode 1 0xD7"), "ok");  // never answers ReadPresetName
  auto* tree = dynamic_cast<CTreeViewUI*>(Find("treeview_device_list"));
  tree->SelectItem(static_cast<int>(stage), true);
  // The message comes once the wait dialog has closed.
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].text, "Synchronize from device fail");
  EXPECT_EQ(dialogs_.messages()[0].caption, "Warning");
  // A read that failed is no read: part of the record is still the console's.
  EXPECT_EQ(FindDevice(window_->devices(), stage)->sync, SyncState::kNotRead);
  EXPECT_EQ(Find("label_tips_" + std::to_string(stage - 1))->GetText(), "Settings not read");

  // Its synchronise button reads it again, and this time the device answers.
  EXPECT_EQ(line().Control("clear 1"), "ok");
  window_->GetPaintManager().SendNotify(Find("button_circle_" + std::to_string(stage - 1)), "click");
  EXPECT_EQ(window_->transfer_done(), 1);
  EXPECT_FALSE(window_->flows().sequence().failed());
  EXPECT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_TRUE(IsInSync(FindDevice(window_->devices(), stage)->sync));
  EXPECT_EQ(Find("label_tips_" + std::to_string(stage - 1))->GetText(), "");
}

TEST_F(WindowOnEmulatedLine, ARescanAsksFirstAndWithoutAPortSaysSo) {
  ScanForBoth();
  ASSERT_EQ(window_->devices().size(), 2u);
  dialogs_.AnswerNextMessage(IDCANCEL);
  window_->GetPaintManager().SendNotify(Find("button_scan"), "click");
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].text, "Rescran ?");
  EXPECT_EQ(dialogs_.messages()[0].caption, "Comfirm");
  EXPECT_EQ(window_->devices().size(), 2u);  // Cancel keeps them

  // A device's delete button asks first, then removes its node and its record;
  // the badge counts again and the other device keeps its address and its poll.
  const std::uint32_t stage = AddressOf("Stage"), fill = AddressOf("Fill");
  EXPECT_EQ(Find("label_device_count")->GetText(), "2");
  window_->GetPaintManager().SendNotify(Find("button_delete_" + std::to_string(stage - 1)), "click");
  ASSERT_TRUE(RunUntil([&] { return window_->devices().size() == 1; }));
  ASSERT_EQ(dialogs_.messages().size(), 2u);
  EXPECT_EQ(dialogs_.messages()[1].caption, "Question");
  EXPECT_EQ(Find("label_device_count")->GetText(), "1");
  EXPECT_EQ(window_->devices()[0].address, fill);
  EXPECT_EQ(Find("treenode_device_" + std::to_string(stage - 1)), nullptr);
  EXPECT_NE(Find("treenode_device_" + std::to_string(fill - 1)), nullptr);
  ASSERT_TRUE(RunUntil([&] { return Online(fill); }, 5000));

  window_->link_engine().Close();
  dialogs_.AnswerNextMessage(IDOK);
  window_->GetPaintManager().SendNotify(Find("button_scan"), "click");
  ASSERT_EQ(dialogs_.messages().size(), 4u);
  EXPECT_EQ(dialogs_.messages()[3].text, "None uart device");
  EXPECT_EQ(dialogs_.messages()[3].caption, "Warning");
  EXPECT_TRUE(window_->devices().empty());
  EXPECT_EQ(dynamic_cast<CTreeNodeUI*>(Find("treenode_device"))->GetCountChild(), 0);
}

TEST_F(WindowOnEmulatedLine, ACompressorThresholdTypedOnItsPageReachesTheDeviceWithTheOffset) {
  window_->settings().config_drc_offset = 0x10;  // the wire carries -threshold - 10 x 16
  ScanForBoth();
  ASSERT_EQ(window_->devices().size(), 2u);
  const std::uint32_t stage = AddressOf("Stage");
  auto* tree = dynamic_cast<CTreeViewUI*>(Find("treeview_device_list"));
  tree->SelectItem(static_cast<int>(stage), true);
  ASSERT_EQ(window_->context().CurrentDevice(), FindDevice(window_->devices(), stage));

  // OUT 2 of Stage, from the home view's box, then its threshold typed on the page.
  auto* box = dynamic_cast<CCheckBoxUI*>(Find("checkbox_comp_1"));
  box->SetCheck(true);
  window_->GetPaintManager().SendNotify(box, "selectchanged");
  Find("edit_comp_start_gate")->SetText("-20.55");
  window_->GetPaintManager().SendNotify(Find("edit_comp_start_gate"), "return");
  EXPECT_EQ(window_->context().CurrentDevice()->compressor_start_gate[1], -205);

  const std::uint32_t write =
      protocol::TimerRequestId::Write(129, static_cast<std::uint8_t>(stage), 1, 1).Pack();
  ASSERT_TRUE(RunUntil([&] { return !window_->IsTimerArmed(write); }, 5000));
  // Reading the device again comes after the write on the line, and brings the
  // threshold back through the same offset.
  window_->context().CurrentDevice()->compressor_start_gate[1] = 0;
  window_->GetPaintManager().SendNotify(Find("button_circle_" + std::to_string(stage - 1)), "click");
  EXPECT_EQ(window_->context().CurrentDevice()->compressor_start_gate[1], -205);
  EXPECT_EQ(Find("edit_comp_start_gate")->GetText(), "-20.5");
  const sim::Device* device = line().line().device(1);  // Stage is first on the line
  ASSERT_NE(device, nullptr);
  const auto& out = device->store().current().outputs[1];
  EXPECT_TRUE(out.compressor_enable);
  EXPECT_EQ(out.compressor_threshold, 205 - 160);
}

// A limiter release of 5000 read from the device does not fit the limiter
// frame's byte: the page shows it as it is, marked, with a tooltip saying what
// a write sets; the first limiter edit says so once; after the write the
// record holds what was sent, and so does the device.
TEST_F(WindowOnEmulatedLine, AValueTheFrameCannotCarryIsMarkedAndTheFirstEditSaysSoOnce) {
  ScanForBoth();
  ASSERT_EQ(window_->devices().size(), 2u);
  const std::uint32_t stage = AddressOf("Stage");
  dynamic_cast<CTreeViewUI*>(Find("treeview_device_list"))->SelectItem(static_cast<int>(stage), true);
  DeviceRecord& device = *FindDevice(window_->devices(), stage);
  ASSERT_EQ(window_->context().CurrentDevice(), &device);
  ASSERT_EQ(device.limit_release_time[1], 5000);  // the emulator's default, read
  window_->context().States().At(stage).channels.channel[1] = 1;
  window_->context().RefreshAllPages();
  EXPECT_EQ(Find("edit_limit_release_time")->GetText(), "5000*");
  EXPECT_EQ(Find("edit_limit_release_time")->GetToolTip(),
            "The device holds 5000, which its frame cannot carry: a write sets 255.");
  EXPECT_EQ(Find("edit_limit_start_gate")->GetText(), "0");  // fits: not marked

  const std::size_t before = dialogs_.messages().size();
  auto type = [&](const char* edit, const char* text) {
    Find(edit)->SetText(text);
    window_->GetPaintManager().SendNotify(Find(edit), "return");
  };
  type("edit_limit_start_gate", "-20");
  ASSERT_EQ(dialogs_.messages().size(), before + 1);
  EXPECT_NE(dialogs_.messages().back().text.find("5000 -> 255"), std::string::npos) << dialogs_.messages().back().text;
  type("edit_limit_start_gate", "-21");
  EXPECT_EQ(dialogs_.messages().size(), before + 1);  // once per device

  const std::uint32_t write = protocol::TimerRequestId::Write(135, static_cast<std::uint8_t>(stage), 1, 1).Pack();
  ASSERT_TRUE(RunUntil([&] { return !window_->IsTimerArmed(write); }, 5000));
  EXPECT_EQ(device.limit_release_time[1], 255);  // what was sent
  window_->context().RefreshAllPages();
  EXPECT_EQ(Find("edit_limit_release_time")->GetText(), "255");
  // A read comes after the write on the line: the device holds what the console shows.
  window_->GetPaintManager().SendNotify(Find("button_circle_" + std::to_string(stage - 1)), "click");
  EXPECT_EQ(device.limit_release_time[1], 255);
  EXPECT_EQ(device.limit_start_gate[1], -21);
  const auto& out = line().line().device(1)->store().current().outputs[1];
  EXPECT_EQ(out.limiter_release, 255);
  EXPECT_EQ(out.limiter_threshold, -21);
}

// The matrix the same way: a level above 255 held by the device is shown
// marked, with the tooltip; a write of its row (another crosspoint's level)
// says once what the device will then hold.
TEST_F(WindowOnEmulatedLine, AMatrixLevelTheRowCannotCarryIsMarkedAndItsRowsFirstWriteSaysSo) {
  ScanForBoth();
  const std::uint32_t stage = AddressOf("Stage");
  dynamic_cast<CTreeViewUI*>(Find("treeview_device_list"))->SelectItem(static_cast<int>(stage), true);
  DeviceRecord& device = *FindDevice(window_->devices(), stage);
  ASSERT_EQ(device.sync, SyncState::kInSync);
  const std::string crosspoint = names::CrosspointName(0, 1);
  const std::string layout_tip = Find(crosspoint)->GetToolTip();
  device.router[0][1] = 300;  // as a read of the two-byte level brings it
  window_->context().States().At(stage).crosspoint = (0 << 8) + 1;
  window_->context().RefreshAllPages();
  EXPECT_EQ(Find(crosspoint)->GetText(), "300%*");
  EXPECT_EQ(Find(crosspoint)->GetToolTip(), "The device holds 300%, which its frame cannot carry: a write sets 255%.");
  EXPECT_EQ(Find(names::kRouterEdit)->GetText(), "300%*");
  EXPECT_EQ(Find(names::CrosspointName(0, 0))->GetText().back(), '%');  // fits: not marked

  const std::size_t before = dialogs_.messages().size();
  window_->GetPaintManager().SendNotify(Find(names::CrosspointName(0, 0)), "click");
  for (const char* level : {"40", "41"}) {
    Find(names::kRouterEdit)->SetText(level);
    window_->GetPaintManager().SendNotify(Find(names::kRouterEdit), "return");
  }
  ASSERT_EQ(dialogs_.messages().size(), before + 1);  // once per device
  EXPECT_NE(dialogs_.messages().back().text.find("300% -> 255%"), std::string::npos) << dialogs_.messages().back().text;
  EXPECT_EQ(device.router[0][0], 41);
  // Shown again unmarked once the page is the device's own.
  device.router[0][1] = 255;
  window_->context().RefreshAllPages();
  EXPECT_EQ(Find(crosspoint)->GetText(), "255%");
  EXPECT_EQ(Find(crosspoint)->GetToolTip(), layout_tip);
}

// "Verify after write" (the default): a write-all from the window is read
// back behind the same wait, what differs rewritten once and read back again;
// a device that took everything gets "Verified" in its tip label, one that
// heard its limiter frames without applying them gets a message naming each
// limiter parameter it still missed.
TEST_F(WindowOnEmulatedLine, VerifyAfterWriteReadsBackAndNamesWhatTheDeviceMissed) {
  window_->settings().verify_after_write = true;
  ScanForBoth();
  ASSERT_EQ(window_->devices().size(), 2u);
  EXPECT_EQ(line().Control("ignore-opcode 2 0x1F"), "ok");  // Fill, second on the line
  protocol::TransferSequence& sequence = window_->flows().sequence();
  auto write_all = [&](std::uint32_t address) {
    DeviceRecord* device = FindDevice(window_->devices(), address);
    for (std::size_t c = 0; c < kChannels; ++c) {  // values the limiter's wire fields carry
      device->limit_start_gate[c] = -10;
      device->limit_release_time[c] = 100;
    }
    device->limit_enable[1] = true;
    sequence.Start(protocol::kWriteAllPreDelayMs, protocol::SequenceKind::kWriteAll, *device);
    // One sequence: the write-all, its read-back, a rewrite and a second read-back.
    return RunUntil([&] { return sequence.done(); }, 60000);
  };

  const std::uint32_t stage = AddressOf("Stage");
  ASSERT_TRUE(write_all(stage));
  EXPECT_TRUE(dialogs_.messages().empty());
  EXPECT_EQ(Find("label_tips_" + std::to_string(stage - 1))->GetText(), "Verified");

  const std::uint32_t fill = AddressOf("Fill");
  ASSERT_TRUE(write_all(fill));
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].caption, "Warning");
  EXPECT_EQ(dialogs_.messages()[0].text,
            "Verify: device " + std::to_string(fill) +
                " still differs from the console in 5 parameters after one rewrite:\n"
            "OUT 1 limiter threshold: console -10 dB, device 0 dB\n"
            "OUT 1 limiter release: console 100 ms, device 5000 ms\n"
            "OUT 2 limiter switch: console on, device off\n"
            "OUT 2 limiter threshold: console -10 dB, device 0 dB\n"
            "OUT 2 limiter release: console 100 ms, device 5000 ms");
  // The console's record keeps what it meant to write.
  EXPECT_EQ(FindDevice(window_->devices(), fill)->limit_release_time[0], 100);
}

TEST_F(WindowOnEmulatedLine, ACopyReadsAnUnreadDestinationFirstAndWritesItKeepingItsMatrix) {
  ScanForBoth();
  ASSERT_EQ(window_->devices().size(), 2u);
  const std::uint32_t stage = AddressOf("Stage"), fill = AddressOf("Fill");
  // The source's record is what is copied; taken as read, to keep the test short.
  DeviceRecord& source = *FindDevice(window_->devices(), stage);
  source.sync = SyncState::kInSync;
  source.gain[kSideInput][0] = -1230;  // the wire carries tenths of a dB
  source.gain[kSideOutput][1] = -450;
  source.equalizer_gain[kSideOutput][1][3] = 450;
  // Fill's matrix on the device differs from what a record never read holds.
  DeviceRecord routed = *FindDevice(window_->devices(), fill);
  routed.router_enable[0][0] = true;  // the factory's route stays
  routed.router[0][0] = 100;
  routed.router_enable[0][1] = true;
  routed.router[0][1] = 77;
  window_->link_engine().Enqueue(*protocol::WriteMatrixRow(routed, 0));

  // Stage as the source, Fill ticked, then Confirm.
  bool confirmed = false;
  std::function<void()> drive = [&] {
    for (CPaintManagerUI* pm : CPaintManagerUI::AllManagers()) {
      if (!pm->GetWindow() || pm->GetWindow()->GetWindowClassName() != "CopyDialog" || !pm->GetRoot()) continue;
      dynamic_cast<CComboUI*>(pm->FindControl("combo_source"))->SelectItem(static_cast<int>(stage) - 1, true);
      dynamic_cast<CCheckBoxUI*>(pm->FindControl("checkbox_device_" + std::to_string(fill - 1)))->SetCheck(true);
      pm->SendNotify(pm->FindControl("button_ok"), "click");
      confirmed = true;
      return;
    }
    QTimer::singleShot(50, drive);
  };
  QTimer::singleShot(50, drive);
  CButtonUI item;
  item.SetName("menu_item_option_device_copy");
  TNotifyUI click;
  click.sType = "itemclick";
  click.pSender = &item;
  window_->Notify(click);
  ASSERT_TRUE(confirmed);
  EXPECT_TRUE(dialogs_.messages().empty());
  EXPECT_TRUE(IsInSync(FindDevice(window_->devices(), fill)->sync));  // read before it was written
  // The copy's write-all is proven by its read-back (the default).
  EXPECT_EQ(Find("label_tips_" + std::to_string(fill - 1))->GetText(), "Verified");

  // In the emulator's store: the copied members arrived; the matrix (the
  // factory's route and the one written above) and the name are Fill's own.
  const sim::Device* device = line().line().device(2);  // Fill is second on the line
  ASSERT_NE(device, nullptr);
  const sim::ParameterSet& set = device->store().current();
  EXPECT_EQ(set.inputs[0].gain, -1230);
  EXPECT_EQ(set.outputs[1].gain, -450);
  EXPECT_EQ(set.outputs[1].eq[3].gain, 450);
  EXPECT_TRUE(set.inputs[0].route_enable[0]);
  EXPECT_TRUE(set.inputs[0].route_enable[1]);
  EXPECT_EQ(set.inputs[0].route_level[1], 77);
  EXPECT_EQ(FindDevice(window_->devices(), fill)->name, "Fill");
}

}  // namespace
}  // namespace velmora::console
