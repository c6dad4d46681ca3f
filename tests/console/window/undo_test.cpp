// Undo and redo in the window, on the emulated line in virtual time: a whole
// slider drag is one step, undone and redone from the menu and the keys, and
// the device follows; an undo meets the device's sync state as an edit does;
// a record changed by a read cannot be undone and the console says so.
#include "live_line.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/services/control_names.h"
#include "controls/graph_ui.h"
#include "console/commands/edit_history_command.h"
#include "console/window/main_window.h"
#include "model/texts.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/menu.h"
#include "protocol/catalogue.h"
#include "protocol/flows.h"
#include "protocol/timer_request_id.h"
#include "ui_fixture.h"
#include "emulated_window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::RunUntil;
namespace code = protocol::timer_code;

// --- The writes of a step, apart from the window ----------------------------------------

TEST(UndoWrites, WhatAStepChangedIsWrittenOnceEach) {
  using protocol::TimerRequestId;
  struct Case {
    const char* what;
    std::function<void(DeviceRecord&)> change;
    std::vector<TimerRequestId> writes;
  };
  const std::uint8_t a = 3;
  const Case cases[] = {
      {"nothing", [](DeviceRecord&) {}, {}},
      {"a gain and a mute of one channel: one gains frame",
       [](DeviceRecord& d) {
         d.gain[kSideOutput][1] = -300;
         d.mute[kSideOutput][1] = true;
       },
       {TimerRequestId::Write(code::kGains, a, kSideOutput, 1)}},
      {"an EQ point dragged: its band",
       [](DeviceRecord& d) {
         d.SetEqualizerFrequence(kSideInput, 0, 4, 1234);
         d.SetEqualizerGain(kSideInput, 0, 4, 300);
       },
       {TimerRequestId::Write(code::kEqBand, a, kSideInput, 0, 4)}},
      {"the name, which a device does not report", [](DeviceRecord& d) { d.SetName("Front"); },
       {TimerRequestId::DeviceName(a)}},
      {"a noise gate's times, left out of the comparison",
       [](DeviceRecord& d) { d.noise_gate_start_time[2] = 50; },
       {TimerRequestId::Write(code::kNoiseGate, a, kSideInput, 2)}},
      {"a crosspoint: its row", [](DeviceRecord& d) { d.router_enable[1][0] = !d.router_enable[1][0]; },
       {TimerRequestId::MatrixRow(a, 1)}},
  };
  for (const Case& c : cases) {
    const DeviceRecord from(a, ChipId{1}, 4, 4, "Stage");
    DeviceRecord to = from;
    c.change(to);
    EXPECT_EQ(WritesBetween(from, to, a), c.writes) << c.what;
    EXPECT_EQ(WritesBetween(to, from, a), c.writes) << c.what << " (back)";
  }
}

// --- The window without a line ------------------------------------------------------------

class UndoWithoutALine : public velmora::testing::WindowFixture {
 protected:
  void Click(const char* button) {
    TNotifyUI msg;
    msg.sType = "click";
    msg.pSender = Find(button);
    ASSERT_NE(msg.pSender, nullptr);
    window_->Notify(msg);
  }
};

TEST_F(UndoWithoutALine, TheOptionMenuHoldsUndoAndRedoInBothLanguages) {
  OpenWindow();
  struct Case {
    std::int32_t language;
    std::string undo, redo;
  };
  const Case cases[] = {{kLanguageEnglish, "Undo (Ctrl+Z)", "Redo (Ctrl+Y)"}, {0, "撤销 (Ctrl+Z)", "重做 (Ctrl+Y)"}};
  for (const Case& c : cases) {
    window_->settings().language = c.language;
    Click(names::kButtonOption);
    CMenuWnd* menu = window_->menus().MenuOf(names::kButtonOption);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(RunUntil([&] { return menu->IsInitialized(); }));
    CControlUI* undo = menu->GetPaintManager().FindControl(names::kMenuItemUndo);
    CControlUI* redo = menu->GetPaintManager().FindControl(names::kMenuItemRedo);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(undo->GetText(), c.undo);
    EXPECT_EQ(redo->GetText(), c.redo);
    menu->Close();
    ASSERT_TRUE(RunUntil([&] { return menu->IsClosed(); }));
  }
}

