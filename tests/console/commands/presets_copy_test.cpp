// The presets and the copy between devices as the window runs them: the
// window's reactions to the presets dialog's messages and the copy, tick by
// tick in virtual time on a fake link; the two dialogs on the project's skin;
// the menu items that open them.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

#include "console/window/main_window.h"
#include "emulated_devices.h"
#include "fake_page_context.h"
#include "flow_rig.h"
#include "model/copy_parameters.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/text_controls.h"
#include "project_skin.h"
#include "protocol/catalogue.h"
#include "console/commands/copy_command.h"
#include "console/dialogs/copy_dialog.h"
#include "console/services/page_context.h"
#include "console/commands/presets_command.h"
#include "console/dialogs/scene_dialog.h"
#include "ui_fixture.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using namespace protocol;
using velmora::testing::FlowRig;
using velmora::testing::EmulatedDevices;
using ui::testing::Open;
using ui::testing::RecordingWindow;
using ui::testing::RunUntil;

// The window as the commands see it, over a rig's devices and settings; the
// device tip labels exist, message boxes are recorded.
// The rig's devices and settings behind a context of no window.
class FakeContext : public console::testing::FakePageContext {
 public:
  explicit FakeContext(FlowRig& rig) : FakePageContext(rig.devices, rig.settings, window_) {}
  // Reads the tip label named label_tips_ plus n. The tests pass the device's index here, so the
  // device at address 1 is Tips(0).
  std::string Tips(int n) { return Find("label_tips_" + std::to_string(n))->GetText(); }

 private:
  RecordingWindow window_;
};

// One English-language device at address 1 on a fake link. The link answers through the emulated
// line, except for the one command named in deaf_to.
struct PresetRig {
  PresetRig() {
    rig.settings.language = kLanguageEnglish;
    rig.AddDevice(1, 1);
    // The device never hears the command `deaf_to` (its class and opcode).
    rig.link.set_responder([this](const Bytes& request) -> std::vector<Bytes> {
      // Returning an empty list means the link gets no answer to this request. Every other request
      // goes to the emulated line.
      if (deaf_to && request[kOffClass] == deaf_to->first && request[kOffOpcode] == deaf_to->second) return {};
      return line(request);
    });
  }
  // Members are built in declaration order. The responder uses line and deaf_to, context takes rig
  // by reference, and presets takes context and rig's flows, so this order must be kept.
  EmulatedDevices line = EmulatedDevices::Sized(1, 1, 1);
  std::optional<std::pair<std::uint8_t, std::uint8_t>> deaf_to;
  FlowRig rig;
  FakeContext context{rig};
  PresetsCommand presets{context, *rig.flows};
};

// Ticks of the sequence timer from the recall until the read-back's first request.
int RecallTicks(int slot) {
  PresetRig r;
  // The meter poll is armed first so the test can show the recall stops it and the read-back arms
  // it again.
  r.rig.timers.SetTimer(protocol::timer_code::kMeterPoll, 200);
  EXPECT_TRUE(r.presets.OnMessage(preset_message::kRecallStarts, static_cast<WPARAM>(slot), 1));
  EXPECT_EQ(r.context.Tips(0), "Loading effect...");
  EXPECT_FALSE(r.rig.timers.IsArmed(protocol::timer_code::kMeterPoll));
  // Frame 0 is the recall itself, and byte 5 of that frame carries the slot number.
  EXPECT_EQ(r.rig.link.sent.at(0)[kOffOpcode], op::kRecallPreset);
  EXPECT_EQ(r.rig.link.sent.at(0)[5], slot);
  // The rig now counts firings of the sequence tick only. Timers are fired one at a time until a
  // second frame appears: the read-back's first request after the recall frame. The count at that
  // point is the result.
  r.rig.count_id_ = protocol::timer_code::kSequenceTick;
  r.rig.fired_ = 0;
  while (r.rig.link.sent.size() < 2 && r.rig.timers.FireNext()) {
  }
  const int ticks = r.rig.fired_;
  // Runs the rest of the read-back. Its one sequence end reports false.
  r.rig.RunUntilKilled(protocol::timer_code::kSequenceTick);
  EXPECT_EQ(r.rig.owner.sequence_ends, std::vector<bool>{false});
  EXPECT_TRUE(r.rig.timers.IsArmed(protocol::timer_code::kMeterPoll));  // back once read
  // Ending the recall clears the device's tip label again.
  r.presets.OnMessage(preset_message::kRecallFinished, static_cast<WPARAM>(slot), 1);
  EXPECT_EQ(r.context.Tips(0), "");
  return ticks;
}

TEST(PresetReactions, RecallWaitsSixteenSecondsForTheFactorySlotAndTwelveForOthersBeforeTheReadBack) {
  // 100 ms ticks: the pre-delay, then the step's start tick and the request tick.
  EXPECT_EQ(RecallTicks(0), 160 + 2);
  EXPECT_EQ(RecallTicks(3), 120 + 2);
}

