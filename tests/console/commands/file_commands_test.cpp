// The File and Option menu commands of parameter files, the effects image and
// firmware in a window without a line: the refusals (no device, no selection,
// no block count, a file that is not a parameter file) change nothing, a
// saved file gets its ".ini", and the update dialog's progress and result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/window/main_window.h"
#include "model/parameter_file.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "window_fixture.h"
#include "protocol/effects_dump_job.h"
#include "console/services/control_names.h"
#include "console/dialogs/firmware_update_dialog.h"
#include "ui_fixture.h"
#include "whole_file.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::Open;

// Fixture for the menu commands on a window opened with no port. SetUp leaves English texts and an
// empty message record, so each test sees only what its own clicks produce.
class FileCommands : public velmora::testing::WindowFixture {
 protected:
  void SetUp() override {
    OpenWindow();
    if (HasFatalFailure()) return;
    // Set before the wait so that the English texts the tests compare are in force before any
    // command runs.
    window_->settings().language = kLanguageEnglish;
    // The start-up notice of a window without a port comes once the window is up.
    ASSERT_TRUE(ui::testing::RunUntil([&] { return !dialogs_.messages().empty(); }));
    // Drops the start-up notice so a test that expects no messages is not failed by it.
    Forget();
  }

  // A device in the list and the tree, read already (a selection reads nothing).
  DeviceRecord& AddDevice(const std::string& name) {
    // The address is the list size plus one, so devices added to an empty list get 1, 2, … and
    // their tree nodes 0, 1, …; "Stage" then "Fill" become addresses 1 and 2. Each device has 2
    // inputs and 2 outputs.
    DeviceRecord record(static_cast<std::uint32_t>(window_->devices().size() + 1), std::nullopt, 2, 2, name);
    record.sync = SyncState::kInSync;
    window_->devices().push_back(record);
    window_->tree().AddDeviceNode(name, static_cast<int>(record.address) - 1);
    // The reference points into the device vector, so it holds only until another device is
    // pushed.
    return window_->devices().back();
  }
  void Select(std::uint32_t address) {
    // Uses the device's address as the tree item index, so device 1 is item 1.
    dynamic_cast<CTreeViewUI*>(window_->context().Find(names::kTreeView))->SelectItem(static_cast<int>(address), true);
  }
  // The menus send "itemclick" from their own windows: a control of that name.
  void ClickMenu(const std::string& item) {
    // The sender is a local control that lives only during Notify. The window goes by its name
    // alone to pick the command.
    CControlUI sender;
    sender.SetName(item);
    TNotifyUI msg;
    msg.sType = "itemclick";
    msg.pSender = &sender;
    window_->Notify(msg);
  }

  // Bound when the fixture is built. Every file a test writes or answers with lives in this
  // folder.
  const std::filesystem::path& folder_ = settings_folder_.path();
};

// Each command is clicked twice: once with no device at all, then with two devices and none
// selected.
TEST_F(FileCommands, EveryCommandNeedsADeviceAndASelectionAndAsksNothingElseWithoutThem) {
  const char* items[] = {names::kMenuItemSaveToPc, names::kMenuItemLoadFromPc, names::kMenuItemSaveAllToPc,
                         names::kMenuItemLoadAllFromPc, names::kMenuItemFirmwareUpdate};
  for (const char* item : items) {
    SCOPED_TRACE(item);
    // Cleared per item so each expectation holds for that one click.
    Forget();
    ClickMenu(item);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Tips: No device"});
    // No file dialog was opened, so the refusal comes before any file is asked for.
    EXPECT_TRUE(dialogs_.files().empty());
  }
  // Two devices but no Select call, so the refusal changes to the selection one.
  AddDevice("Stage");
  AddDevice("Fill");
  for (const char* item : items) {
    SCOPED_TRACE(item);
    Forget();
    ClickMenu(item);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Tips: Select a device"});
    EXPECT_TRUE(dialogs_.files().empty());
  }
}