// The offline placeholder of an empty line is edited like a device: its edits
// are undone and redone too, and with nothing left the keys do nothing.
TEST_F(UndoWithoutALine, ThePlaceholdersEditsAreUndoneAndNothingLeftSaysNothing) {
  OpenWindow();
  ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }));  // the start-up notice: no port
  Forget();
  DeviceRecord* placeholder = window_->context().CurrentDevice();
  ASSERT_NE(placeholder, nullptr);
  ASSERT_EQ(placeholder->address, 0u);
  // Two typed values, of two channels: two steps.
  for (const char* name : {"edit_gain_input_1", "edit_gain_input_2"}) {
    Find(name)->SetText("-6");
    window_->GetPaintManager().SendNotify(Find(name), "return");
  }
  const auto gains = [&] {
    return std::vector<std::int32_t>{placeholder->gain[kSideInput][1], placeholder->gain[kSideInput][2]};
  };
  ASSERT_EQ(gains(), (std::vector<std::int32_t>{-600, -600}));
  EXPECT_TRUE(UndoCurrentDevice(window_->context()));
  EXPECT_EQ(gains(), (std::vector<std::int32_t>{-600, 0}));
  EXPECT_EQ(Find("edit_gain_input_2")->GetText(), "0.0");
  EXPECT_TRUE(UndoCurrentDevice(window_->context()));
  EXPECT_EQ(gains(), (std::vector<std::int32_t>{0, 0}));
  EXPECT_FALSE(UndoCurrentDevice(window_->context()));
  EXPECT_TRUE(RedoCurrentDevice(window_->context()));
  EXPECT_EQ(gains(), (std::vector<std::int32_t>{-600, 0}));
  EXPECT_TRUE(RedoCurrentDevice(window_->context()));
  EXPECT_FALSE(RedoCurrentDevice(window_->context()));
  EXPECT_EQ(gains(), (std::vector<std::int32_t>{-600, -600}));
  EXPECT_EQ(Find("edit_gain_input_2")->GetText(), "-6.0");
  EXPECT_TRUE(dialogs_.messages().empty());
}

// A point dragged on the EQ graph (moves written at once and deferred): one step.
TEST_F(UndoWithoutALine, AnEqPointDragIsOneStep) {
  OpenWindow();
  ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }));
  Forget();
  DeviceRecord& d = *window_->context().CurrentDevice();
  const DeviceRecord start = d;
  auto* graph = dynamic_cast<controls::CGraphUI*>(Find("graph_input_eq"));
  ASSERT_NE(graph, nullptr);
  std::uint32_t at = 1000;
  for (const int gain : {300, 500, 800, -200}) {
    ASSERT_TRUE(graph->SetBand(4, 60 + gain / 10, gain, 100, 1, true));
    TNotifyUI msg{"valuechanged", graph, at += 20, 0, 4};
    window_->GetPaintManager().SendNotify(msg);
  }
  ASSERT_EQ(d.EqualizerGain(kSideInput, 0, 4), -200);
  EXPECT_TRUE(UndoCurrentDevice(window_->context()));
  EXPECT_EQ(d.EqualizerGain(kSideInput, 0, 4), start.EqualizerGain(kSideInput, 0, 4));
  EXPECT_EQ(d.EqualizerFrequence(kSideInput, 0, 4), start.EqualizerFrequence(kSideInput, 0, 4));
  EXPECT_EQ(graph->GetBand(4).gain, start.EqualizerGain(kSideInput, 0, 4));
  EXPECT_FALSE(UndoCurrentDevice(window_->context()));
  EXPECT_TRUE(RedoCurrentDevice(window_->context()));
  EXPECT_EQ(d.EqualizerGain(kSideInput, 0, 4), -200);
  EXPECT_EQ(d.EqualizerFrequence(kSideInput, 0, 4), 40);
}

// --- The window on the emulated line ------------------------------------------------------

class UndoOnEmulatedLine : public velmora::testing::EmulatedWindowFixture {
 protected:
  void SetUp() override {
    OpenWindowOnLine({velmora::testing::LineDevice("Stage", 1, 1, 5)});
    if (HasFatalFailure()) return;
    window_->settings().language = kLanguageEnglish;
    Scan();
    if (HasFatalFailure()) return;
    Select();
    ASSERT_EQ(Record().sync, SyncState::kInSync);
  }

  void Scan() {
    window_->settings().config_scan_time = 30000;  // ended once the device is found
    ScanUntilFound(1);
    ASSERT_EQ(window_->devices().size(), 1u);
    address_ = window_->devices().front().address;
  }
  DeviceRecord& Record() { return *FindDevice(window_->devices(), address_); }
  std::string Node() const { return std::to_string(address_ - 1); }
  void Select() { dynamic_cast<CTreeViewUI*>(Find(names::kTreeView))->SelectItem(static_cast<int>(address_), true); }
  std::int32_t Out1() { return Record().gain[kSideOutput][0]; }

