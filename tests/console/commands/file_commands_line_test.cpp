// The File and Option menu commands of parameter files, the effects image and
// firmware end to end: MainWindow offscreen on the emulated line in this
// process, in virtual time (the uploads too), each command started by the
// "itemclick" its menu sends. What reaches the devices is compared with what
// was sent, byte for byte; the cancel lands at an exact block of the upload.
#include "emulated_window_fixture.h"
#include "live_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/commands/sequence_wait.h"
#include "console/dialogs/firmware_update_dialog.h"
#include "console/dialogs/wait_dialog.h"
#include "console/window/main_window.h"
#include "link/uart.h"
#include "model/parameter_file.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui_clock.h"
#include "sim/effects_image.h"
#include "console/services/control_names.h"
#include "ui_fixture.h"
#include "whole_file.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::Open;

class FileMenuOnEmulatedLine : public velmora::testing::EmulatedWindowFixture {
 protected:
  void StartOn(std::vector<sim::DeviceSetup> devices) {
    sim::LineOptions options;
    options.effects = sim::EffectsShape{64, 4};
    OpenWindowOnLine(std::move(devices), options);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(window_->link_engine().IsOpen());
    window_->settings().language = kLanguageEnglish;
    window_->settings().config_effects = 4;
    // No scan budget: every scan (the firmware update's too) ends with Escape
    // once the devices online are recorded.
    window_->settings().config_scan_time = 30000;
  }
  void TearDown() override {
    watch_.reset();
    EmulatedWindowFixture::TearDown();
  }

  // Ends every scan from now on once `count` devices are recorded (on the
  // window's clock, so that the watch keeps pace with the scan).
  void ScansFind(std::size_t count) {
    expected_ = count;
    if (watch_) return;
    watch_ = ui::Clock().MakeTimer([this] {
      if (window_->devices().size() >= expected_ && window_->scan_finished() == 0)
        window_->PostMessage(WM_CHAR, VK_ESCAPE);
    });
    watch_->Start(50);
  }
  // The uploads the device received whole.
  std::vector<sim::ReceivedUpload> Stored() {
    std::vector<sim::ReceivedUpload> stored;
    for (const auto& delivered : line().delivered_uploads())
      if (delivered.upload.complete) stored.push_back(delivered.upload);
    return stored;
  }
  // The device selected without reading it (the tests read it when they mean to).
  DeviceRecord& SelectUnread(std::uint32_t address) {
    DeviceRecord& device = *FindDevice(window_->devices(), address);
    device.sync = SyncState::kInSync;
    dynamic_cast<CTreeViewUI*>(window_->context().Find(names::kTreeView))->SelectItem(static_cast<int>(address), true);
    return device;
  }
  std::uint32_t AddressOf(const std::string& name) {
    for (const DeviceRecord& r : window_->devices())
      if (r.name == name) return r.address;
    return 0;
  }
  void ClickMenu(const std::string& item) {
    CControlUI sender;
    sender.SetName(item);
    TNotifyUI msg;
    msg.sType = "itemclick";
    msg.pSender = &sender;
    window_->Notify(msg);
  }

  const std::filesystem::path& folder_ = settings_folder_.path();
  std::unique_ptr<ui::UiTimer> watch_;
  std::size_t expected_ = 1;
};

