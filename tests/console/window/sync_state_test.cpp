// The sync state of each device as the window keeps and shows it, on the
// emulated line in virtual time: a read that was cancelled or failed leaves the
// device not read, an edit then asks to read it and sends nothing of the
// console's defaults; the banner and the tree node say the state in the
// console's language; a device that goes off the line keeps its edits, and on
// its return is unknown with one offer (write verified, read, or later).
#include "live_line.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <ostream>
#include <string>

#include "console/dialogs/wait_dialog.h"
#include "console/commands/sequence_wait.h"
#include "console/services/control_names.h"
#include "console/window/main_window.h"
#include "console/services/sync_transitions.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "protocol/catalogue.h"
#include "protocol/flows.h"
#include "protocol/timer_request_id.h"
#include "protocol/transfer_sequence.h"
#include "ui_fixture.h"
#include "emulated_window_fixture.h"
#include "platform/ui/ui_clock.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::RunUntil;
namespace code = protocol::timer_code;

// --- The transitions on their own ------------------------------------------------------

TEST(SyncTransitions, ReadingsAndEditsMoveTheStateAsTheTableSays) {
  struct Case {
    const char* what;
    SyncState before;
    std::vector<bool> readings;  // the meter poll's verdicts, in order
    SyncState after;
    bool offer;                  // the last reading brought it back with an offer
    EditRoute edit;              // what an edit may do afterwards
  };
  const Case cases[] = {
      {"one lost status is not a device gone", SyncState::kInSync, {false}, SyncState::kInSync, false,
       EditRoute::kSend},
      {"off the line: edits are kept", SyncState::kInSync, {false, false}, SyncState::kInSync, false,
       EditRoute::kKeep},
      {"back after being read: unknown, one offer", SyncState::kInSync, {false, false, true}, SyncState::kUnknown,
       true, EditRoute::kAskRead},
      {"back with edits not sent: unknown, one offer", SyncState::kChangesNotSent, {false, false, true},
       SyncState::kUnknown, true, EditRoute::kAskRead},
      {"a second answer offers nothing more", SyncState::kInSync, {false, false, true, true}, SyncState::kUnknown,
       false, EditRoute::kAskRead},
      {"never read: back as it was", SyncState::kNotRead, {false, false, true}, SyncState::kNotRead, false,
       EditRoute::kAskRead},
      {"in conflict: nothing goes out", SyncState::kAddressConflict, {false, false, true},
       SyncState::kAddressConflict, false, EditRoute::kRefuse},
  };
  for (const Case& c : cases) {
    DeviceRecord device(1, std::nullopt, 2, 2, "Stage");
    device.sync = c.before;
    LinePresence presence;
    bool offer = false;
    for (const bool online : c.readings) offer = NoteReading(device, presence, online);
    EXPECT_EQ(device.sync, c.after) << c.what;
    EXPECT_EQ(offer, c.offer) << c.what;
    EXPECT_EQ(RouteEdit(device, presence, true), c.edit) << c.what;
  }
  // A name carries only what was typed: it never asks for a read.
  DeviceRecord unread(1, std::nullopt, 2, 2, "Stage");
  EXPECT_EQ(RouteEdit(unread, LinePresence{}, false), EditRoute::kSend);
  // The placeholder's edits go nowhere, whatever its state.
  DeviceRecord placeholder = MakePlaceholderRecord();
  EXPECT_EQ(RouteEdit(placeholder, LinePresence{}, true), EditRoute::kSend);
}

// --- The window on the emulated line --------------------------------------------------

class SyncOnEmulatedLine : public velmora::testing::EmulatedWindowFixture {
 protected:
  void SetUp() override {
    // Five outputs: OUT 5 is the one the mute case needs, and a small device keeps the reads short.
    OpenWindowOnLine({velmora::testing::LineDevice("Stage", 1, 1, 5)});
    if (HasFatalFailure()) return;
    ProgramSettings& s = window_->settings();
    s.language = kLanguageEnglish;
    s.config_scan_time = 30000;  // ScanForOne ends it once the device is found
    ScanUntilFound(1);
    ASSERT_EQ(window_->devices().size(), 1u);
    address_ = window_->devices().front().address;
  }