TEST(PresetReactions, StoreStopsTheMetersUntilItHasFinishedAndRenameSendsTheRecordsField) {
  PresetRig r;
  DeviceRecord& device = r.rig.devices[0];
  device.current_preset = 2;
  r.rig.timers.SetTimer(protocol::timer_code::kMeterPoll, 200);
  // wparam is the slot (5) and lparam is the device's address (1).
  r.presets.OnMessage(preset_message::kStoreStarts, 5, 1);
  EXPECT_EQ(r.context.Tips(0), "Saving...");
  EXPECT_FALSE(r.rig.timers.IsArmed(protocol::timer_code::kMeterPoll));
  // The store's statuses (before, during, after it) hold the meter poll until they end.
  r.rig.RunUntilKilled(protocol::timer_code::kSequenceTick);
  // The store is sent after a status read and appears exactly once among the frames.
  ASSERT_GE(r.rig.link.sent.size(), 3u);
  EXPECT_EQ(r.rig.link.sent[0][kOffOpcode], op::kReadStatus);
  EXPECT_EQ(r.rig.link.sent[1], *protocol::StorePreset(1, 5));
  EXPECT_EQ(std::count(r.rig.link.sent.begin(), r.rig.link.sent.end(), *protocol::StorePreset(1, 5)), 1);
  EXPECT_TRUE(r.rig.timers.IsArmed(protocol::timer_code::kMeterPoll));
  r.presets.OnMessage(preset_message::kStoreFinished, 5, 1);
  EXPECT_EQ(r.context.Tips(0), "");
  // current_preset marks the slot last recalled, so storing into slot 5 leaves it at 2.
  EXPECT_EQ(device.current_preset, 2);  // a store keeps the mark
  const std::size_t sent = r.rig.link.sent.size();

  device.SetPresetName(4, "Evening");
  // The rename sends the name frame built from the record as it now stands.
  r.presets.OnMessage(preset_message::kNameChanged, 4, 1);
  ASSERT_GT(r.rig.link.sent.size(), sent);
  EXPECT_EQ(r.rig.link.sent[sent], *protocol::WritePresetName(device, 4));
  r.rig.RunUntilKilled(protocol::timer_code::kSequenceTick);
  const std::size_t renamed = r.rig.link.sent.size();
  // A device gone meanwhile gets nothing; other messages are not the presets'.
  r.presets.OnMessage(preset_message::kNameChanged, 4, 7);
  r.presets.OnMessage(preset_message::kStoreStarts, 4, 7);
  EXPECT_EQ(r.rig.link.sent.size(), renamed);
  // A message outside the presets' set returns false, which means it is not handled here.
  EXPECT_FALSE(r.presets.OnMessage(WM_USER + 9, 0, 1));
}

// The devices confirm no preset command, so the window checks each afterwards
// and says what the check proved: proven on the device's tip label, anything
// less in a warning box.
struct PresetProofCase {
  // name becomes the instance's test name and is what PrintTo prints.
  const char* name;
  // Selects the flow the test drives: kRecallStarts or kStoreStarts. Any other value drives the
  // rename.
  UINT action;
  std::optional<std::pair<FrameClass, std::uint8_t>> ignored;  // the command the device never takes
  std::string tip;       // the device's tip label afterwards
  std::string box;       // the warning box's text; empty for none
  int current_preset;    // the record's afterwards (it was 1): what the presets dialog marks
};

// gtest prints a parameter through this overload in failure output, so only the case's name is
// shown.
void PrintTo(const PresetProofCase& c, std::ostream* out) { *out << c.name; }

class PresetProof : public ::testing::TestWithParam<PresetProofCase> {};

TEST_P(PresetProof, TheWindowSaysWhatTheCheckProved) {
  const PresetProofCase& c = GetParam();
  PresetRig r;
  DeviceRecord& device = r.rig.devices[0];
  // With the device in sync, the tip label holds only what the presets write to it.
  device.sync = SyncState::kInSync;  // the tip label shows nothing of its own
  device.current_preset = 1;
  // The frame class is compared as the raw byte at kOffClass, so it is converted to its underlying
  // byte value here.
  if (c.ignored) r.deaf_to = {{static_cast<std::uint8_t>(c.ignored->first), c.ignored->second}};
  const auto run = [&] { r.rig.RunUntilKilled(protocol::timer_code::kSequenceTick); };
  // checked becomes the message that ends the check for the chosen action. It is sent after the
  // check's sequence has run.
  UINT checked = 0;
  int slot = 0;
  if (c.action == preset_message::kRecallStarts) {
    slot = 3;
    // Recall uses slot 3, store uses slot 5 and rename uses slot 4. The expected texts in the
    // cases quote these numbers.
    r.presets.OnMessage(preset_message::kRecallStarts, slot, 1);
    run();  // the read-back
    r.presets.OnMessage(preset_message::kRecallFinished, slot, 1);
    checked = preset_message::kRecallChecked;
  } else if (c.action == preset_message::kStoreStarts) {
    slot = 5;
    r.presets.OnMessage(preset_message::kStoreStarts, slot, 1);
    run();  // the store with its statuses
    r.presets.OnMessage(preset_message::kStoreFinished, slot, 1);
    checked = preset_message::kStoreChecked;
  } else {
    slot = 4;
    device.SetPresetName(slot, "Evening");
    r.presets.OnMessage(preset_message::kNameChanged, slot, 1);
    checked = preset_message::kNameChecked;
  }
  run();  // the check
  // A proven result goes to the tip label with no box. Anything less leaves the tip empty and
  // shows one box captioned Tips.
  r.presets.OnMessage(checked, slot, 1);
  EXPECT_EQ(r.context.Tips(0), c.tip);
  if (c.box.empty()) {
    // The streamed text is printed only when the check fails, and then it shows the unexpected
    // box.
    EXPECT_TRUE(r.context.messages.empty()) << r.context.messages.front();
  } else {
    EXPECT_EQ(r.context.messages, std::vector<std::string>{c.box});
    EXPECT_EQ(r.context.captions, std::vector<std::string>{"Tips"});
  }
  // Only a recall changes the mark. It takes the preset the device reports: 3 when the recall was
  // taken, and 0 when it was not.
  EXPECT_EQ(device.current_preset, c.current_preset);
  // Said once: a second end of the same check says nothing more.
  r.presets.OnMessage(checked, slot, 1);
  // After the second end, the box count is still 0 or 1.
  EXPECT_EQ(r.context.messages.size(), c.box.empty() ? 0u : 1u);
}