TEST_F(FileMenuOnEmulatedLine, DumpImportParameterFileAndFirmwareReachTheDeviceUnchanged) {
  const sim::DeviceSetup solo = velmora::testing::LineDevice("Solo", 7, 1, 1);
  StartOn({solo});
  ScansFind(1);
  window_->StartScan();
  ASSERT_EQ(window_->devices().size(), 1u);
  DeviceRecord& device = SelectUnread(1);
  const std::string tips = names::Member(names::kLabelTips, 0);

  // The effects dump: 4 blocks of 64 bytes behind the wait dialog, whose bar
  // and the tip label show one percentage as the blocks arrive; the file named
  // with ".bin", and named when written.
  std::vector<std::string> shown;
  std::vector<std::string> disagreements;
  bool cancellable = false;
  int cancel_at = -1;  // a percentage at which the dump is cancelled (none: -1)
  const std::unique_ptr<ui::UiTimer> recorder = ui::Clock().MakeTimer([&] {
    const std::string text = window_->context().Find(tips)->GetText();
    if (shown.empty() || shown.back() != text) shown.push_back(text);
    const std::optional<int> bar = window_->transfer_wait().percent();
    if (!bar) return;
    WaitDialog* dialog = window_->transfer_wait().dialog();
    cancellable = cancellable || (dialog && dialog->has_cancel());
    const std::string expected = *bar == 0 ? "Reading Effects(0%)" : "Saving Effects(" + std::to_string(*bar) + "%)";
    if (text != expected) disagreements.push_back(text + " while the bar shows " + std::to_string(*bar));
    if (cancel_at >= 0 && *bar >= cancel_at && dialog) dialog->RequestCancel();
  });
  recorder->Start(1);
  dialogs_.AnswerNextFile((folder_ / "dump.dat").string());
  std::int64_t started = clock_.NowMs();
  ClickMenu(names::kMenuItemSaveAllToPc);
  const std::int64_t dump_ms = clock_.NowMs() - started;
  recorder->Stop();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Tips: Effects image saved: " + (folder_ / "dump.dat.bin").string() +
                                                 " (256 bytes)"});
  EXPECT_TRUE(disagreements.empty()) << disagreements.front();
  EXPECT_TRUE(cancellable);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Reading Effects(0%)"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Saving Effects(50%)"), shown.end());
  EXPECT_EQ(window_->context().Find(tips)->GetText(), "");
  std::string image;
  for (int block = 0; block < 4; ++block) {
    const Bytes data = sim::EffectsBlock(solo.chip_id, block, 64);
    image.append(data.begin(), data.end());
  }
  ASSERT_EQ(image.size(), 256u);
  EXPECT_EQ(velmora::testing::ReadWholeFile(folder_ / "dump.dat.bin"), image);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "dump.dat"));
  std::printf("[ figure ] effects dump of 4 x 64 bytes from the menu: %lld ms of line time\n",
              static_cast<long long>(dump_ms));

  // Cancelled from its dialog: no file, nothing said.
  Forget();
  cancel_at = 25;
  recorder->Start(1);
  dialogs_.AnswerNextFile((folder_ / "cancelled.bin").string());
  ClickMenu(names::kMenuItemSaveAllToPc);
  recorder->Stop();
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  EXPECT_FALSE(std::filesystem::exists(folder_ / "cancelled.bin"));
  EXPECT_EQ(window_->context().Find(tips)->GetText(), "");

  // The parameter import: asked first, naming the device and the file; Cancel
  // sends nothing. Then the dumped image goes back with YMODEM, unchanged, and
  // the device is no longer in sync: the console does not know what it holds.
  Forget();
  dialogs_.AnswerNextFile((folder_ / "dump.dat.bin").string());
  dialogs_.AnswerNextMessage(IDCANCEL);
  ClickMenu(names::kMenuItemLoadAllFromPc);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("Comfirm: Send the parameter image dump.dat.bin to device 1  Solo? ", 0), 0u)
      << Messages()[0];
  EXPECT_TRUE(line().delivered_uploads().empty());
  EXPECT_EQ(device.sync, SyncState::kInSync);
  Forget();
  dialogs_.AnswerNextFile((folder_ / "dump.dat.bin").string());
  ClickMenu(names::kMenuItemLoadAllFromPc);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1], "Finish: Import Parameter Success");
  std::vector<sim::ReceivedUpload> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].kind, sim::UploadKind::kParameters);
  EXPECT_EQ(stored[0].file_name, "dump.dat.bin");
  EXPECT_EQ(std::string(stored[0].data.begin(), stored[0].data.end()), image);
  EXPECT_EQ(device.sync, SyncState::kNotRead);
  EXPECT_EQ(window_->context().Find(tips)->GetText(), "Settings not read");
  device.sync = SyncState::kInSync;  // as read: what follows writes the device from a file

  // A parameter file loaded from the menu is written to the device; reading
  // the device back gives the file again.
  DeviceRecord wanted = device;
  // Values the wire carries as they are (gains in 0.1 dB steps, limiter
  // values in one byte).
  wanted.gain[0][0] = -1230;
  wanted.limit_release_time[0] = 100;
  wanted.limit_start_gate[0] = -20;
  wanted.delay[1][0] = 441;
  wanted.mute[1][0] = true;
  wanted.equalizer_gain[0][0][3] = -450;
  wanted.equalizer_frequence[1][0][10] = 2500;
  wanted.router[0][0] = 55;
  wanted.router_enable[0][0] = true;
  wanted.compressor_start_gate[0] = -200;
  ASSERT_TRUE(WriteParameterFile(&wanted, folder_ / "venue.ini").ok);
  Forget();
  dialogs_.AnswerNextFile((folder_ / "venue.ini").string());
  window_->settings().verify_after_write = true;
  started = clock_.NowMs();
  ClickMenu(names::kMenuItemLoadFromPc);
  const std::int64_t write_ms = clock_.NowMs() - started;
  window_->settings().verify_after_write = false;
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  // The read-back's verdict outlives the load's own tip.
  EXPECT_EQ(window_->context().Find(names::Member(names::kLabelTips, 0))->GetText(), "Verified");
  EXPECT_EQ(device.gain[0][0], -1230);  // the record holds the file at once
  device.gain[0][0] = 0;
  device.router[0][0] = 0;
  window_->GetPaintManager().SendNotify(window_->context().Find(names::Member(names::kButtonCircle, 0)), "click");
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  ASSERT_TRUE(WriteParameterFile(&device, folder_ / "back.ini").ok);
  EXPECT_EQ(velmora::testing::ReadWholeFile(folder_ / "back.ini"), velmora::testing::ReadWholeFile(folder_ / "venue.ini"));
  std::printf("[ figure ] parameter file of a 1 x 1 device written from the menu and verified: %lld ms of line "
              "time\n",
              static_cast<long long>(write_ms));

  // Firmware: the same one device after the rescan; a read-only image uploads.
  const std::filesystem::path firmware = folder_ / "fw.bin";
  std::string bytes(2048 * 16, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  std::ofstream(firmware, std::ios::binary) << bytes;
  std::filesystem::permissions(firmware, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  Forget();
  dialogs_.AnswerNextFile(firmware.string());
  // The upload's time, as the window sees it: from the first to the last look
  // that finds it running.
  std::int64_t first_seen = -1, last_seen = -1;
  const std::unique_ptr<ui::UiTimer> upload_watch = ui::Clock().MakeTimer([&] {
    if (!window_->link_engine().IsUploading()) return;
    if (first_seen < 0) first_seen = clock_.NowMs();
    last_seen = clock_.NowMs();
  });
  upload_watch->Start(1);
  ClickMenu(names::kMenuItemFirmwareUpdate);
  upload_watch->Stop();
  // Asked first (answered OK), naming the device and the file.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Comfirm: Update the firmware of device 1  Solo with fw.bin? The line "
                                                  "is scanned again first; keep the device powered until the update "
                                                  "ends.",
                                                  "Finish: Update Success"}));
  stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].kind, sim::UploadKind::kFirmware);
  EXPECT_EQ(stored[1].file_name, "fw.bin");
  EXPECT_EQ(std::string(stored[1].data.begin(), stored[1].data.end()), bytes);
  if (last_seen > first_seen)
    std::printf("[ figure ] firmware upload of %zu bytes from the menu: %lld ms of line time, %.1f KiB/s\n",
                bytes.size(),
                static_cast<long long>(last_seen - first_seen),
                static_cast<double>(bytes.size()) / 1024.0 / (static_cast<double>(last_seen - first_seen) / 1000.0));
}