  DeviceRecord& Record() { return *FindDevice(window_->devices(), address_); }
  std::string Node() const { return std::to_string(address_ - 1); }
  std::string Tips() { return Find(names::Member(names::kLabelTips, static_cast<int>(address_) - 1))->GetText(); }
  CControlUI* Banner() { return Find(names::kSyncBanner); }
  void Select() { dynamic_cast<CTreeViewUI*>(Find(names::kTreeView))->SelectItem(static_cast<int>(address_), true); }
  // Selects the device and presses Cancel in its read's wait dialog.
  void SelectAndCancelTheRead() {
    const auto cancel = ui::Clock().MakeTimer([&] {
      if (WaitDialog* dialog = window_->transfer_wait().dialog())
        dialog->GetPaintManager().SendNotify(dialog->GetPaintManager().FindControl("button_cancel"), "click");
    });
    cancel->Start(100);
    Select();
  }
  void Type(const std::string& edit, const std::string& text) {
    Find(edit)->SetText(text);
    window_->GetPaintManager().SendNotify(Find(edit), "return");
  }
  bool GainsWriteArmed() {
    return window_->IsTimerArmed(
        protocol::TimerRequestId::Write(code::kGains, static_cast<std::uint8_t>(address_), 1, 0).Pack());
  }
  // The device's own values.
  const sim::ParameterSet& DeviceHolds() {
    return line().line().device(1)->store().current();
  }
  // OUT 5 muted on the device, as another console (or the front panel) left it.
  void MuteOut5OnTheDevice() {
    DeviceRecord other = Record();
    other.mute[kSideOutput][4] = true;
    window_->link_engine().Enqueue(protocol::WriteGainsAllOutputs(other));
    ASSERT_TRUE(RunUntil([&] { return window_->link_engine().IsSendQueueEmpty(); }, 5000));
  }
  void UnplugAndWaitOffLine() {
    ASSERT_EQ(line().Control("unplug 1"), "ok");
    ASSERT_TRUE(RunUntil([&] { return window_->context().StateOf(address_).line.off_line; }, 10000));
  }

  std::uint32_t address_ = 0;
};

// The case: Cancel in the read's dialog, then -3 typed into OUT 1's
// gain. Before, WriteGains carried the console's defaults for all eight
// outputs and cleared OUT 5's mute on the device.
TEST_F(SyncOnEmulatedLine, AnEditAfterACancelledReadAsksAndNeverSendsTheConsolesDefaults) {
  MuteOut5OnTheDevice();
  SelectAndCancelTheRead();
  ASSERT_EQ(Record().sync, SyncState::kNotRead);
  EXPECT_EQ(Tips(), "Settings not read");
  EXPECT_TRUE(Banner()->IsOwnVisible());

  // No: nothing stored, nothing armed; the box shows the record's value again.
  dialogs_.AnswerNextMessage(IDCANCEL);
  Type("edit_gain_output_0", "-3");
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].caption, "Question");
  EXPECT_EQ(dialogs_.messages()[0].text,
            "The settings of device " + std::to_string(address_) +
                " have not been read; an edit now would overwrite its other channels with the console's values. "
                "Read it now?");
  EXPECT_FALSE(GainsWriteArmed());
  EXPECT_EQ(Record().gain[kSideOutput][0], 0);
  EXPECT_EQ(Find("edit_gain_output_0")->GetText(), "0.0");

  // Yes: the device is read behind the wait dialog, and the -3 is not applied.
  dialogs_.AnswerNextMessage(IDOK);
  Type("edit_gain_output_0", "-3");
  EXPECT_EQ(dialogs_.messages().size(), 2u);
  EXPECT_FALSE(GainsWriteArmed());
  EXPECT_EQ(Record().sync, SyncState::kInSync);
  EXPECT_TRUE(Record().mute[kSideOutput][4]);  // the device's, read
  EXPECT_EQ(Record().gain[kSideOutput][0], 0);
  EXPECT_EQ(Tips(), "");
  EXPECT_FALSE(Banner()->IsOwnVisible());

  // In sync, the same edit goes out, built from what was read.
  Type("edit_gain_output_0", "-3");
  EXPECT_EQ(dialogs_.messages().size(), 2u);
  ASSERT_TRUE(RunUntil([&] { return !GainsWriteArmed(); }, 5000));
  // Read again (it follows the write on the line): the device holds both.
  Record().gain[kSideOutput][0] = 0;
  window_->GetPaintManager().SendNotify(Find("button_circle_" + Node()), "click");
  EXPECT_EQ(Record().gain[kSideOutput][0], -300);
  EXPECT_TRUE(Record().mute[kSideOutput][4]);
  const sim::ParameterSet& device = DeviceHolds();
  EXPECT_EQ(device.outputs[0].gain, -300);
  EXPECT_TRUE(device.outputs[4].mute);
}

