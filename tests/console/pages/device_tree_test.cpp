// The device tree and the views on the emulated line in virtual time: each device keeps its own
// arrangement, a second selection reads nothing, names travel in the code page
// within 20 bytes, deleting a device drops its state, and a port that goes away
// leaves no device marked online.
#include "live_line.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/window/main_window.h"
#include "model/wire_text.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/containers.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/text_controls.h"
#include "protocol/flows.h"
#include "emulated_window_fixture.h"
#include "console/services/control_names.h"
#include "ui_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::Open;
using ui::testing::RunUntil;

class TreeOnEmulatedLine : public velmora::testing::EmulatedWindowFixture {
 protected:
  void SetUp() override {
    OpenWindowOnLine({velmora::testing::LineDevice("Stage", 1, 2, 2), velmora::testing::LineDevice("Fill", 2, 4, 6)});
    if (HasFatalFailure()) return;
    window_->settings().language = kLanguageEnglish;
    ScanUntilFound(2);
    ASSERT_EQ(window_->devices().size(), 2u);
    a_ = AddressOf("Stage");
    b_ = AddressOf("Fill");
  }
  std::uint32_t AddressOf(const std::string& name) {
    for (const DeviceRecord& r : window_->devices())
      if (r.name == name) return r.address;
    return 0;
  }
  void Select(std::uint32_t address) {
    dynamic_cast<CTreeViewUI*>(Find(names::kTreeView))->SelectItem(static_cast<int>(address), true);
  }
  void Send(const std::string& control, const char* type) {
    window_->GetPaintManager().SendNotify(Find(control), type);
  }
  bool Shown(const std::string& name) { return Find(name)->IsOwnVisible(); }
  DeviceRecord& Record(std::uint32_t address) { return *FindDevice(window_->devices(), address); }

  std::uint32_t a_ = 0, b_ = 0;
};

TEST_F(TreeOnEmulatedLine, EachDeviceKeepsItsPagesAndScrollAndASecondSelectionReadsNothing) {
  Select(a_);
  ASSERT_TRUE(IsInSync(Record(a_).sync));
  // Device A: the EQ pages open, the detail view scrolled.
  Send(names::kButtonInputEq, "dbclick");
  Send(names::kButtonOutputEq, "dbclick");
  auto* detail = dynamic_cast<CContainerUI*>(Find(names::kWindowDetail));
  window_->GetPaintManager().LayoutIfNeeded();
  detail->SetScrollPos({300, 0});
  ASSERT_EQ(detail->GetScrollPos().cx, 300);
  Record(a_).gain[0][0] = 123;  // a read would put the device's value back

  Select(b_);
  ASSERT_TRUE(IsInSync(Record(b_).sync));
  EXPECT_TRUE(Shown(names::kWindowHome));  // a first selection starts at home
  // The overview names whose settings it shows.
  EXPECT_EQ(Find(names::kHomeDevice)->GetText(), std::to_string(b_) + "  Fill");
  EXPECT_FALSE(Shown(names::kWindowInputEq));
  // B has 4 inputs and 6 outputs: the rows it lacks are hidden.
  EXPECT_TRUE(Shown("layout_home_input_3"));
  EXPECT_FALSE(Shown("layout_home_input_4"));
  EXPECT_TRUE(Shown("layout_energy_output_5"));
  EXPECT_FALSE(Shown("layout_energy_output_6"));

  QElapsedTimer clock;
  clock.start();
  Select(a_);
  window_->GetHWND()->repaint();
  std::printf("[ figure ] selecting a synchronised device to repainted pages: %.2f ms\n",
              clock.nsecsElapsed() / 1e6);
  EXPECT_EQ(Record(a_).gain[0][0], 123);  // not read again
  EXPECT_FALSE(Shown(names::kWindowHome));
  EXPECT_TRUE(Shown(names::kWindowInputEq));
  EXPECT_TRUE(Shown(names::kWindowOutputEq));
  EXPECT_FALSE(Shown(names::kWindowInput));
  EXPECT_EQ(detail->GetScrollPos().cx, 300);
  EXPECT_TRUE(Shown("layout_home_input_1"));  // A's own two inputs
  EXPECT_FALSE(Shown("layout_home_input_2"));

  // Its synchronise button reads it again.
  Send("button_circle_" + std::to_string(a_ - 1), "click");
  EXPECT_EQ(Record(a_).gain[0][0], 0);
}