TEST_F(FileMenuOnEmulatedLine, FirmwareGoesOnlyToTheChosenDeviceAloneOnTheLine) {
  StartOn({velmora::testing::LineDevice("Stage", 1, 1, 1), velmora::testing::LineDevice("Fill", 2, 1, 1)});
  ScansFind(2);
  window_->StartScan();
  ASSERT_EQ(window_->devices().size(), 2u);
  std::ofstream(folder_ / "fw.bin", std::ios::binary) << std::string(2048, 'f');

  SelectUnread(AddressOf("Stage"));
  FindDevice(window_->devices(), AddressOf("Stage"))->gain[0][0] = 123;  // a rescan would lose it
  dialogs_.AnswerNextFile((folder_ / "fw.bin").string());
  ClickMenu(names::kMenuItemFirmwareUpdate);
  // Two devices listed: refused before the file, the question and the rescan.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Tips: Only one device can be online when upgrade"});
  EXPECT_TRUE(dialogs_.files().empty());
  ASSERT_EQ(window_->devices().size(), 2u);
  EXPECT_EQ(FindDevice(window_->devices(), AddressOf("Stage"))->gain[0][0], 123);

  // Stage alone on the line and chosen, then swapped for Fill: Fill alone
  // answers the rescan, and is not Stage.
  EXPECT_EQ(line().Control("unplug 2"), "ok");
  ScansFind(1);
  window_->StartScan();
  ASSERT_EQ(window_->devices().size(), 1u);
  SelectUnread(AddressOf("Stage"));
  EXPECT_EQ(line().Control("unplug 1"), "ok");
  EXPECT_EQ(line().Control("plug 2"), "ok");
  Forget();
  dialogs_.AnswerNextFile((folder_ / "fw.bin").string());
  ClickMenu(names::kMenuItemFirmwareUpdate);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "Tips: Is an other devie");
  ASSERT_EQ(window_->devices().size(), 1u);
  EXPECT_EQ(window_->devices()[0].name, "Fill");
  EXPECT_TRUE(line().delivered_uploads().empty());
}

