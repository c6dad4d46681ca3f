// Offline devices in the window on the emulated line: a parameter file opened
// as an offline device, edited on three pages with nothing on the wire, saved,
// sent to a device of the same channel counts and read back equal; and the
// errors: files that are none, devices of other counts, unsaved changes on
// close, commands that need the line, the recent files.
#include "live_line.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/commands/offline_device_commands.h"
#include "console/services/control_names.h"
#include "console/window/main_window.h"
#include "console/window/menu_bar.h"
#include "model/offline_devices.h"
#include "model/parameter_file.h"
#include "model/program_settings.h"
#include "model/recent_files.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/menu.h"
#include "protocol/timer_request_id.h"
#include "project_skin.h"
#include "ui_fixture.h"
#include "whole_file.h"
#include "emulated_window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;

// The answers to the question about unsaved changes.
constexpr int kSaveAnswer = 0, kDiscardAnswer = 1, kCancelAnswer = 2;

class OfflineDevicesTest : public velmora::testing::EmulatedWindowFixture {
 protected:
  void StartOn(std::vector<sim::DeviceSetup> devices) {
    OpenWindowOnLine(std::move(devices));
    if (HasFatalFailure()) return;
    English();
    window_->settings().config_scan_time = 30000;
    const std::size_t expected = line_devices_ = 0;
    (void)expected;
  }
  void StartWithoutLine() {
    OpenWindow();
    if (HasFatalFailure()) return;
    English();
    Forget();  // the box about the missing port
  }
  void English() { window_->settings().language = kLanguageEnglish; }
  void ScanFor(std::size_t count) {
    ScanUntilFound(count);
    ASSERT_EQ(window_->devices().size(), count);
  }
  void ClickMenu(const std::string& item) {
    CControlUI sender;
    sender.SetName(item);
    TNotifyUI msg;
    msg.sType = "itemclick";
    msg.pSender = &sender;
    window_->Notify(msg);
  }
  void Send(const std::string& name, const std::string& type) {
    CControlUI* control = Find(name);
    ASSERT_NE(control, nullptr) << name;
    window_->GetPaintManager().SendNotify(control, type);
  }
  void Type(const std::string& edit, const std::string& text) {
    CControlUI* control = Find(edit);
    ASSERT_NE(control, nullptr) << edit;
    control->SetText(text);
    Send(edit, "return");
  }
  OfflineDeviceCommands& Commands() { return window_->offline_commands(); }
  OfflineDeviceList& Offline() { return window_->context().OfflineDevices(); }
  DeviceRecord* Current() { return window_->context().CurrentDevice(); }
  // The choices the next dialogs get, in order; a run out of answers cancels.
  void Answer(std::vector<std::vector<int>> answers) {
    Commands().SetChooser([this, answers = std::move(answers)](const std::string& title,
                                                                 const std::vector<ChoiceRow>& rows) mutable
                          -> std::optional<std::vector<int>> {
      asked_.push_back({title, rows});
      if (answers.empty()) return std::nullopt;
      std::vector<int> next = answers.front();
      answers.erase(answers.begin());
      return next;
    });
  }
  std::filesystem::path File(const std::string& name) { return settings_folder_.path() / name; }
  std::string Tips(const std::string& stem, int n) { return Find(names::Member(stem, n))->GetText(); }
  // Any write armed for address 0 (an offline device's) on the window's timers.
  bool AnyOfflineWriteArmed() {
    for (int code : {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140})
      for (int side = 0; side < 2; ++side)
        for (int channel = 0; channel < 8; ++channel)
          if (window_->IsTimerArmed(protocol::TimerRequestId::Write(static_cast<std::uint8_t>(code), 0, side, channel).Pack()))
            return true;
    return false;
  }

  std::size_t line_devices_ = 0;
  struct Asked {
    std::string title;
    std::vector<ChoiceRow> rows;
  };
  std::vector<Asked> asked_;
};