TEST_F(FileCommands, SaveGivesTheFileItsIniUnlessItEndsInOneAndLoadsBackTheSameValues) {
  DeviceRecord& device = AddDevice("Stage");
  Select(device.address);
  // Values off their defaults, so reading them back proves they came from the saved file.
  device.gain[0][1] = -1234;
  device.router[1][0] = 55;
  const struct {
    std::string typed, written;
  } cases[] = {{"set", "set.ini"}, {"set.txt", "set.txt.ini"}, {"SET.INI", "SET.INI"}, {"a.b.ini", "a.b.ini"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Forget();
    dialogs_.AnswerNextFile((folder_ / c.typed).string());
    ClickMenu(names::kMenuItemSaveToPc);
    ASSERT_EQ(dialogs_.files().size(), 1u);
    const FileDialogRequest& request = dialogs_.files()[0].request;
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.filters, (std::vector<std::pair<std::string, std::string>>{{"INI files (*.ini)", "*.ini"}}));
    // The offered name is the device name plus ".ini".
    EXPECT_EQ(request.default_name, "Stage.ini");
    EXPECT_TRUE(std::filesystem::exists(folder_ / c.written));
    EXPECT_TRUE(Messages().empty());
  }
  // A cancelled dialog does nothing.
  Forget();
  // No file answer is queued here, so the dialog returns without a path.
  ClickMenu(names::kMenuItemSaveToPc);
  EXPECT_TRUE(Messages().empty());

  // A copy with both values zeroed, so only the read of "set.ini" (from the first case) can bring
  // them back.
  DeviceRecord read = device;
  read.gain[0][1] = 0;
  read.router[1][0] = 0;
  ASSERT_TRUE(ReadParameterFile(&read, folder_ / "set.ini").status.ok);
  EXPECT_EQ(read.gain[0][1], -1234);
  EXPECT_EQ(read.router[1][0], 55);
}