TEST_F(TreeOnEmulatedLine, NamesTravelInTheCodePageWithinTwentyBytes) {
  Select(a_);
  const std::string edit = "edit_device_name_" + std::to_string(a_ - 1);
  auto rename = [&](const std::string& text) {
    Find(edit)->SetText(text);
    Send(edit, "return");
  };
  rename(std::string(21, 'x'));
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].text, "Exceeding the maximum length(20)");
  EXPECT_EQ(dialogs_.messages()[0].caption, "Tips");
  EXPECT_EQ(Record(a_).name, "Stage");
  // Eleven Chinese characters are 22 bytes in GBK: refused, although 11 < 20.
  rename("一二三四五六七八九十百");
  EXPECT_EQ(dialogs_.messages().size(), 2u);
  rename(std::string(20, 'y'));
  EXPECT_EQ(dialogs_.messages().size(), 2u);
  EXPECT_EQ(Record(a_).name, std::string(20, 'y'));

  // A Chinese name goes out as GBK and reads back the same.
  const std::string chinese = "舞台左";
  rename(chinese);
  EXPECT_EQ(Record(a_).name, *EncodeWireText(chinese, "GBK"));
  EXPECT_EQ(Record(a_).name.size(), 6u);
  // The emulator's status line shows each byte of the code page as \xHH.
  std::string shown;
  for (const char c : Record(a_).name) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
    shown += hex;
  }
  ASSERT_TRUE(RunUntil([&] { return line().Control("status").find(shown) != std::string::npos; }, 3000))
      << line().Control("status");
  // Names come with discovery: a new scan finds the device under its new name.
  window_->StartScan();
  const std::uint32_t renamed = AddressOf(*EncodeWireText(chinese, "GBK"));
  ASSERT_NE(renamed, 0u);
  EXPECT_EQ(Find("edit_device_name_" + std::to_string(renamed - 1))->GetText(), chinese);
  EXPECT_EQ(dialogs_.messages().size(), 2u);
}

TEST_F(TreeOnEmulatedLine, DeletingDropsTheDeviceStateAndTheLastStopsThePoll) {
  Select(a_);
  ASSERT_TRUE(window_->context().States().Has(a_));
  ASSERT_TRUE(RunUntil([&] { return window_->IsTimerArmed(MainWindow::kMeterPollTimer); }, 3000));
  for (std::uint32_t address : {a_, b_}) {
    Send("button_delete_" + std::to_string(address - 1), "click");
    ASSERT_TRUE(RunUntil([&] { return !FindDevice(window_->devices(), address); }));
    EXPECT_FALSE(window_->context().States().Has(address));
  }
  EXPECT_EQ(dialogs_.messages().size(), 2u);  // one question each
  EXPECT_FALSE(window_->IsTimerArmed(MainWindow::kMeterPollTimer));
  EXPECT_EQ(Find(names::kDeviceCount)->GetText(), "0");
  EXPECT_TRUE(window_->context().States().Has(0));  // the placeholder's stays
  EXPECT_EQ(window_->context().CurrentDevice()->address, 0u);
}

TEST_F(TreeOnEmulatedLine, WhenThePortGoesAwayNoDeviceShowsOnline) {
  auto online = [&](std::uint32_t address) {
    auto* box = dynamic_cast<CCheckBoxUI*>(Find("checkbox_connect_status_" + std::to_string(address - 1)));
    return box && box->GetCheck();
  };
  ASSERT_TRUE(RunUntil([&] { return online(a_) && online(b_); }, 5000));
  // The mark is a status light: a click does not toggle it.
  Find("checkbox_connect_status_" + std::to_string(a_ - 1))->Activate();
  EXPECT_TRUE(online(a_));
  window_->link_engine().Close();
  ASSERT_TRUE(RunUntil([&] { return !online(a_) && !online(b_); }, 3000));
}

// The adapter pulled out 300 ms into a device's read, at that exact instant:
// the read ends as failed, the window says which port went, and nothing shows online.
TEST_F(TreeOnEmulatedLine, AnAdapterPulledDuringAReadFailsItAndSaysWhichPortWent) {
  clock_.After(300, [&] { line().RemovePort(); });
  Select(b_);
  EXPECT_FALSE(IsInSync(Record(b_).sync));
  ASSERT_EQ(dialogs_.messages().size(), 2u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Messages()[0].rfind(std::string("Warning: ") + velmora::testing::kEmulatedPort + " is gone", 0), 0u)
      << Messages()[0];
  EXPECT_EQ(Messages()[1], "Warning: Synchronize from device fail");
  EXPECT_FALSE(window_->link_engine().IsOpen());
  const auto online = [&](std::uint32_t address) {
    auto* box = dynamic_cast<CCheckBoxUI*>(Find("checkbox_connect_status_" + std::to_string(address - 1)));
    return box && box->GetCheck();
  };
  ASSERT_TRUE(RunUntil([&] { return !online(a_) && !online(b_); }));
}

}  // namespace
}  // namespace velmora::console