TEST_F(OfflineDevicesTest, OpenEditOnThreePagesSaveSendAndReadBackEqual) {
  StartOn({velmora::testing::LineDevice("Solo", 7, 2, 2), velmora::testing::LineDevice("Big", 8, 4, 6)});
  if (HasFatalFailure()) return;
  ScanFor(2);
  if (HasFatalFailure()) return;
  DeviceRecord plan(0, std::nullopt, 2, 2, "plan");
  plan.gain[1][1] = -600;
  plan.delay[0][1] = 441;
  // The limiter's values as its one-byte fields carry them (its defaults do
  // not fit, and would read back otherwise).
  for (int output = 0; output < 2; ++output) {
    plan.limit_release_time[output] = 100;
    plan.limit_start_gate[output] = -20;
  }
  ASSERT_TRUE(WriteParameterFile(&plan, File("venue.ini")).ok);
  Forget();

  // Open: an offline device of the file's counts, after the devices on the line, selected.
  dialogs_.AnswerNextFile(File("venue.ini").string());
  ClickMenu(names::kMenuItemOpenOffline);
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  ASSERT_EQ(Offline().size(), 1u);
  OfflineDevice& device = Offline().front();
  EXPECT_EQ(device.record.channel_count, (std::array<std::uint32_t, 2>{2, 2}));
  EXPECT_EQ(device.record.sync, SyncState::kOffline);
  EXPECT_EQ(device.record.gain[1][1], -600);
  ASSERT_EQ(Current(), &device.record);
  auto* root = dynamic_cast<CTreeNodeUI*>(Find(names::kTreeRoot));
  ASSERT_EQ(root->GetCountChild(), 3);
  EXPECT_EQ(root->GetChildNode(2)->GetName(), names::Member(names::kOfflineNode, static_cast<int>(device.id)));
  const int id = static_cast<int>(device.id);
  EXPECT_EQ(Tips(names::kOfflineMark, id), "File");
  EXPECT_EQ(Tips(names::kOfflineName, id), "venue");
  EXPECT_EQ(Tips(names::kOfflineTips, id), "offline device");
  EXPECT_TRUE(Find(names::kSyncBanner)->IsOwnVisible());
  EXPECT_EQ(Find(names::kSyncBanner)->GetText(),
            "Offline device venue: edits stay in the console and its file; nothing is sent to a device.");

  // Three pages: the home view's gain, the matrix, the input EQ. Nothing is armed.
  auto* slider = dynamic_cast<CSliderUI*>(Find("slider_gain_input_0"));
  slider->SetValue(-1230);
  Send("slider_gain_input_0", "movevaluechanged");
  Send("button_in_b_out_1", "click");
  Send("button_in_b_out_1", "dbclick");
  Type("edit_router_volume", "55%");
  Type("edit_input_eq_gain", "-4.5");
  EXPECT_EQ(device.record.gain[0][0], -1230);
  EXPECT_TRUE(device.record.router_enable[1][0]);
  EXPECT_EQ(device.record.router[1][0], 55);
  EXPECT_EQ(device.record.equalizer_gain[0][0][0], -450);
  EXPECT_FALSE(AnyOfflineWriteArmed());
  EXPECT_FALSE(window_->IsTimerArmed(protocol::TimerRequestId::MatrixCrosspoint(0, 1, 0).Pack()));
  EXPECT_TRUE(device.unsaved);
  EXPECT_EQ(Tips(names::kOfflineName, id), "venue *");
  EXPECT_EQ(Tips(names::kOfflineTips, id), "offline device, not saved");
  // The devices on the line kept their own values and states.
  EXPECT_EQ(window_->devices()[0].gain[0][0], 0);
  EXPECT_TRUE(Messages().empty()) << Messages()[0];

  // A command that needs the line refuses the offline device.
  ClickMenu(names::kMenuItemLoadFromDevice);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("is an offline device: it is not on the line"), std::string::npos) << Messages()[0];
  Forget();

  // Save: back to its file, which then reads as the record.
  ClickMenu(names::kMenuItemSaveOffline);
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  EXPECT_FALSE(device.unsaved);
  EXPECT_EQ(Tips(names::kOfflineName, id), "venue");
  EXPECT_EQ(velmora::testing::ReadWholeFile(File("venue.ini")), ParameterFileText(device.record));

  // Send to a device of other counts: refused, with the counts.
  const std::uint32_t big = window_->devices()[0].name == "Big" ? 0 : 1;
  const std::uint32_t solo = 1 - big;
  Answer({{static_cast<int>(big)}});
  ClickMenu(names::kMenuItemSendToDevice);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("Not sent: " + std::to_string(big + 1) + "  Big has 4 inputs x 6 outputs, the offline "
                               "device 2 x 2."),
            std::string::npos)
      << Messages()[0];
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].title, "Send to device");
  ASSERT_EQ(asked_[0].rows.size(), 1u);
  EXPECT_EQ(asked_[0].rows[0].options.size(), 2u);
  Forget();

  // Send to the device of the same counts: written, proven, in sync.
  Answer({{static_cast<int>(solo)}});
  window_->settings().verify_after_write = false;  // proven whatever the option says
  ClickMenu(names::kMenuItemSendToDevice);
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  DeviceRecord& target = window_->devices()[solo];
  EXPECT_EQ(target.sync, SyncState::kInSync);
  EXPECT_EQ(target.name, "Solo");
  EXPECT_EQ(Tips(names::kLabelTips, static_cast<int>(solo)), "Verified");
  EXPECT_EQ(Current(), &device.record);  // the offline device stays selected

  // Read back: the device's record, emptied first, is read from the device.
  target.gain[0][0] = 0;
  target.router[1][0] = 0;
  target.equalizer_gain[0][0][0] = 0;
  window_->tree().ReadBehindWaitDialog(target.address);
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  EXPECT_EQ(ParameterFileText(window_->devices()[solo]), velmora::testing::ReadWholeFile(File("venue.ini")));

  // Recent: the file opened and saved, once, in Setting.ini too.
  ASSERT_EQ(Commands().recent().size(), 1u);
  EXPECT_EQ(std::filesystem::path(Commands().recent()[0]), File("venue.ini"));
  EXPECT_EQ(LoadRecentFiles(settings_folder_.path()), Commands().recent());
}