// Each case pairs a silenced command with the sentence the window must give. Silencing the recall
// leaves the device reporting preset 0. Silencing the name write leaves the old name. Silencing
// status reads makes all 3 reads around the store go unanswered. A store always ends in a box,
// because no answer can prove what a slot holds.
INSTANTIATE_TEST_SUITE_P(
    Window, PresetProof,
    ::testing::Values(
        PresetProofCase{"RecallProven", preset_message::kRecallStarts, std::nullopt,
                        "Recalled preset 3: the device reports it as its current preset", "", 3},
        PresetProofCase{"RecallNotTaken", preset_message::kRecallStarts,
                        std::pair{FrameClass::kRequest, op::kRecallPreset}, "",
                        "The device did not recall preset 3: it reports preset 0", 0},
        PresetProofCase{"RenameProven", preset_message::kNameChanged, std::nullopt,
                        "Renamed preset 4 to \"Evening\" (read back from the device)", "", 1},
        PresetProofCase{"RenameNotTaken", preset_message::kNameChanged,
                        std::pair{FrameClass::kWrite, op::kWritePresetName}, "",
                        "The device did not take the new name of preset 4: it was sent \"Evening\" and holds "
                        "\"Preset 4\"", 1},
        PresetProofCase{"StoreAnsweredNotChecked", preset_message::kStoreStarts, std::nullopt, "",
                        "Sent the store into preset 5 and the device answered before, during and after it; that "
                        "the slot holds the set-up is not checked (the devices do not report a slot's contents)",
                        1},
        PresetProofCase{"StoreNotHeard", preset_message::kStoreStarts,
                        std::pair{FrameClass::kRequest, op::kReadStatus}, "",
                        "The store into preset 5 is not proven: the device missed 3 of 3 status requests around "
                        "it, so it may not have heard the store. Store it again once the device answers.",
                        1}),
    [](const ::testing::TestParamInfo<PresetProofCase>& info) { return std::string(info.param.name); });

// --- The copy, in virtual time ----------------------------------------------------------

struct CopyRig {
  // Three 4-in, 4-out devices named Stage, Fill and Delay, all in sync. Each gets a matrix
  // crosspoint at its address mod 4 and an input 0 gain of -100 times its address. The records
  // therefore differ before a copy, and a copied field can be told apart from a kept one.
  CopyRig() {
    rig.settings.language = kLanguageEnglish;
    rig.link.set_responder(EmulatedDevices::Sized(3, 4, 4));
    for (const char* name : {"Stage", "Fill", "Delay"}) {
      DeviceRecord& d = rig.AddDevice(4, 4, name);
      d.sync = SyncState::kInSync;
      d.SetPresetName(1, std::string(name) + " preset");
      d.router[0][d.address % 4] = 1;  // each its own matrix
      d.gain[kSideInput][0] = -100 * static_cast<int>(d.address);
    }
    // Only the source (address 1) gets these values, so any destination that shows them must have
    // received them from the copy.
    rig.devices[0].compressor_ratio[2] = 7;
    rig.devices[0].noise_gate_start_gate[1] = -55;
  }
  // Runs the write-all in virtual time, noting whose it was.
  bool Wait(const std::string& text) {
    if (text == "Synchronize from device...") {
      read.push_back(rig.flows->sequence().device_address());
      rig.RunUntilKilled(protocol::timer_code::kSequenceTick);
      as_read.push_back(*FindDevice(rig.devices, read.back()));
      return true;
    }
    waited.push_back(rig.flows->sequence().device_address());
    texts.push_back(text);
    // Addresses start at 1 and tip labels at 0, so device 2's tip is label_tips_1.
    tips_while_writing.push_back(context.Tips(static_cast<int>(waited.back()) - 1));
    rig.RunUntilKilled(protocol::timer_code::kSequenceTick);
    return true;
  }

  FlowRig rig;
  FakeContext context{rig};
  std::vector<std::uint32_t> read, waited;
  std::vector<DeviceRecord> as_read;
  std::vector<std::string> texts, tips_while_writing;
  int refreshed = 0;
  SequenceWait transfer_wait{context, rig.flows->sequence()};  // unused: the wait hook stands in for it
  // The first hook counts how often the window is refreshed. The second routes every wait through
  // Wait above.
  CopyCommand copy{context, *rig.flows, transfer_wait,
                   {[this] { ++refreshed; }, [this](const std::string& text) { return Wait(text); }}};
};

// Every refusal is a Tips box, and none of them sends a frame or starts a wait.
TEST(CopyCommand, RefusalsSayWhyAndChangeOrSendNothing) {
  CopyRig r;
  const DeviceList before = r.rig.devices;
  // No device has address 9.
  r.copy.Copy(9, {2});  // no such source
  // The source is dropped from the destinations, so a set holding only the source, or an empty
  // set, leaves no target.
  r.copy.Copy(1, {1});  // only the source ticked
  r.copy.Copy(1, {});
  // A source that was never read is refused before anything is written.
  r.rig.devices[0].sync = SyncState::kNotRead;  // never read
  r.copy.Copy(1, {2, 3});
  EXPECT_EQ(r.context.messages, (std::vector<std::string>{"Invalid Source", "Have None valid Target",
                                                           "Have None valid Target", "Synchronize From Device First"}));
  EXPECT_EQ(r.context.captions, std::vector<std::string>(4, "Tips"));
  EXPECT_TRUE(r.rig.link.sent.empty());
  EXPECT_TRUE(r.waited.empty());
  EXPECT_EQ(r.rig.devices[1].gain, before[1].gain);
  // With no devices at all, the menu entry refuses before any dialog opens.
  r.rig.devices.clear();
  r.copy.OnCopyMenu();
  EXPECT_EQ(r.context.messages.back(), "No device");
  EXPECT_EQ(r.context.captions.back(), "Tips");
}