// Cancel in the upload's dialog: asked first (Escape answered Cancel goes
// on), then stopped between two blocks, the device told (it leaves its
// receiver at once, not after its own 10 s of silence), nothing stored, the
// result said as a cancel and the line usable for the scan after it.
TEST_F(FileMenuOnEmulatedLine, FirmwareUploadCancelledFromItsDialogLeavesTheLineUsable) {
  StartOn({velmora::testing::LineDevice("Solo", 1, 1, 1)});
  ScansFind(1);
  window_->StartScan();
  ASSERT_EQ(window_->devices().size(), 1u);
  SelectUnread(AddressOf("Solo"));
  constexpr std::size_t kImage = 300 * 1024;
  std::ofstream(folder_ / "fw.bin", std::ios::binary) << std::string(kImage, 'f');
  Forget();
  dialogs_.AnswerNextFile((folder_ / "fw.bin").string());

  int asked = 0;
  std::uint32_t blocks_at_cancel = 0;
  std::string status_after;
  const std::unique_ptr<ui::UiTimer> cancel_watch = ui::Clock().MakeTimer([&] {
    DeviceLink& link = window_->link_engine();
    auto* dialog = dynamic_cast<FirmwareUpdateDialog*>(CWindowWnd::FromHandle(ActiveModalWindow()));
    if (!link.IsUploading() || !dialog) return;
    if (asked == 0 && link.upload_blocks_sent() >= 5) {
      ++asked;
      dialogs_.AnswerNextMessage(IDCANCEL);  // "no, go on"
      PostMessage(dialog->GetHWND(), WM_CHAR, VK_ESCAPE);
    } else if (asked == 1 && link.upload_blocks_sent() >= 15) {
      ++asked;
      blocks_at_cancel = link.upload_blocks_sent();
      dialog->GetPaintManager().SendNotify(dialog->GetPaintManager().FindControl("button_cancel"), "click");
      EXPECT_TRUE(dialog->cancel_requested());
      EXPECT_FALSE(dialog->GetPaintManager().FindControl("button_cancel")->IsEnabled());
    }
  });
  cancel_watch->Start(10);
  ClickMenu(names::kMenuItemFirmwareUpdate);
  cancel_watch->Stop();
  status_after = line().Control("status");

  ASSERT_EQ(asked, 2);
  const std::string ask = "Comfirm: Cancel the firmware update? The device will not be updated and stays in its boot "
                          "loader until firmware is sent to it whole.";
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Comfirm: Update the firmware of device 1  Solo with fw.bin? The line "
                                                  "is scanned again first; keep the device powered until the update "
                                                  "ends.",
                                                  ask, ask,
                                                  "Finish: Update cancelled: the device was not updated and stays in "
                                                  "its boot loader until firmware is sent to it whole"}));
  EXPECT_EQ(window_->link_engine().upload_result(), upload_result::kCancelled);
  EXPECT_LT(blocks_at_cancel, kImage / 1024);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(status_after.find("receiving-upload"), std::string::npos) << status_after;
  EXPECT_NE(status_after.find("name=\"Solo\""), std::string::npos) << status_after;

  // The port carries frames again: the device is found and read.
  ScansFind(1);
  window_->StartScan();
  ASSERT_EQ(window_->devices().size(), 1u);
  EXPECT_EQ(window_->devices()[0].name, "Solo");
}

}  // namespace
}  // namespace velmora::console