TEST_F(OfflineDevicesTest, WithoutALineThePlaceholderStaysAndOfflineDevicesComeAndGo) {
  StartWithoutLine();
  if (HasFatalFailure()) return;
  DeviceRecord* placeholder = Current();
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->name, "offline");

  // New: chosen counts, the defaults with the matrix straight through, selected;
  // its per-device state its own.
  Answer({{1, 2}});
  ClickMenu(names::kMenuItemNewOffline);
  ASSERT_EQ(Offline().size(), 1u);
  OfflineDevice& fresh = Offline().front();
  EXPECT_EQ(fresh.record.channel_count, (std::array<std::uint32_t, 2>{2, 3}));
  EXPECT_EQ(fresh.record.name, "New 2 x 3");
  DeviceRecord defaults(0, std::nullopt, 2, 3, "x");
  defaults.router_enable[0][0] = defaults.router_enable[1][1] = true;  // IN A -> OUT 1, IN B -> OUT 2
  EXPECT_EQ(ParameterFileText(fresh.record), ParameterFileText(defaults));
  EXPECT_EQ(ParameterFileText(fresh.record), ParameterFileText(NewDesignRecord(2, 3, "x")));
  EXPECT_EQ(Current(), &fresh.record);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].rows[0].label, "Inputs");
  EXPECT_EQ(asked_[0].rows[1].label, "Outputs");
  Send("button_in_c_out_2", "click");
  EXPECT_EQ(window_->context().StateOf(fresh.record).crosspoint, (2 << 8) + 1);
  EXPECT_EQ(window_->context().StateOf(*placeholder).crosspoint, 0);

  // Send without a device on the line: said, nothing asked.
  ClickMenu(names::kMenuItemSendToDevice);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Tips: No device is on the line to send to. Scan the line first."});
  Forget();

  // Save of a new one asks where; a path that cannot be written is said and the
  // device stays unsaved.
  Type("edit_input_eq_gain", "3");
  ASSERT_TRUE(fresh.unsaved);
  dialogs_.AnswerNextFile((settings_folder_.path() / "no-such-folder" / "x.ini").string());
  ClickMenu(names::kMenuItemSaveOffline);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("Tips: Not saved, the file is as it was: ", 0), 0u) << Messages()[0];
  EXPECT_TRUE(fresh.unsaved);
  Forget();
  dialogs_.AnswerNextFile(File("stage").string());
  ClickMenu(names::kMenuItemSaveOffline);
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  EXPECT_FALSE(fresh.unsaved);
  EXPECT_EQ(fresh.path, File("stage.ini").string());
  EXPECT_EQ(fresh.record.name, "stage");
  // Its dialog's folder is kept as every parameter file dialog's is.
  EXPECT_EQ(LastFolder("ParameterFileSave", settings_folder_.path()),
            std::filesystem::absolute(settings_folder_.path()).lexically_normal().string());

  // The window asks before it closes with unsaved changes (Save, Discard,
  // Cancel; Return saves, Escape stays): Cancel keeps it open.
  Type("edit_input_eq_gain", "4");
  dialogs_.AnswerNextMessage(kCancelAnswer);
  window_->HostClosed();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Question: Offline devices with changes that are not saved: stage. "
                                                 "Save them before the console closes?"});
  EXPECT_EQ(dialogs_.messages()[0].answers, (std::vector<std::string>{"Save", "Discard", "Cancel"}));
  EXPECT_EQ(dialogs_.messages()[0].default_answer, kSaveAnswer);
  EXPECT_EQ(dialogs_.messages()[0].cancel_answer, kCancelAnswer);
  EXPECT_TRUE(IsWindow(window_->GetHWND()));
  Forget();

  // Close with unsaved changes asks the same: Cancel keeps it, Discard closes
  // it and the pages show the placeholder again.
  Type("edit_input_eq_gain", "4");
  const std::uint32_t id = fresh.id;
  dialogs_.AnswerNextMessage(kCancelAnswer);
  EXPECT_FALSE(Commands().Close(id));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Question: stage has changes that are not saved. Save them before it is closed?"});
  ASSERT_EQ(Offline().size(), 1u);
  Forget();
  dialogs_.AnswerNextMessage(kDiscardAnswer);
  Send(names::Member(names::kOfflineClose, static_cast<int>(id)), "click");
  ASSERT_TRUE(ui::testing::RunUntil([&] { return Offline().empty(); }));
  EXPECT_EQ(Find(names::Member(names::kOfflineNode, static_cast<int>(id))), nullptr);
  EXPECT_FALSE(window_->context().States().Has(OfflineDeviceKey(id)));
  EXPECT_EQ(Current(), placeholder);
  EXPECT_FALSE(Find(names::kSyncBanner)->IsOwnVisible());
}