TEST(CopyCommand, OneWriteAllPerDestinationAscendingKeepingMatrixNamePresetsAndChipId) {
  CopyRig r;
  // Device 3 must be read before it is written, so the test can show the read happens inside the
  // copy.
  r.rig.devices[2].sync = SyncState::kNotRead;  // read before it is written
  DeviceList before = r.rig.devices;
  r.context.current = &r.rig.devices[0];
  // Address 1 is both the source and one of the ticked rows, so it is skipped. Destinations run in
  // ascending order, 2 then 3, whatever order the set is given in.
  r.copy.Copy(1, {3, 2, 1});
  ASSERT_EQ(r.read, std::vector<std::uint32_t>{3});
  EXPECT_TRUE(IsInSync(r.rig.devices[2].sync));
  // The written fields are compared with the source. The kept fields are compared with the record
  // as it was read.
  before[2] = r.as_read[0];  // what device 3 holds, as read
  EXPECT_EQ(r.waited, (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(r.texts, (std::vector<std::string>(2, "Synchronize to device...")));
  EXPECT_EQ(r.tips_while_writing, (std::vector<std::string>(2, "Synchronize to device...")));
  EXPECT_EQ(r.context.Tips(1), "");
  EXPECT_EQ(r.context.Tips(2), "");
  // Three sequence ends: the read of device 3 and one write-all for each of the two destinations.
  // There is one refresh for the whole copy.
  EXPECT_EQ(r.rig.owner.sequence_ends, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(r.refreshed, 1);
  const DeviceRecord& source = r.rig.devices[0];
  for (std::size_t i : {1u, 2u}) {
    const DeviceRecord& d = r.rig.devices[i];
    for (std::size_t c = 0; c < 4; ++c) {  // the channels the devices have
      EXPECT_EQ(d.gain[kSideInput][c], source.gain[kSideInput][c]);
      EXPECT_EQ(d.gain[kSideOutput][c], source.gain[kSideOutput][c]);
      EXPECT_EQ(d.compressor_ratio[c], source.compressor_ratio[c]);
      EXPECT_EQ(d.noise_gate_start_gate[c], source.noise_gate_start_gate[c]);
    }
    EXPECT_EQ(d.router, before[i].router);
    EXPECT_EQ(d.name, before[i].name);
    EXPECT_EQ(d.preset_names, before[i].preset_names);
    EXPECT_EQ(d.chip_id, before[i].chip_id);
  }
  // Every frame to device 2 went before the first to device 3, and each
  // device's matrix rows are its own.
  std::vector<std::uint8_t> order;
  // Byte 3 of a frame holds the device address. Runs of the same address are collapsed, so an
  // order of {2,3} means every frame to device 2, including its write-all, went before any frame
  // to device 3. That means the read of device 3 came after device 2 was written, and the source
  // got no frames.
  for (const Bytes& f : r.rig.link.sent)
    if (order.empty() || order.back() != f[3]) order.push_back(f[3]);
  // Each of the 4 matrix rows is written exactly once per destination, and it is built from that
  // destination's own record as it was before the copy.
  for (std::size_t i : {1u, 2u})
    for (int input = 0; input < 4; ++input)
      EXPECT_EQ(std::count(r.rig.link.sent.begin(), r.rig.link.sent.end(), *WriteMatrixRow(before[i], input)), 1)
          << i << " " << input;
  EXPECT_EQ(order, (std::vector<std::uint8_t>{2, 3}));
  EXPECT_EQ(source.gain, before[0].gain);  // the source is left alone
}

// --- The dialogs on the project's skin --------------------------------------------------

// Saves a dialog's picture into $VELMORA_DIALOG_SHOTS, when set, for looking at it.
void MaybeShoot(WindowImplBase& dialog, const char* name) {
  // Does nothing unless the variable is set. Qt picks the image format from the file name's
  // suffix.
  if (const char* folder = std::getenv("VELMORA_DIALOG_SHOTS"))
    dialog.GetHWND()->grab().save(QString::fromStdString(std::string(folder) + "/" + name));
}

class DialogTest : public ::testing::Test {
 protected:
  // Loads the project skin and opens the parent window. The parent records each message whose id
  // lies between kRecallStarts and kNameChanged, together with its wparam, as the slot.
  void SetUp() override {
    velmora::testing::UseProjectSkin();
    ASSERT_TRUE(Open(parent_));
    parent_.on_message = [this](UINT msg, WPARAM wparam) {
      if (msg >= preset_message::kRecallStarts && msg <= preset_message::kNameChanged) posted_.push_back({msg, static_cast<int>(wparam)});
    };
  }
  // Answers the dialogs' message boxes and records each one's text, caption and type for the
  // tests.
  velmora::testing::AnsweredDialogs dialogs_;
  RecordingWindow parent_{"view/WaitDialog.xml"};
  std::vector<std::pair<UINT, int>> posted_;
};

class SceneDialogTest : public DialogTest {
 protected:
  // Wraps the parent's recorder. After a recall check ends, the record takes reported_ if set,
  // otherwise the slot in wparam, as the window would from the device's status.
  void OpenDialog(std::int32_t language = kLanguageEnglish) {
    device_.address = 1;
    // As the window handles a recall check's end: the record takes the preset
    // the device's status reports (the slot asked for, unless told otherwise).
    parent_.on_message = [this, record = parent_.on_message](UINT msg, WPARAM wparam) {
      record(msg, wparam);
      if (msg == preset_message::kRecallChecked) device_.current_preset = reported_.value_or(static_cast<int>(wparam));
    };
    // Slots 0 to 16, which makes 17 names.
    for (int s = 0; s < 17; ++s) device_.SetPresetName(s, "Scene " + std::to_string(s));
    device_.SetPresetName(6, "\xD1\xDD\xB3\xF6");  // "演出" in GBK, as on the wire
    // The first callback tells the dialog whether the running sequence has ended. The second is
    // its cancel. With done_ true, every wait ends at once.
    dialog_ = std::make_unique<SceneDialog>(device_, language, "GBK", [this] { return done_; }, [this] {
      ++cancels_;
      done_ = true;  // the sequence ends at its next step
    });
    // The dialog is created hidden and then shown, so it is only measured once it is laid out. The
    // layout error explains a failed create.
    ASSERT_TRUE(dialog_->Create(parent_.GetHWND(), Text(language, SceneDialog::kCaption), UI_WNDSTYLE_DIALOG & ~WS_VISIBLE,
                                WS_EX_WINDOWEDGE))
        << dialog_->GetLayoutError();
    dialog_->CenterWindow();
    dialog_->ShowWindow(true, true);
    ASSERT_TRUE(RunUntil([&] { return dialog_->IsInitialized(); }));
  }
  CControlUI* Find(const std::string& name) { return dialog_->GetPaintManager().FindControl(name); }
  std::string Label(int slot) { return Find("label_scene_" + std::to_string(slot))->GetText(); }
  int Selected() { return dynamic_cast<CListUI*>(Find("list_scene"))->GetCurSel(); }
  void Select(int slot) { dynamic_cast<CListUI*>(Find("list_scene"))->SelectItem(slot); }
  // A marked slot's label starts with '*'. Exactly one mark, or none, is expected.
  int Marks() {
    int marks = 0;
    for (int s = 0; s < 17; ++s) marks += Label(s).front() == '*';
    return marks;
  }
  // Sets the field's text and then sends the notice the field would raise when left by Return
  // ("return") or by losing focus ("killfocus").
  void TypeName(int slot, const std::string& text, const char* how) {
    CControlUI* field = Find("edit_scene_" + std::to_string(slot));
    field->SetText(text);
    dialog_->GetPaintManager().SendNotify(field, how);
  }

  // A placeholder record at address 1, with no name set unless a test sets one.
  DeviceRecord device_ = MakePlaceholderRecord();
  // When empty, the device is taken to report the slot the recall asked for.
  std::optional<int> reported_;  // the preset the device reports after a recall
  bool done_ = true;
  int cancels_ = 0;
  std::unique_ptr<SceneDialog> dialog_;
};

TEST_F(SceneDialogTest, OpensWithTheNamesAndTheMarkOnTheSlotLastRecalledOrNoneAtAll) {
  device_.current_preset = 2;
  OpenDialog(kLanguageChinese);
  // Several devices may be on the line: the title says whose presets these are.
  EXPECT_EQ(Find("title_label")->GetText(), "调用/保存音效组  -  1  offline");
  EXPECT_EQ(Find("button_call")->GetText(), "调用");
  EXPECT_EQ(Find("label_name")->GetText(), "名字");
  // current_preset 2 puts the mark on label 2 and selects that row.
  EXPECT_EQ(Label(2), "*2");
  EXPECT_EQ(Marks(), 1);
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(Find("edit_scene_16")->GetText(), "Scene 16");
  // The name is stored as GBK bytes, and the field shows it decoded with the encoding given to the
  // dialog.
  EXPECT_EQ(Find("edit_scene_6")->GetText(), "演出");
  MaybeShoot(*dialog_, "scene_dialog_zh.png");
  dialog_->Close();

  // -1 means no slot is known as recalled, so no row is marked or selected.
  device_.current_preset = -1;
  OpenDialog();
  EXPECT_EQ(Find("button_save")->GetText(), "Save");
  EXPECT_EQ(Marks(), 0);
  EXPECT_EQ(Selected(), -1);
  MaybeShoot(*dialog_, "scene_dialog_en.png");
}

TEST_F(SceneDialogTest, NineteenCharactersAreSentTwentyRefusedWithTheCaptionOfHowTheFieldWasLeft) {
  OpenDialog();
  // Twenty bytes are refused. Leaving the field by Return gives the caption "Comfirm", and leaving
  // it by losing focus gives "Error".
  TypeName(4, std::string(20, 'x'), "return");
  TypeName(4, std::string(20, 'x'), "killfocus");
  // The limit counts encoded bytes, not characters: ten characters at 2 bytes each in GBK make 20,
  // which is refused.
  TypeName(5, "演出演出演出演出演出", "return");  // ten characters, 20 bytes in GBK
  const auto& boxes = dialogs_.service().messages();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Name length must less than 20 !");
  EXPECT_EQ(boxes[0].caption, "Comfirm");
  EXPECT_EQ(boxes[1].caption, "Error");
  EXPECT_EQ(boxes[2].caption, "Comfirm");
  // A refused name changes neither the record nor the device, but the field keeps the text that
  // was typed.
  EXPECT_EQ(device_.PresetName(4), "Scene 4");
  EXPECT_EQ(Find("edit_scene_4")->GetText(), std::string(20, 'x'));  // the field keeps it

  TypeName(4, std::string(19, 'y'), "return");
  TypeName(7, "演出", "killfocus");
  TypeName(8, "Scene 8", "killfocus");  // unchanged: nothing to send
  // Nineteen bytes are accepted. Slot 7's name is stored as GBK bytes. Slot 8's text equals its
  // name, so no message is sent for it. Exactly two renames are posted.
  ASSERT_TRUE(RunUntil([&] { return posted_.size() >= 2; }));
  QApplication::processEvents();
  EXPECT_EQ(device_.PresetName(4), std::string(19, 'y'));
  EXPECT_EQ(device_.PresetName(7), "\xD1\xDD\xB3\xF6");
  EXPECT_EQ(posted_, (std::vector<std::pair<UINT, int>>{{preset_message::kNameChanged, 4},
                                                         {preset_message::kNameChanged, 7}}));
  EXPECT_EQ(dialogs_.service().messages().size(), 3u);
}

TEST_F(SceneDialogTest, RecallMovesTheMarkToTheReportedPresetAndStoreLeavesIt) {
  device_.current_preset = 2;
  OpenDialog();
  Select(3);
  // With done_ true, the recall's wait returns at once, and the check's end moves the mark through
  // the parent.
  dialog_->Recall();  // the read-back is done at once: about 300 ms
  EXPECT_EQ(device_.current_preset, 3);
  EXPECT_EQ(Label(3), "*3");
  EXPECT_EQ(Marks(), 1);
  Select(5);
  // Storing into slot 5 posts its start and end but does not move the mark from 3.
  dialog_->Store();  // the window's statuses around it are done at once here
  EXPECT_EQ(device_.current_preset, 3);
  EXPECT_EQ(Label(3), "*3");
  EXPECT_EQ(Marks(), 1);
  RunUntil([&] { return posted_.size() >= 4; });
  EXPECT_EQ(posted_, (std::vector<std::pair<UINT, int>>{{preset_message::kRecallStarts, 3},
                                                         {preset_message::kRecallFinished, 3},
                                                         {preset_message::kStoreStarts, 5},
                                                         {preset_message::kStoreFinished, 5}}));
  // A recall the device did not take leaves the mark where the device says it is.
  reported_ = 3;
  Select(7);
  dialog_->Recall();
  EXPECT_EQ(device_.current_preset, 3);
  EXPECT_EQ(Label(3), "*3");
  EXPECT_EQ(Label(7), "7");
  EXPECT_EQ(Marks(), 1);
  RunUntil([&] { return posted_.size() >= 6; });
  // With no row selected, Recall posts nothing: the count stays at the 6 messages from the two
  // recalls and the store.
  Select(-1);
  dialog_->Recall();  // no row: nothing
  QApplication::processEvents();
  EXPECT_EQ(posted_.size(), 6u);
}

// Slot 0 is the factory set-up, which a device never stores over: its store
// button is off and says why, in the dialog's language.
TEST_F(SceneDialogTest, TheStoreButtonIsOffForTheFactorySlotAndSaysWhy) {
  // Opening on slot 0 selects the factory row, so the store button starts disabled, with a tooltip
  // in the dialog's language.
  for (const std::int32_t language : {kLanguageEnglish, kLanguageChinese}) {
    device_.current_preset = 0;
    OpenDialog(language);
    CControlUI* store = Find("button_save");
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->IsEnabled());
    EXPECT_EQ(store->GetToolTip(), language == kLanguageEnglish
                                       ? "Preset 0 holds the factory set-up and cannot be stored into: choose "
                                         "preset 1 to 16"
                                       : "预设 0 为出厂设置，不能保存到该预设：请选择预设 1 至 16");
    // Calling Store directly on slot 0 still posts nothing and asks nothing.
    dialog_->Store();  // even if reached some other way: nothing
    // Selecting with notification re-evaluates the button: slot 4 enables it and clears the tip,
    // and slot 0 disables it again.
    dynamic_cast<CListUI*>(Find("list_scene"))->SelectItem(4, true);
    EXPECT_TRUE(store->IsEnabled());
    EXPECT_EQ(store->GetToolTip(), "");
    dynamic_cast<CListUI*>(Find("list_scene"))->SelectItem(0, true);
    EXPECT_FALSE(store->IsEnabled());
    QApplication::processEvents();
    EXPECT_TRUE(posted_.empty());
    EXPECT_TRUE(dialogs_.service().messages().empty());
    dialog_->Close();
  }
}

TEST_F(SceneDialogTest, StoreAsksFirstNamingTheDeviceAndTheSlotAndCancelStoresNothing) {
  device_.name = "Stage";
  OpenDialog();
  Select(6);
  // The confirmation is answered with Cancel, so the store must post nothing.
  dialogs_.service().AnswerNextMessage(IDCANCEL);
  dialog_->Store();
  QApplication::processEvents();
  const auto& boxes = dialogs_.service().messages();
  ASSERT_EQ(boxes.size(), 1u);
  // The question names the device by address and name, and the slot by number and decoded name.
  EXPECT_EQ(boxes[0].text,
            "Store the present settings of device 1  Stage in preset 6 \"演出\"? What that preset holds is replaced.");
  EXPECT_EQ(boxes[0].caption, "Comfirm");
  // The second button is the default, so pressing Return on the box does not store.
  EXPECT_TRUE(boxes[0].type & MB_DEFBUTTON2) << "Return must not store over the preset";
  EXPECT_TRUE(posted_.empty());
}

TEST_F(SceneDialogTest, ARecallsLongWaitHasACancelThatStopsTheReadBack) {
  OpenDialog();
  Select(4);
  // With done_ false, the wait cannot end on its own, so it lasts until Cancel is pressed.
  done_ = false;  // the read-back would take about 30 s
  bool pressed = false;
  QTimer probe;
  probe.setInterval(20);
  // Every 20 ms, looks through all paint managers for a laid-out WaitDialog with a visible,
  // enabled Cancel button. It clicks that button once and then stops.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    for (CPaintManagerUI* pm : CPaintManagerUI::AllManagers()) {
      if (!pm->GetWindow() || pm->GetWindow()->GetWindowClassName() != "WaitDialog" || !pm->GetRoot()) continue;
      CControlUI* cancel = pm->FindControl("button_cancel");
      if (!cancel || !cancel->IsVisible() || !cancel->IsEnabled()) continue;
      EXPECT_EQ(cancel->GetText(), "Cancel");
      pressed = true;
      probe.stop();
      pm->SendNotify(cancel, "click");
      return;
    }
  });
  probe.start();
  // Recall returns only after its wait ends, so the probe fires from inside that wait.
  dialog_->Recall();
  probe.stop();
  EXPECT_TRUE(pressed) << "the recall's wait shows no Cancel";
  // Cancel runs the dialog's cancel callback once, which sets done_. The recall still posts both
  // its start and its end.
  EXPECT_EQ(cancels_, 1);
  RunUntil([&] { return posted_.size() >= 2; });
  EXPECT_EQ(posted_, (std::vector<std::pair<UINT, int>>{{preset_message::kRecallStarts, 4},
                                                         {preset_message::kRecallFinished, 4}}));
}