TEST_F(SyncOnEmulatedLine, TheBannerAndTheNodeSayTheStateInTheConsolesLanguage) {
  SelectAndCancelTheRead();
  const std::string n = std::to_string(address_);
  struct Case {
    SyncState state;
    std::int32_t language;
    std::string node;    // the tree node's status line
    std::string banner;  // the start of the banner; empty: hidden
  };
  const Case cases[] = {
      {SyncState::kNotRead, 1, "Settings not read", "Device " + n + ": settings not read."},
      {SyncState::kNotRead, 0, "参数未读取", "设备 " + n + "：参数未读取。"},
      {SyncState::kChangesNotSent, 1, "Changes not sent", "Device " + n + " is off the line: changes not sent."},
      {SyncState::kChangesNotSent, 0, "修改未发送", "设备 " + n + " 已离线：修改未发送。"},
      {SyncState::kUnknown, 1, "Unknown: the device was off the line", "Device " + n + " was off the line"},
      {SyncState::kUnknown, 0, "状态未知：设备曾离线", "设备 " + n + " 曾离线"},
      {SyncState::kAddressConflict, 1, "Address conflict: scan the line again",
       "Device " + n + ": address conflict."},
      {SyncState::kAddressConflict, 0, "地址冲突：请重新扫描", "设备 " + n + "：地址冲突。"},
      {SyncState::kInSync, 1, "", ""},
      {SyncState::kInSync, 0, "", ""},
  };
  for (const Case& c : cases) {
    Record().sync = c.state;
    window_->settings().language = c.language;
    window_->context().RefreshAllPages();
    EXPECT_EQ(Tips(), c.node) << static_cast<int>(c.state) << " " << c.language;
    EXPECT_EQ(Banner()->IsOwnVisible(), !c.banner.empty()) << static_cast<int>(c.state);
    EXPECT_EQ(Banner()->GetText().rfind(c.banner, 0), 0u) << Banner()->GetText();
  }
}

// Off the line, an edit is kept and marks the device; nothing is queued. Back
// on the line the device is unknown and the user is asked once, one question
// with three answers: write the console's values (verified), read the
// device's, or later (what Return and Escape give).
struct ReturnCase {
  const char* choice;
  int answer;  // to the offer's question: 0 Write, 1 Read, 2 Later
  SyncState after;
  std::int32_t device_gain;  // OUT 1 on the device afterwards
  std::int32_t record_gain;  // and in the console
};

void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.choice; }

class OffTheLineAndBack : public SyncOnEmulatedLine, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(OffTheLineAndBack, EditsAreKeptAndTheReturnOffersWriteReadOrLater) {
  const ReturnCase& c = GetParam();
  Select();
  ASSERT_EQ(Record().sync, SyncState::kInSync);
  // Limiter releases the wire's one-byte field carries, so that the verified
  // write proves the record whole (the device's own 5000 ms is cut on the way).
  for (std::size_t ch = 0; ch < kChannels; ++ch) Record().limit_release_time[ch] = 100;
  UnplugAndWaitOffLine();
  Forget();

  Type("edit_gain_output_0", "-3");
  EXPECT_TRUE(dialogs_.messages().empty());
  EXPECT_FALSE(GainsWriteArmed());
  EXPECT_EQ(Record().gain[kSideOutput][0], -300);
  EXPECT_EQ(Record().sync, SyncState::kChangesNotSent);
  EXPECT_EQ(Tips(), "Changes not sent");
  EXPECT_TRUE(Banner()->IsOwnVisible());

  dialogs_.AnswerNextMessage(c.answer);
  ASSERT_EQ(line().Control("plug 1"), "ok");
  ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }, 10000));
  ASSERT_TRUE(RunUntil([&] { return window_->flows().sequence().done(); }, 60000));
  EXPECT_EQ(dialogs_.messages()[0].text.rfind("Device " + std::to_string(address_) + " is back on the line.", 0),
            0u);
  EXPECT_EQ(dialogs_.messages()[0].answers, (std::vector<std::string>{"Write", "Read", "Later"}));
  EXPECT_EQ(dialogs_.messages()[0].default_answer, 2) << "Return writes over nothing";
  EXPECT_EQ(dialogs_.messages()[0].cancel_answer, 2);
  EXPECT_EQ(Record().sync, c.after);
  EXPECT_EQ(Record().gain[kSideOutput][0], c.record_gain);
  EXPECT_EQ(Banner()->IsOwnVisible(), c.after != SyncState::kInSync);
  // One offer per return: the polls of the next second (five of this device) ask nothing more.
  ASSERT_FALSE(window_->context().StateOf(address_).line.off_line);
  RunFor(1000);
  EXPECT_EQ(dialogs_.messages().size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(DeviceHolds().outputs[0].gain, c.device_gain);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, OffTheLineAndBack,
    ::testing::Values(ReturnCase{"write", 0, SyncState::kInSync, -300, -300},
                      ReturnCase{"read", 1, SyncState::kInSync, 0, 0},
                      ReturnCase{"later", 2, SyncState::kUnknown, 0, -300}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.choice); });

}  // namespace
}  // namespace velmora::console