// Files that are no parameter file of a device, opened as offline devices.
TEST_F(OfflineDevicesTest, FilesThatAreNoneAreRefusedWithTheReason) {
  StartWithoutLine();
  if (HasFatalFailure()) return;
  DeviceRecord good(0, std::nullopt, 3, 1, "x");
  ASSERT_TRUE(WriteParameterFile(&good, File("good.ini")).ok);
  std::ofstream(File("text.ini")) << "hello\n";
  std::filesystem::create_directory(File("folder.ini"));
  struct Case {
    const char* what;
    std::string path;
    std::string message_start;  // "" when it opens
  };
  const Case cases[] = {
      {"a parameter file", File("good.ini").string(), ""},
      {"the same file again", File("good.ini").string(), "Tips: " + File("good.ini").string() + " is already open"},
      {"no such file", File("missing.ini").string(), "Tips: Not a parameter file, nothing was loaded: "},
      {"a text file", File("text.ini").string(), "Tips: Not a parameter file, nothing was loaded: "},
      {"a folder", File("folder.ini").string(), "Tips: Not a parameter file, nothing was loaded: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Forget();
    dialogs_.AnswerNextFile(c.path);
    ClickMenu(names::kMenuItemOpenOffline);
    if (c.message_start.empty()) {
      EXPECT_TRUE(Messages().empty()) << Messages()[0];
    } else {
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0].rfind(c.message_start, 0), 0u) << Messages()[0];
    }
  }
  EXPECT_EQ(Offline().size(), 1u);
  EXPECT_EQ(Offline().front().record.channel_count, (std::array<std::uint32_t, 2>{3, 1}));
}