TEST_F(DialogTest, CopyDialogListsEveryDeviceAndConfirmsTheSourceAndTheTickedRows) {
  DeviceList devices;
  BandCounts bands;
  // Chip ids differ only in the last byte (n), after an 0xA0 first byte. Device 2 has a
  // GBK-encoded name.
  for (std::uint8_t n = 1; n <= 3; ++n) {
    ChipId chip{};
    chip[0] = 0xA0;
    chip[7] = n;
    AppendDiscoveredDevice(devices, chip, 4, 4, n == 2 ? "\xD1\xDD\xB3\xF6" : "Hall " + std::to_string(n), bands);
  }
  CopyDialog dialog(devices, kLanguageEnglish, "GBK");
  ASSERT_TRUE(dialog.Create(parent_.GetHWND(), CopyDialog::kCaption, UI_WNDSTYLE_DIALOG & ~WS_VISIBLE,
                            WS_EX_WINDOWEDGE))
      << dialog.GetLayoutError();
  dialog.CenterWindow();
  dialog.ShowWindow(true, true);
  ASSERT_TRUE(RunUntil([&] { return dialog.IsInitialized(); }));
  CPaintManagerUI& pm = dialog.GetPaintManager();
  EXPECT_EQ(pm.FindControl("title_label")->GetText(), "Copy");
  EXPECT_EQ(pm.FindControl("button_ok")->GetText(), "Confirm");
  EXPECT_EQ(pm.FindControl("label_alias")->GetText(), "Alias");
  EXPECT_EQ(dynamic_cast<CListUI*>(pm.FindControl("listex_device"))->GetListCount(), 3);
  auto* combo = dynamic_cast<CComboUI*>(pm.FindControl("combo_source"));
  ASSERT_EQ(combo->GetListCount(), 3);
  // Row 0 is the source until changed. Its chip id is shown as space-separated hex bytes, and its
  // name with its input and output counts.
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(pm.FindControl("label_device_id")->GetText(), "A0 00 00 00 00 00 00 01");
  EXPECT_EQ(pm.FindControl("label_device_name")->GetText(), "Hall 1  (4 in / 4 out)");
  combo->SelectItem(1, true);
  EXPECT_EQ(pm.FindControl("label_device_name")->GetText(), "演出  (4 in / 4 out)");
  EXPECT_EQ(pm.FindControl("label_device_id")->GetText(), "A0 00 00 00 00 00 00 02");
  // Rows 0 and 2 are ticked. Row r is device address r + 1, so the destinations are {1, 3} and
  // source row 1 is address 2.
  dynamic_cast<CCheckBoxUI*>(pm.FindControl("checkbox_device_0"))->SetCheck(true);
  dynamic_cast<CCheckBoxUI*>(pm.FindControl("checkbox_device_2"))->SetCheck(true);
  QApplication::processEvents();
  MaybeShoot(dialog, "copy_dialog_en.png");
  pm.SendNotify(pm.FindControl("button_ok"), "click");
  EXPECT_EQ(dialog.source(), 2);
  EXPECT_EQ(dialog.destinations(), (std::set<std::int32_t>{1, 3}));
}