TEST_F(FileCommands, AFileThatIsNotAParameterFileOrThatTheUserDoesNotWantChangesNothing) {
  DeviceRecord& device = AddDevice("Stage");
  Select(device.address);
  device.gain[0][0] = 321;
  device.equalizer_frequence[1][1][4] = 777;
  // The baseline: each case re-writes the device and compares it with this text, so any changed
  // field shows.
  ASSERT_TRUE(WriteParameterFile(&device, folder_ / "before.ini").ok);

  // A 4 x 4 file for a 2 x 2 device gives the question about shape.
  DeviceRecord four_by_four(1, std::nullopt, 4, 4, "x");
  ASSERT_TRUE(WriteParameterFile(&four_by_four, folder_ / "four.ini").ok);
  DeviceRecord two_by_two(1, std::nullopt, 2, 2, "x");
  ASSERT_TRUE(WriteParameterFile(&two_by_two, folder_ / "gaps.ini").ok);
  {
    // The same sections, but the output side lost its compressors.
    std::string text = velmora::testing::ReadWholeFile(folder_ / "gaps.ini");
    // Erases each "compressor_ratio=" line up to and including its newline, the length being the
    // newline's position minus the start plus one.
    for (std::size_t at; (at = text.find("compressor_ratio=")) != std::string::npos;)
      text.erase(at, text.find('\n', at) - at + 1);
    std::ofstream(folder_ / "gaps.ini", std::ios::binary) << text;
  }
  {
    // A file cut inside a value, and a value that is no number.
    std::string text = velmora::testing::ReadWholeFile(folder_ / "before.ini");
    // Swaps the 8 characters "gain=321" for "gain=abc", a value that is no number.
    text.replace(text.find("gain=321"), 8, "gain=abc");
    // Cuts right after the last '=', so the final key keeps its name and loses its value.
    text.resize(text.rfind('=') + 1);  // the last value is empty
    std::ofstream(folder_ / "words.ini", std::ios::binary) << text;
  }
  {
    // Its first input's section twice: the second would never be read.
    const std::string text = velmora::testing::ReadWholeFile(folder_ / "before.ini");
    // Appends a second "[input 0]" section in the same CRLF line endings as the written file.
    std::ofstream(folder_ / "twice.ini", std::ios::binary) << text << "[input 0]\r\ngain=5\r\n";
  }
  std::ofstream(folder_ / "huge.ini", std::ios::binary) << "[input 0]\r\n";
  // 2 << 20 is 2,097,152 bytes past the one-line header.
  std::filesystem::resize_file(folder_ / "huge.ini", std::size_t{2} << 20);  // sparse: 2 MiB of zeros
  // Three files that are no parameter file: plain text, an unrelated section, and binary bytes.
  std::ofstream(folder_ / "notes.ini") << "shopping list\nmilk\n";
  std::ofstream(folder_ / "other.ini") << "[Option]\nLanguage=1\n";
  std::ofstream(folder_ / "image.ini", std::ios::binary) << std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10);

  const struct {
    const char* file;
    const char* message_start;  // caption and the start of the text
    bool question;              // a question, answered Cancel
  } cases[] = {
      {"notes.ini", "Tips: Not a parameter file, nothing was loaded: ", false},
      {"other.ini", "Tips: Not a parameter file, nothing was loaded: ", false},
      {"image.ini", "Tips: Not a parameter file, nothing was loaded: ", false},
      {"missing.ini", "Tips: Not a parameter file, nothing was loaded: ", false},
      {"four.ini", "Question: The file holds 4 inputs x 4 outputs, the device has 2 x 2", true},
      {"gaps.ini", "Question: 2 of ", true},
      {"words.ini", "Question: 2 values of the file are not whole numbers and would be written as 0:\n"
                    "[input 0] gain, line 2: \"abc\"\n[router] ", true},
      {"twice.ini", "Question: 1 sections of the file are not read (beyond its channels, or given twice):\n"
                    "[input 0], line ", true},
      {"huge.ini", "Tips: Not a parameter file, nothing was loaded: ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Forget();
    dialogs_.AnswerNextFile((folder_ / c.file).string());
    // Only cases that ask a question get an answer queued; the refusals are tips that take none.
    if (c.question) dialogs_.AnswerNextMessage(IDCANCEL);
    ClickMenu(names::kMenuItemLoadFromPc);
    ASSERT_EQ(Messages().size(), 1u);
    // rfind with position 0 matches only at the start, so this checks a prefix.
    EXPECT_EQ(Messages()[0].rfind(c.message_start, 0), 0u) << Messages()[0];
    EXPECT_TRUE(window_->transfer_done());  // nothing goes to the device
    EXPECT_EQ(window_->context().Find(names::Member(names::kLabelTips, 0))->GetText(), "");
    // The device written again must match "before.ini" byte for byte, so no case changed any
    // value.
    ASSERT_TRUE(WriteParameterFile(&device, folder_ / "after.ini").ok);
    EXPECT_EQ(velmora::testing::ReadWholeFile(folder_ / "after.ini"), velmora::testing::ReadWholeFile(folder_ / "before.ini"));
  }
  EXPECT_EQ(device.gain[0][0], 321);
}

TEST_F(FileCommands, TheQuestionOfAFileOfAnotherShapeIsInOneLanguage) {
  Select(AddDevice("Stage").address);
  DeviceRecord four_by_four(1, std::nullopt, 4, 4, "x");
  ASSERT_TRUE(WriteParameterFile(&four_by_four, folder_ / "four.ini").ok);
  const struct {
    std::int32_t language;
    const char* question;
  } cases[] = {
      {kLanguageEnglish, "The file holds 4 inputs x 4 outputs, the device has 2 x 2. Load it all the same?"},
      {kLanguageChinese, "文件中有 4 个输入 x 4 个输出，设备为 2 x 2。仍然加载吗？"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Forget();
    // The language is switched per case before the click, so the question is built in that
    // language alone.
    window_->settings().language = c.language;
    dialogs_.AnswerNextFile((folder_ / "four.ini").string());
    dialogs_.AnswerNextMessage(IDCANCEL);
    ClickMenu(names::kMenuItemLoadFromPc);
    // The raw message entries hold the text without the caption that Messages() prefixes.
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, c.question);
  }
}