TEST_F(OfflineDevicesTest, RecentFilesInTheFileMenuDropMissingOnes) {
  StartWithoutLine();
  if (HasFatalFailure()) return;
  for (const char* name : {"a.ini", "b.ini", "c.ini"}) {
    DeviceRecord record(0, std::nullopt, 1, 1, "x");
    ASSERT_TRUE(WriteParameterFile(&record, File(name)).ok);
    dialogs_.AnswerNextFile(File(name).string());
    ClickMenu(names::kMenuItemOpenOffline);
  }
  ASSERT_EQ(Offline().size(), 3u);
  std::filesystem::remove(File("b.ini"));

  window_->menus().PopUpMenu(names::kButtonFile);
  CMenuWnd* menu = window_->menus().MenuOf(names::kButtonFile);
  ASSERT_NE(menu, nullptr);
  CPaintManagerUI& items = menu->GetPaintManager();
  auto item = [&](int n) { return items.FindControl(names::Member(names::kMenuItemRecent, n)); };
  ASSERT_NE(item(0), nullptr);
  EXPECT_EQ(item(0)->GetText(), "1  c.ini");
  EXPECT_EQ(item(1)->GetText(), "2  a.ini");
  EXPECT_TRUE(item(1)->IsOwnVisible());
  EXPECT_FALSE(item(2)->IsOwnVisible());
  EXPECT_EQ(items.FindControl(names::kMenuItemRecentTitle)->GetText(), "Recent files");
  EXPECT_EQ(LoadRecentFiles(settings_folder_.path()).size(), 2u);
  menu->Close();

  // A recent file opened from the menu: "a.ini" is already open (selected);
  // one removed since is dropped with a word.
  Forget();
  ClickMenu(names::Member(names::kMenuItemRecent, 1));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("is already open"), std::string::npos);
  EXPECT_EQ(Current(), &Offline().front().record);
  std::filesystem::remove(File("c.ini"));
  Forget();
  ClickMenu(names::Member(names::kMenuItemRecent, 0));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Tips: " + File("c.ini").string() +
                                                 " no longer exists; it was taken off the recent files."});
  EXPECT_EQ(Commands().recent(), std::vector<std::string>{File("a.ini").string()});
}