TEST_F(DialogTest, CopyDialogsSourceStartsAtTheSelectedDeviceAndNamesShowTheirChannelCounts) {
  DeviceList devices;
  BandCounts bands;
  AppendDiscoveredDevice(devices, ChipId{}, 4, 4, "Hall", bands);
  AppendDiscoveredDevice(devices, ChipId{}, 2, 6, "Stage", bands);
  AppendDiscoveredDevice(devices, ChipId{}, 8, 8, "Fill", bands);
  // selected is the address chosen in the tree. An address no device has falls back to row 0, the
  // same as none.
  const struct {
    std::int32_t selected;  // the tree's device, -1 for none
    int source_row;
    const char* source_name;
  } cases[] = {
      {-1, 0, "Hall  (4 in / 4 out)"},
      {2, 1, "Stage  (2 in / 6 out)"},
      {3, 2, "Fill  (8 in / 8 out)"},
      {7, 0, "Hall  (4 in / 4 out)"},  // gone meanwhile
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    CopyDialog dialog(devices, kLanguageEnglish, "GBK", c.selected);
    ASSERT_TRUE(dialog.Create(parent_.GetHWND(), CopyDialog::kCaption, UI_WNDSTYLE_DIALOG & ~WS_VISIBLE,
                              WS_EX_WINDOWEDGE));
    dialog.ShowWindow(true, true);
    ASSERT_TRUE(RunUntil([&] { return dialog.IsInitialized(); }));
    CPaintManagerUI& pm = dialog.GetPaintManager();
    EXPECT_EQ(dynamic_cast<CComboUI*>(pm.FindControl("combo_source"))->GetCurSel(), c.source_row);
    EXPECT_EQ(pm.FindControl("label_device_name")->GetText(), c.source_name);
    pm.SendNotify(pm.FindControl("button_ok"), "click");
    // Confirm returns the source as an address, one more than its row.
    EXPECT_EQ(dialog.source(), c.source_row + 1);
  }
}