// Questions whose OK replaces what a device holds press Cancel on Return.
TEST_F(FileCommands, QuestionsThatWriteOverADeviceDefaultToCancel) {
  Select(AddDevice("Stage").address);
  DeviceRecord four_by_four(1, std::nullopt, 4, 4, "x");
  ASSERT_TRUE(WriteParameterFile(&four_by_four, folder_ / "four.ini").ok);
  const std::string image = (folder_ / "fw.bin").string();
  std::ofstream(image, std::ios::binary) << std::string(2048, 'x');
  const struct {
    const char* item;
    std::string file;
  } cases[] = {{names::kMenuItemReset, ""},
               {names::kMenuItemLoadFromPc, (folder_ / "four.ini").string()},
               {names::kMenuItemFirmwareUpdate, image}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Forget();
    // Reset asks for no file, so a file answer is queued only for the other two items.
    if (!c.file.empty()) dialogs_.AnswerNextFile(c.file);
    dialogs_.AnswerNextMessage(IDCANCEL);
    ClickMenu(c.item);
    ASSERT_FALSE(dialogs_.messages().empty());
    const auto& question = dialogs_.messages()[0];
    // The low four bits of the box type hold the button set; MB_DEFBUTTON2 makes the second
    // button, Cancel, answer Return.
    EXPECT_EQ(question.type & 0xF, MB_OKCANCEL) << question.text;
    EXPECT_TRUE(question.type & MB_DEFBUTTON2) << question.text;
  }
}

TEST_F(FileCommands, TheDumpIsRefusedWithoutABlockCountBeforeAnyFileIsChosen) {
  Select(AddDevice("Stage").address);
  // A zero and a negative count are both refused.
  for (const std::int32_t blocks : {0, -3}) {
    Forget();
    window_->settings().config_effects = blocks;
    dialogs_.AnswerNextFile((folder_ / "dump").string());
    ClickMenu(names::kMenuItemSaveAllToPc);
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, protocol::EffectsDumpRefusedText(kLanguageEnglish));
    // The queued file answer was never taken, which proves the refusal comes before the file
    // dialog.
    EXPECT_TRUE(dialogs_.files().empty());
    EXPECT_TRUE(window_->transfer_done());
  }
  // No dump file appears under the queued name.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "dump.bin"));
}

TEST_F(FileCommands, WithoutExactlyOneDeviceAfterTheRescanNoFirmwareIsSent) {
  Select(AddDevice("Stage").address);
  const std::string image = (folder_ / "fw.bin").string();
  std::ofstream(image, std::ios::binary) << std::string(2048, 'x');
  // No message answer is queued for the confirmation.
  dialogs_.AnswerNextFile(image);
  ClickMenu(names::kMenuItemFirmwareUpdate);
  // Asked first (answered OK); no port: the rescan finds nobody.
  const std::vector<std::string> said = Messages();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said[0].rfind("Comfirm: Update the firmware of device 1  Stage with fw.bin?", 0), 0u) << said[0];
  // After the question come exactly two messages, the warning of the failed rescan and then the
  // refusal, in that order.
  EXPECT_EQ(std::vector<std::string>(said.begin() + 1, said.end()),
            (std::vector<std::string>{"Warning: None uart device",
                                                  "Tips: Only one device can be online when upgrade"}));
  // No upload started, and the rescan left the device list empty.
  EXPECT_FALSE(window_->link_engine().IsUploading());
  EXPECT_TRUE(window_->devices().empty());
}