// The dialog of New and Send: its rows as given, the choice of each row on OK,
// nothing on Cancel or Escape.
TEST(ChoiceDialogTest, ShowsItsRowsAndGivesTheChoiceOnOkOnly) {
  velmora::testing::UseProjectSkin();
  ui::testing::RecordingWindow parent{"view/WaitDialog.xml"};
  ASSERT_TRUE(ui::testing::Open(parent));
  enum class End { kOk, kCancel, kEscape };
  struct Case {
    const char* what;
    End end;
    int result;
  };
  const Case cases[] = {{"OK", End::kOk, ChoiceDialog::kConfirmed},
                        {"Cancel", End::kCancel, ChoiceDialog::kCancelled},
                        {"Escape", End::kEscape, ChoiceDialog::kCancelled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChoiceDialog dialog("New offline device",
                        {{"Inputs", {"1", "2", "3"}, 2}, {"Outputs", {"1", "2", "3"}, 9}}, "OK", "Cancel");
    ASSERT_TRUE(dialog.Create(parent.GetHWND(), "choice", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE))
        << dialog.GetLayoutError();
    dialog.ShowWindow(true, true);
    ASSERT_TRUE(ui::testing::RunUntil([&] { return dialog.IsInitialized(); }));
    CPaintManagerUI& pm = dialog.GetPaintManager();
    EXPECT_EQ(pm.FindControl("title_label")->GetText(), "New offline device");
    EXPECT_EQ(pm.FindControl("button_ok")->GetText(), "OK");
    auto* inputs = dynamic_cast<CComboUI*>(pm.FindControl(names::Member(ChoiceDialog::kRowCombo, 0)));
    auto* outputs = dynamic_cast<CComboUI*>(pm.FindControl(names::Member(ChoiceDialog::kRowCombo, 1)));
    ASSERT_NE(inputs, nullptr);
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(inputs->GetListCount(), 3);
    EXPECT_EQ(inputs->GetCurSel(), 2);
    EXPECT_EQ(outputs->GetCurSel(), 2);  // beyond the options: the last one
    outputs->SelectItem(0, true);
    if (c.end == End::kOk) pm.SendNotify(pm.FindControl("button_ok"), "click");
    if (c.end == End::kCancel) pm.SendNotify(pm.FindControl("button_close"), "click");
    if (c.end == End::kEscape) dialog.SendMessage(WM_CHAR, VK_ESCAPE, 0);
    if (c.end == End::kOk) {
      EXPECT_EQ(dialog.chosen(), (std::vector<int>{2, 0}));
    } else {
      EXPECT_TRUE(dialog.chosen().empty());
    }
    EXPECT_EQ(dialog.result(), c.result);
  }
}

// Save in the question writes every unsaved device, then the window closes;
// a new device asks where, and a save the user cancels keeps the window open.
TEST_F(OfflineDevicesTest, SaveInTheClosingQuestionSavesFirstAndACancelledSaveKeepsTheWindow) {
  StartWithoutLine();
  if (HasFatalFailure()) return;
  Answer({{3, 3}});
  ClickMenu(names::kMenuItemNewOffline);
  ASSERT_EQ(Offline().size(), 1u);
  Type("edit_gain_input_0", "-3");
  ASSERT_TRUE(Offline().front().unsaved);
  Forget();

  dialogs_.AnswerNextMessage(kSaveAnswer);  // and no file: the file dialog is cancelled
  window_->HostClosed();
  EXPECT_TRUE(IsWindow(window_->GetHWND()));
  EXPECT_TRUE(Offline().front().unsaved);
  Forget();

  dialogs_.AnswerNextMessage(kSaveAnswer);
  dialogs_.AnswerNextFile(File("rig").string());
  window_->HostClosed();
  EXPECT_EQ(Messages().size(), 1u);
  ASSERT_TRUE(ui::testing::RunUntil([&] { return !IsWindow(window_->GetHWND()); }));
  DeviceRecord saved(0, std::nullopt, 4, 4, "rig");
  ASSERT_TRUE(ReadParameterFile(&saved, File("rig.ini")).status.ok);
  EXPECT_EQ(saved.gain[kSideInput][0], -300);
}

// Ended without a question (SIGTERM, the session going), the console keeps the
// unsaved offline devices in its recovery folder; the next start offers them:
// Later keeps them for the start after, Open brings them back unsaved, with
// their changes and their file.
TEST_F(OfflineDevicesTest, UnsavedDevicesKeptAtAnEndWithoutQuestionAreOfferedBackAtTheNextStart) {
  StartWithoutLine();
  if (HasFatalFailure()) return;
  DeviceRecord plan(0, std::nullopt, 2, 3, "plan");
  ASSERT_TRUE(WriteParameterFile(&plan, File("plan.ini")).ok);
  dialogs_.AnswerNextFile(File("plan.ini").string());
  ClickMenu(names::kMenuItemOpenOffline);
  Type("edit_gain_input_0", "-3");
  Answer({{0, 0}});
  ClickMenu(names::kMenuItemNewOffline);  // new and never edited: nothing to keep
  ASSERT_EQ(Offline().size(), 2u);
  EXPECT_EQ(window_->KeepUnsavedWork(), 1);
  EXPECT_EQ(window_->KeepUnsavedWork(), 1) << "kept again, not twice";
  const std::filesystem::path folder = Commands().RecoveryFolder();
  EXPECT_TRUE(std::filesystem::exists(folder / "index.txt"));
  // The file itself is as it was: nothing was saved over it.
  EXPECT_EQ(velmora::testing::ReadWholeFile(File("plan.ini")), ParameterFileText(plan));

  for (const int answer : {2, 0}) {  // Later, then Open
    window_.reset();
    Forget();
    dialogs_.AnswerNextMessage(IDOK);  // the box about the missing port comes first
    dialogs_.AnswerNextMessage(answer);
    OpenWindow();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ui::testing::RunUntil([&] { return dialogs_.messages().size() >= 2; }));
    const auto& question = dialogs_.messages()[1];
    EXPECT_NE(question.text.find("plan"), std::string::npos) << question.text;
    EXPECT_EQ(question.answers.size(), 3u);
    EXPECT_EQ(question.cancel_answer, 2) << "Escape throws nothing away";
    if (answer == 2) {
      EXPECT_TRUE(Offline().empty());
      EXPECT_TRUE(std::filesystem::exists(folder / "index.txt"));
    }
  }
  ASSERT_EQ(Offline().size(), 1u);
  const OfflineDevice& back = Offline().front();
  EXPECT_TRUE(back.unsaved);
  EXPECT_EQ(back.path, File("plan.ini").string());
  EXPECT_EQ(back.record.name, "plan");
  EXPECT_EQ(back.record.channel_count, (std::array<std::uint32_t, 2>{2, 3}));
  EXPECT_EQ(back.record.gain[kSideInput][0], -300);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace velmora::console