// --- The menu items -------------------------------------------------------------------------

MainWindow::Options QuietOptions() {
  // A port path that does not exist keeps the window from opening a real port, and settings go to
  // the temporary folder.
  MainWindow::Options options;
  options.ports = {"/nonexistent/velmora-test-port"};
  options.settings_folder = std::filesystem::temp_directory_path();
  return options;
}

void ClickMenuItem(MainWindow& window, const std::string& name) {
  // The window reads the sender's name from the notice, so a local button serves as the menu
  // element for the length of the call.
  CButtonUI item;  // the menu's element, as the File and Option menus send it
  item.SetName(name);
  TNotifyUI msg;
  msg.sType = "itemclick";
  msg.pSender = &item;
  window.Notify(msg);
}

// Closes the first open window of `window_class` once it is there, with `result`.
void CloseWhenOpen(const std::string& window_class, int result, bool* seen) {
  // Checks every 50 ms, rescheduling itself until a laid-out window of that class exists. It then
  // sets *seen and closes that window with result, so seen must outlive the wait.
  QTimer::singleShot(50, [=] {
    for (CPaintManagerUI* pm : CPaintManagerUI::AllManagers())
      if (pm->GetWindow() && pm->GetWindow()->GetWindowClassName() == window_class && pm->GetRoot()) {
        *seen = true;
        if (auto* dialog = dynamic_cast<WindowImplBase*>(pm->GetWindow()))
          MaybeShoot(*dialog, (window_class + "_in_window.png").c_str());
        pm->GetWindow()->Close(result);
        return;
      }
    CloseWhenOpen(window_class, result, seen);
  });
}