  // A drag of OUT 1's gain slider through `values`, released at the last.
  void Drag(const std::vector<int>& values) {
    auto* slider = dynamic_cast<CSliderUI*>(Find(names::Member(names::kSliderGainOutput, 0)));
    ASSERT_NE(slider, nullptr);
    for (const int value : values) {
      slider->SetValue(value);
      window_->GetPaintManager().SendNotify(slider, "movevaluechanged");
    }
    window_->GetPaintManager().SendNotify(slider, "valuechanged");
    WaitForTheWire();
  }
  void Type(const std::string& edit, const std::string& text) {
    Find(edit)->SetText(text);
    window_->GetPaintManager().SendNotify(Find(edit), "return");
  }
  bool GainsWriteArmed() {
    return window_->IsTimerArmed(
        protocol::TimerRequestId::Write(code::kGains, static_cast<std::uint8_t>(address_), 1, 0).Pack());
  }
  // The deferred write sent, then a second of the line's time for what is
  // queued to go out: the meter poll keeps the queue busy, so an empty queue
  // is no sign that the write went.
  void WaitForTheWire() {
    ASSERT_TRUE(RunUntil([&] { return !GainsWriteArmed(); }, 5000));
    RunFor(1000);
  }
  // What the device holds for OUT 1, read into the record (the read proves it:
  // the record is set to a value the device cannot hold first).
  std::int32_t DeviceOut1() {
    WaitForTheWire();
    const std::int32_t kept = Out1();
    Record().gain[kSideOutput][0] = 12345;
    window_->GetPaintManager().SendNotify(Find("button_circle_" + Node()), "click");
    const std::int32_t read = Out1();
    if (read == 12345) Record().gain[kSideOutput][0] = kept;
    return read;
  }
  // Ctrl+Z and the rest, as the keyboard sends them to the active window.
  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* host = window_->GetHWND();
    host->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return host->isActiveWindow(); }, 5000));
    QTest::keyClick(host, key, modifiers);
    QApplication::processEvents();
  }
  // The menu's item clicked: what the menu window sends the main window.
  void Menu(const char* item) {
    CMenuElementUI element;
    element.SetName(item);
    TNotifyUI msg;
    msg.sType = "itemclick";
    msg.pSender = &element;
    window_->Notify(msg);
  }

  std::uint32_t address_ = 0;
};

struct Way {
  const char* name;
  std::function<void(UndoOnEmulatedLine&)> undo;
  std::function<void(UndoOnEmulatedLine&)> redo;
};
void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

class UndoADrag : public UndoOnEmulatedLine, public ::testing::WithParamInterface<Way> {
 public:
  using UndoOnEmulatedLine::Keys;
  using UndoOnEmulatedLine::Menu;
};