// The update dialog, tick by tick over a stand-in for the upload thread.
struct FakeUpload {
  // The dialog treats the upload as running until a test sets this to false.
  bool running = true;
  std::uint32_t blocks = 0, size = 2048;
  int result = 0;
  // Each lambda reads the fields through this, so the FakeUpload must outlive the dialog. A change
  // made between Ticks is seen on the next Tick.
  UploadWatch Watch(UploadKind kind) {
    return {kind, [this] { return running; }, [this] { return blocks; }, [this] { return size; },
            [this] { return result; }, {}};
  }
};

TEST_F(FileCommands, TheUpdateDialogShowsTheShareSentThenTheResultAndCloses) {
  // Joins the bar's text and value, for example "50% 50".
  auto progress = [](FirmwareUpdateDialog& d) {
    auto* bar = dynamic_cast<CProgressUI*>(d.GetPaintManager().FindControl("update_progress"));
    return bar->GetText() + " " + std::to_string(bar->GetValue());
  };
  {
    FakeUpload upload;
    // Created hidden (~WS_VISIBLE) as a child of the main window, so the test drives it by Tick
    // alone.
    FirmwareUpdateDialog dialog(upload.Watch(UploadKind::kFirmware), kLanguageEnglish);
    ASSERT_TRUE(dialog.Create(window_->GetHWND(), "Firmware Update", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE,
                              WS_EX_WINDOWEDGE))
        << dialog.GetLayoutError();
    ASSERT_TRUE(ui::testing::RunUntil([&] { return dialog.IsInitialized(); }));
    EXPECT_EQ(dialog.GetPaintManager().FindControl("label_caption")->GetText(), "Firmware Update");
    dialog.Tick();
    EXPECT_EQ(progress(dialog), "0% 0");
    // One block of the 2048 bytes shows 50%, so a block here counts 1024 bytes.
    upload.blocks = 1;
    dialog.Tick();
    EXPECT_EQ(progress(dialog), "50% 50");
    upload.blocks = 2;
    dialog.Tick();
    EXPECT_EQ(progress(dialog), "100% 100");
    // Two blocks, 2048 bytes, over 2000 would pass 100%, and the bar is shown capped at 100.
    upload.size = 2000;  // the last block padded: still 100
    dialog.Tick();
    EXPECT_EQ(progress(dialog), "100% 100");
    EXPECT_TRUE(Messages().empty());
    // The end of the run is read with result 0, which gives the success message.
    upload.running = false;
    dialog.Tick();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Finish: Update Success"});
  }
  const struct {
    UploadKind kind;
    int result;
    const char* text;
  } results[] = {{UploadKind::kFirmware, -2, "Finish: Time out"},
                 {UploadKind::kFirmware, -3, "Finish: Update Fail"},
                 {UploadKind::kParameters, 0, "Finish: Import Parameter Success"},
                 {UploadKind::kParameters, -2, "Finish: Time out"},
                 {UploadKind::kParameters, -6, "Finish: Import Parameter Fail"}};
  for (const auto& r : results) {
    SCOPED_TRACE(r.text);
    Forget();
    FakeUpload upload;
    // Ended from the start, so the first Tick reports the result straight away.
    upload.running = false;
    upload.result = r.result;
    FirmwareUpdateDialog dialog(upload.Watch(r.kind), kLanguageEnglish);
    ASSERT_TRUE(dialog.Create(window_->GetHWND(), "x", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE));
    ASSERT_TRUE(ui::testing::RunUntil([&] { return dialog.IsInitialized(); }));
    // The caption follows the upload kind, not the "x" title given to Create.
    EXPECT_EQ(dialog.GetPaintManager().FindControl("label_caption")->GetText(),
              r.kind == UploadKind::kParameters ? "Import Parameter" : "Firmware Update");
    dialog.Tick();
    EXPECT_EQ(Messages(), std::vector<std::string>{r.text});
  }
}

}  // namespace
}  // namespace velmora::console