TEST(PresetAndCopyMenus, TheyRefuseWithoutDevicesOrSelectionAndOtherwiseOpenTheirDialogs) {
  velmora::testing::UseProjectSkin();
  velmora::testing::AnsweredDialogs dialogs;  // also the start-up notice of a window without a port
  MainWindow window(QuietOptions(), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  window.settings().language = kLanguageEnglish;
  // A window without a port shows a notice at start-up. Boxes are counted from after it.
  ASSERT_TRUE(RunUntil([&] { return !dialogs.service().messages().empty(); }));  // the port's notice
  const std::size_t before = dialogs.service().messages().size();
  // With no devices, both menu items refuse with "No device".
  ClickMenuItem(window, "menu_item_file_effect");
  ClickMenuItem(window, "menu_item_option_device_copy");
  BandCounts bands;
  AppendDiscoveredDevice(window.devices(), ChipId{}, 2, 2, "Stage", bands);
  // With a device but no tree selection, the presets item asks for a device to be selected
  // instead.
  ClickMenuItem(window, "menu_item_file_effect");  // none selected
  const auto& boxes = dialogs.service().messages();
  ASSERT_EQ(boxes.size(), before + 3);
  EXPECT_EQ(boxes[before].text, "No device");
  EXPECT_EQ(boxes[before].caption, "Tips");
  EXPECT_EQ(boxes[before + 1].text, "No device");
  EXPECT_EQ(boxes[before + 2].text, "Select a device");

  bool copy_seen = false;
  // The copy dialog opens and is cancelled, which adds no box and starts no copy.
  CloseWhenOpen("CopyDialog", CopyDialog::kCancelled, &copy_seen);
  ClickMenuItem(window, "menu_item_option_device_copy");
  EXPECT_TRUE(copy_seen);
  EXPECT_EQ(boxes.size(), before + 3);  // cancelled: nothing more

  window.tree().AddDeviceNode("Stage", 0);
  // With a tree node selected, the presets item opens the scene dialog.
  dynamic_cast<CTreeViewUI*>(window.GetPaintManager().FindControl("treeview_device_list"))->SelectItem(1);
  bool scenes_seen = false;
  CloseWhenOpen("SceneDialog", IDCANCEL, &scenes_seen);
  ClickMenuItem(window, "menu_item_file_effect");
  EXPECT_TRUE(scenes_seen);
  EXPECT_EQ(boxes.size(), before + 3);

  // The dialog's messages reach the reactions through the window's message table.
  CControlUI* tips = window.GetPaintManager().FindControl("label_tips_0");
  // wparam 2 is the slot and lparam 1 is the device's address. The tip label shown is the one in
  // the main window.
  window.SendMessage(preset_message::kStoreStarts, 2, 1);
  EXPECT_EQ(tips->GetText(), "Saving...");
  window.SendMessage(preset_message::kStoreFinished, 2, 1);
  EXPECT_EQ(tips->GetText(), "");
}

}  // namespace
}  // namespace velmora::console