// The case: a drag, undone, and the device holds the value from before
// it; redone, and the device holds the drag's end again.
TEST_P(UndoADrag, RestoresTheValueOnTheDeviceAndRedoTakesItBack) {
  ASSERT_EQ(Out1(), 0);
  Drag({-100, -500, -1200, -1800});
  ASSERT_EQ(Out1(), -1800);
  ASSERT_EQ(DeviceOut1(), -1800);

  // Undo and redo show nothing (the reads in between may: a fast-mode notice on a loaded machine).
  std::size_t shown = dialogs_.messages().size();
  GetParam().undo(*this);
  EXPECT_EQ(dialogs_.messages().size(), shown);
  EXPECT_EQ(Out1(), 0);
  EXPECT_EQ(dynamic_cast<CSliderUI*>(Find(names::Member(names::kSliderGainOutput, 0)))->GetValue(), 0);
  EXPECT_TRUE(GainsWriteArmed());
  EXPECT_EQ(DeviceOut1(), 0);

  // One step: a second undo has nothing left, and asks nothing.
  shown = dialogs_.messages().size();
  GetParam().undo(*this);
  EXPECT_EQ(Out1(), 0);
  EXPECT_FALSE(GainsWriteArmed());

  GetParam().redo(*this);
  EXPECT_EQ(dialogs_.messages().size(), shown);
  EXPECT_EQ(Out1(), -1800);
  EXPECT_EQ(DeviceOut1(), -1800);
  EXPECT_EQ(line().line().device(1)->store().current().outputs[0].gain, -1800);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UndoADrag,
    ::testing::Values(
        Way{"menu", [](UndoOnEmulatedLine& t) { static_cast<UndoADrag&>(t).Menu(names::kMenuItemUndo); },
            [](UndoOnEmulatedLine& t) { static_cast<UndoADrag&>(t).Menu(names::kMenuItemRedo); }},
        Way{"ctrl_z_ctrl_y",
            [](UndoOnEmulatedLine& t) { static_cast<UndoADrag&>(t).Keys(Qt::Key_Z, Qt::ControlModifier); },
            [](UndoOnEmulatedLine& t) { static_cast<UndoADrag&>(t).Keys(Qt::Key_Y, Qt::ControlModifier); }},
        Way{"ctrl_z_ctrl_shift_z",
            [](UndoOnEmulatedLine& t) { static_cast<UndoADrag&>(t).Keys(Qt::Key_Z, Qt::ControlModifier); },
            [](UndoOnEmulatedLine& t) {
              static_cast<UndoADrag&>(t).Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            }}),
    [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

// An undo goes through the edit helper: the device's state decides as for an edit.
TEST_F(UndoOnEmulatedLine, AnUndoMeetsTheSyncStateAsAnEditDoes) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    SyncState after;
    std::int32_t out1;         // the record's OUT 1 after the undo
    bool armed;                // the gains write is armed
    std::string message;       // the caption of the box it shows; empty: none
  };
  const Case cases[] = {
      {"in sync: restored and written", [] {}, SyncState::kInSync, 0, true, ""},
      {"not read: asks to read first (no), nothing restored",
       [&] {
         Record().sync = SyncState::kNotRead;
         dialogs_.AnswerNextMessage(IDCANCEL);
       },
       SyncState::kNotRead, -600, false, "Question"},
      {"address conflict: refused", [&] { Record().sync = SyncState::kAddressConflict; },
       SyncState::kAddressConflict, -600, false, "Warning"},
      {"changes not sent: kept in the record, nothing queued",
       [&] { Record().sync = SyncState::kChangesNotSent; }, SyncState::kChangesNotSent, 0, false, ""},
  };
  for (const Case& c : cases) {
    Record().sync = SyncState::kInSync;
    Type("edit_gain_output_0", "-6");
    WaitForTheWire();
    ASSERT_EQ(Out1(), -600) << c.what;
    Forget();
    c.arrange();
    Menu(names::kMenuItemUndo);
    EXPECT_EQ(Record().sync, c.after) << c.what;
    EXPECT_EQ(Out1(), c.out1) << c.what;
    EXPECT_EQ(GainsWriteArmed(), c.armed) << c.what;
    if (c.message.empty())
      EXPECT_TRUE(dialogs_.messages().empty()) << c.what;
    else
      EXPECT_EQ(dialogs_.messages().size() == 1 ? dialogs_.messages()[0].caption : "", c.message) << c.what;
    // Back to where the next case starts: the record at 0 dB.
    Record().sync = SyncState::kInSync;
    if (Out1() != 0) Type("edit_gain_output_0", "0");
    WaitForTheWire();
  }
}

// A read that brought other values than the history left: the edits before it
// cannot be undone on the device, and the console says so rather than guess.
TEST_F(UndoOnEmulatedLine, AChangeByAReadCannotBeUndoneAndSaysSo) {
  Type("edit_gain_output_0", "-3");
  WaitForTheWire();
  // OUT 5 muted on the device by another console, then read.
  DeviceRecord other = Record();
  other.mute[kSideOutput][4] = true;
  window_->link_engine().Enqueue(protocol::WriteGainsAllOutputs(other));
  WaitForTheWire();
  window_->GetPaintManager().SendNotify(Find("button_circle_" + Node()), "click");
  ASSERT_TRUE(Record().mute[kSideOutput][4]);
  Forget();

  Keys(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].text, Text(kLanguageEnglish, texts::kUndoAfterOutsideChange));
  EXPECT_EQ(Out1(), -300);
  EXPECT_TRUE(Record().mute[kSideOutput][4]);
  EXPECT_FALSE(GainsWriteArmed());

  // Edits after it are steps again.
  Type("edit_gain_output_0", "-9");
  WaitForTheWire();
  Keys(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Out1(), -300);
  EXPECT_EQ(DeviceOut1(), -300);
}

// The history is kept by the chip id: a rescan (the record made again, not
// read) keeps it; the undo asks for the read first, then applies.
TEST_F(UndoOnEmulatedLine, ARescanKeepsTheHistory) {
  Type("edit_gain_output_0", "-4");
  WaitForTheWire();
  Scan();
  ASSERT_FALSE(HasFatalFailure());
  Select();
  ASSERT_EQ(Record().sync, SyncState::kInSync);
  ASSERT_EQ(Out1(), -400);
  Menu(names::kMenuItemUndo);
  EXPECT_EQ(Out1(), 0);
  EXPECT_EQ(DeviceOut1(), 0);
}

}  // namespace
}  // namespace velmora::console
