// Compare: the session the dialog works on (its sides, the comparison, one
// side's value taken into the other through the edit rules) and the dialog
// itself (rows, count, page filter, take buttons, a file as a side), in both
// languages. Screenshots with VELMORA_DIALOG_SHOTS=folder.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/dialogs/compare_session.h"
#include "console/dialogs/compare_dialog.h"
#include "fake_page_context.h"
#include "model/device_list.h"
#include "model/parameter_file.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "project_skin.h"
#include "protocol/held_record.h"
#include "protocol/proven_write_all_job.h"
#include "scratch_dir.h"
#include "ui_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using Kind = CompareSide::Kind;
using ui::testing::RecordingWindow;
using ui::testing::RunUntil;

// Records the writes an edit arms and the reads it asks for.
class RecordingContext : public testing::FakePageContext {
 public:
  using FakePageContext::FakePageContext;
  // Keeps each armed write's id in arrival order and drops the int argument, so a test can compare
  // the exact list of writes one edit arms.
  void ArmWrite(const protocol::TimerRequestId& id, int) override { armed.push_back(id); }
  // Records the address asked for and answers false; the tests check only which addresses a read
  // was asked for, never what the read brings back.
  bool ReadDevice(std::uint32_t address) override {
    reads.push_back(address);
    return false;
  }
  std::vector<protocol::TimerRequestId> armed;
  std::vector<std::uint32_t> reads;
};

// Fixture shared by the session and dialog tests: two discovered 4 x 4 devices, Stage at address 1
// and Fill at address 2, both in sync, plus one offline 4 x 4 record under id 7, all compared
// through session_.
class CompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora::testing::UseProjectSkin();
    ASSERT_TRUE(ui::testing::Open(parent_));
    ASSERT_TRUE(scratch_.ok());
    settings_.language = kLanguageEnglish;
    BandCounts bands;
    // The two chip ids differ only in their last byte (1 and 2), which is enough to keep them
    // apart as two devices.
    for (std::uint8_t n = 1; n <= 2; ++n) {
      ChipId chip{};
      chip[7] = n;
      DeviceRecord& d = AppendDiscoveredDevice(devices_, chip, 4, 4, n == 1 ? "Stage" : "Fill", bands);
      // In sync, so an edit taken into either device arms a write at once; tests that need another
      // state set it themselves.
      d.sync = SyncState::kInSync;
    }
    // The trailing 7 is the id that OfflineSide() names, and the path's file name is what its
    // caption shows ("[offline] plan.ini").
    OfflineDevice plan{DeviceRecord(0, std::nullopt, 4, 4, ""), "/jobs/plan.ini", false, 7};
    plan.record.sync = SyncState::kOffline;
    ctx_.OfflineDevices().push_back(plan);
    ctx_.current = &devices_[0];
  }
  DeviceRecord& Offline() { return ctx_.OfflineDevices().front().record; }
  CompareSide Device(std::uint32_t address) { return CompareSide::Device(address); }
  CompareSide OfflineSide() { return CompareSide::Offline(7); }
  // Writes the record into the scratch folder and returns the path; EXPECT rather than ASSERT, so
  // a failed write still returns and the test fails later at LoadFile.
  std::string Save(const std::string& name, const DeviceRecord& record) {
    const std::string path = (scratch_ / name).string();
    EXPECT_TRUE(WriteParameterFile(&record, path).ok);
    return path;
  }

  velmora::testing::AnsweredDialogs dialogs_;
  RecordingWindow parent_{"view/WaitDialog.xml"};
  velmora::testing::ScratchDir scratch_{"compare"};
  DeviceList devices_;
  ProgramSettings settings_;
  // Members are built in declaration order: ctx_ takes devices_, settings_ and parent_, and
  // session_ takes ctx_, so moving any of these lines above what it uses would hand it an unbuilt
  // object.
  RecordingContext ctx_{devices_, settings_, parent_};
  CompareSession session_{ctx_};
};

TEST_F(CompareTest, TheSidesAreTheDevicesThenTheOfflineDevicesNamedAsTheTreeNamesThem) {
  const std::vector<CompareSide> sides = session_.Candidates();
  ASSERT_EQ(sides.size(), 3u);
  std::vector<std::string> captions;
  for (const CompareSide& side : sides) captions.push_back(session_.Caption(side));
  EXPECT_EQ(captions, (std::vector<std::string>{"1  Stage", "2  Fill", "[offline] plan.ini"}));
  EXPECT_EQ(session_.RecordOf(sides[2]), &Offline());
  EXPECT_TRUE(sides[0].Editable());
  EXPECT_TRUE(sides[2].Editable());
  // The side holds only the offline id, so once the list is emptied RecordOf finds nothing and
  // Compare reports that no comparison was made.
  ctx_.OfflineDevices().clear();  // closed meanwhile
  EXPECT_EQ(session_.RecordOf(sides[2]), nullptr);
  EXPECT_FALSE(session_.Compare(sides[0], sides[2]).compared);
}

TEST_F(CompareTest, ADeviceAgainstTheFileOfItsRecordHasNoDifferenceAndAgainstAnEditedOneExactlyTheEdits) {
  DeviceRecord& stage = devices_[0];
  stage.gain[kSideOutput][1] = -900;
  // Set before saving, so file and device both carry it and it must not show as a difference.
  stage.router_enable[2][3] = true;
  std::string error;
  const auto same = session_.LoadFile(Save("same.ini", stage), error);
  ASSERT_TRUE(same) << error;
  EXPECT_FALSE(same->Editable());
  EXPECT_EQ(session_.Caption(*same), "same.ini");
  CompareResult result = session_.Compare(Device(1), *same);
  EXPECT_TRUE(result.compared);
  EXPECT_TRUE(result.same_channels);
  EXPECT_TRUE(result.differences.empty());

  DeviceRecord edited = stage;
  // Q is stored in hundredths: side index 2 and band index 6 print as "IN C" and "band 7", and 300
  // prints as 3.0 against the default 1.0.
  edited.SetEqualizerQ(kSideInput, 2, 6, 300);
  edited.router[2][3] = 99;
  const auto other = session_.LoadFile(Save("edited.ini", edited), error);
  ASSERT_TRUE(other) << error;
  result = session_.Compare(Device(1), *other);
  std::vector<std::string> lines;
  for (const ParameterDifference& d : result.differences)
    lines.push_back(DifferenceText(d, kLanguageEnglish, "A", "B"));
  EXPECT_EQ(lines, (std::vector<std::string>{"IN C EQ band 7 Q: A 1.0, B 3.0", "IN C - OUT 4 matrix level: A 0, B 99"}));
}

TEST_F(CompareTest, AFileThatCannotBeReadIsSaidSoInTheConsolesLanguage) {
  std::string error;
  EXPECT_FALSE(session_.LoadFile((scratch_ / "missing.ini").string(), error));
  EXPECT_EQ(error.rfind("Cannot read missing.ini: ", 0), 0u) << error;
  // Switched after the session was built; the second message comes out in Chinese, so the language
  // is read when LoadFile runs.
  settings_.language = kLanguageChinese;
  scratch_.WriteFile("garbage.ini", "no sections here\n");
  EXPECT_FALSE(session_.LoadFile((scratch_ / "garbage.ini").string(), error));
  EXPECT_EQ(error.rfind("无法读取 garbage.ini：", 0), 0u) << error;
}

TEST_F(CompareTest, ADeviceNotInSyncIsSaidSoAndOffersARead) {
  struct {
    SyncState sync;
    const char* notice;  // the start of it; empty: none
    bool wants_read;
  } cases[] = {
      {SyncState::kInSync, "", false},
      {SyncState::kNotRead, "Device 2 has not been read", true},
      {SyncState::kUnknown, "Device 2 was off the line", true},
      {SyncState::kChangesNotSent, "Device 2 has changes the console has not sent", false},
      {SyncState::kAddressConflict, "Device 2 shares its address", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sync));
    devices_[1].sync = c.sync;
    EXPECT_EQ(session_.Notice(Device(2)).rfind(c.notice, 0), 0u) << session_.Notice(Device(2));
    // An empty notice passes the rfind check above for any text, so the empty case needs this
    // exact comparison.
    if (!*c.notice) {
      EXPECT_EQ(session_.Notice(Device(2)), "");
    }
    EXPECT_EQ(session_.WantsRead(Device(2)), c.wants_read);
    ctx_.reads.clear();
    // Read asks the context for address 2 only in the cases where WantsRead is true; the other
    // states ask for nothing.
    session_.Read(Device(2));
    EXPECT_EQ(ctx_.reads, c.wants_read ? std::vector<std::uint32_t>{2} : std::vector<std::uint32_t>{});
  }
  EXPECT_EQ(session_.Notice(OfflineSide()), "");
}

// One side's value into the other goes through the edit rules: the write
// that carries it when the device is in sync, nothing but a question when it
// was never read, a change kept when it is off the line.
struct TakeCase {
  const char* name;
  // Gets Fill's record and the context's state for address 2, so a case can change either the sync
  // state or the line state.
  std::function<void(DeviceRecord& fill, DeviceState& state)> set_up;
  bool taken;
  bool write_armed;
  SyncState sync_after;
  const char* message;  // the start of the box shown, or ""
};

class CompareTake : public CompareTest, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(CompareTake, TheSecondDeviceTakesTheFirstsValueAsAnEdit) {
  const TakeCase& c = GetParam();
  // Fill keeps its own value here, so this one gate is the only difference.
  devices_[0].limit_start_gate[2] = -8;
  c.set_up(devices_[1], ctx_.StateOf(2));
  const CompareResult result = session_.Compare(Device(1), Device(2));
  ASSERT_EQ(result.differences.size(), 1u);
  const ParameterDifference d = result.differences[0];

  // The flag is false here and for the other second-side targets below, and true only where the
  // taking side was the first side of the comparison.
  EXPECT_EQ(session_.Take(Device(2), false, d), c.taken);
  // When refused, Fill keeps its own value, which is the difference's second field.
  EXPECT_EQ(devices_[1].limit_start_gate[2], c.taken ? -8 : d.second);
  EXPECT_EQ(ctx_.armed, c.write_armed ? std::vector<protocol::TimerRequestId>{protocol::WriteCarrying(d, 2)}
                                      : std::vector<protocol::TimerRequestId>{});
  EXPECT_EQ(devices_[1].sync, c.sync_after);
  if (*c.message) {
    ASSERT_EQ(ctx_.messages.size(), 1u);
    EXPECT_EQ(ctx_.messages[0].rfind(c.message, 0), 0u) << ctx_.messages[0];
  } else {
    EXPECT_TRUE(ctx_.messages.empty()) << ctx_.messages[0];
  }
  // The value was taken exactly when the two records no longer differ.
  EXPECT_TRUE(session_.Compare(Device(1), Device(2)).differences.empty() == c.taken);
}

const TakeCase kTakeCases[] = {
    {"InSync", [](DeviceRecord&, DeviceState&) {}, true, true, SyncState::kInSync, ""},
    {"NeverRead", [](DeviceRecord& d, DeviceState&) { d.sync = SyncState::kNotRead; }, false, false,
     SyncState::kNotRead, "The settings of device 2 have not been read"},
    {"OffTheLine", [](DeviceRecord&, DeviceState& s) { s.line.off_line = true; }, true, false,
     SyncState::kChangesNotSent, ""},
    {"AddressConflict", [](DeviceRecord& d, DeviceState&) { d.sync = SyncState::kAddressConflict; }, false, false,
     SyncState::kAddressConflict, "Device 2: address conflict."},
};

// Each instance is named after its case, e.g.
// Cases/CompareTake.TheSecondDeviceTakesTheFirstsValueAsAnEdit/OffTheLine.
INSTANTIATE_TEST_SUITE_P(Cases, CompareTake, ::testing::ValuesIn(kTakeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompareTest, AnOfflineDeviceTakesAValueAndIsMarkedUnsavedAFileNever) {
  // Kept as a copy so the same 441 can be saved to a file later, after the device itself is reset.
  DeviceRecord stage = devices_[0];
  stage.delay[kSideInput][0] = 441;
  devices_[0] = stage;
  const CompareResult result = session_.Compare(Device(1), OfflineSide());
  ASSERT_EQ(result.differences.size(), 1u);
  EXPECT_TRUE(session_.Take(OfflineSide(), false, result.differences[0]));
  EXPECT_EQ(Offline().delay[kSideInput][0], 441);
  EXPECT_TRUE(ctx_.OfflineDevices().front().unsaved);
  // The offline record was built with address 0, so any write armed here must not carry a device's
  // address.
  for (const protocol::TimerRequestId& id : ctx_.armed) EXPECT_EQ(id.address, 0) << "nothing for a device on the line";

  std::string error;
  // Zeroed so that the file (441) and the device (0) differ by just this delay.
  devices_[0].delay[kSideInput][0] = 0;
  const auto file = session_.LoadFile(Save("stage.ini", stage), error);
  ASSERT_TRUE(file) << error;
  const CompareResult against_file = session_.Compare(*file, Device(1));
  ASSERT_EQ(against_file.differences.size(), 1u);
  // A file side refuses the value and its loaded record keeps 441.
  EXPECT_FALSE(session_.Take(*file, true, against_file.differences[0]));
  EXPECT_EQ(file->file_record->delay[kSideInput][0], 441);
  // The other way round the device takes the file's value.
  EXPECT_TRUE(session_.Take(Device(1), false, against_file.differences[0]));
  EXPECT_EQ(devices_[0].delay[kSideInput][0], 441);
}

// --- The dialog ------------------------------------------------------------------------------

void MaybeShoot(WindowImplBase& dialog, const std::string& name) {
  // Does nothing unless the variable names a folder; the window's pixels are then saved there
  // under the given name.
  if (const char* folder = std::getenv("VELMORA_DIALOG_SHOTS"))
    dialog.GetHWND()->grab().save(QString::fromStdString(std::string(folder) + "/" + name));
}

class CompareDialogTest : public CompareTest {
 protected:
  void OpenDialog() {
    dialog_ = std::make_unique<CompareDialog>(ctx_, session_);
    // WS_VISIBLE is removed so the dialog is centred before it is first shown.
    ASSERT_TRUE(dialog_->Create(parent_.GetHWND(), "Compare", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE))
        << dialog_->GetLayoutError();
    dialog_->CenterWindow();
    dialog_->ShowWindow(true, true);
    // Fails the test, instead of hanging, if the dialog never reports itself initialized.
    ASSERT_TRUE(RunUntil([&] { return dialog_->IsInitialized(); }));
  }
  CControlUI* Find(const std::string& name) { return dialog_->GetPaintManager().FindControl(name); }
  CComboUI* Combo(const std::string& name) { return dynamic_cast<CComboUI*>(Find(name)); }
  void Click(const std::string& name) {
    ASSERT_NE(Find(name), nullptr) << name;
    dialog_->GetPaintManager().SendNotify(Find(name), "click");
    QApplication::processEvents();  // the list is built again once the click is over
  }
  // A few differences on several pages between the two devices.
  void Differ() {
    DeviceRecord& fill = devices_[1];
    fill.gain[kSideInput][0] = -1200;
    fill.mute[kSideOutput][3] = true;
    // Equalizer gain is in hundredths of a dB: output 1, band 4 and -450 show as "OUT 2 EQ band 5
    // gain ... -4.5 dB".
    fill.SetEqualizerGain(kSideOutput, 1, 4, -450);
    fill.SetFilterFrequence(kSideOutput, 2, kHighPass, 120);
    fill.limit_start_gate[0] = -10;
    fill.compressor_ratio[3] = 40;
    fill.router_enable[1][2] = true;
  }

  std::unique_ptr<CompareDialog> dialog_;
};

TEST_F(CompareDialogTest, ListsTheDifferencesByPageCountsThemAndFiltersByPage) {
  Differ();
  OpenDialog();
  EXPECT_EQ(Find("title_label")->GetText(), "Compare");
  EXPECT_EQ(Combo("combo_first")->GetCurSel(), 0);
  EXPECT_EQ(Combo("combo_second")->GetCurSel(), 1);
  EXPECT_EQ(Combo("combo_second")->GetListCount(), 4);  // two devices, the offline one, a file
  EXPECT_EQ(Find("label_count")->GetText(), "7 differences");
  EXPECT_EQ(dialog_->shown_rows(), (std::vector<std::string>{
                                        "IN A gain: 1  Stage 0.0 dB, 2  Fill -12.0 dB",
                                        "OUT 4 mute: 1  Stage off, 2  Fill on",
                                        "OUT 2 EQ band 5 gain: 1  Stage 0.0 dB, 2  Fill -4.5 dB",
                                        "OUT 3 high-pass frequency: 1  Stage 20 Hz, 2  Fill 120 Hz",
                                        "OUT 4 compressor ratio: 1  Stage 1, 2  Fill 40",
                                        "OUT 1 limiter threshold: 1  Stage 200 dB, 2  Fill -10 dB",
                                        "IN B - OUT 3 matrix route: 1  Stage off, 2  Fill on",
                                    }));
  EXPECT_FALSE(Find("button_compare_read")->IsVisible());
  QApplication::processEvents();
  MaybeShoot(*dialog_, "compare_dialog_en.png");

  // Item 0 of the page combo is all pages, so a page's item is its enum value plus one.
  Combo("combo_page")->SelectItem(1 + static_cast<int>(ComparedPage::kEqualizer), true);
  EXPECT_EQ(Find("label_count")->GetText(), "1 of 7 differences shown");
  EXPECT_EQ(dialog_->shown_rows(),
            (std::vector<std::string>{"OUT 2 EQ band 5 gain: 1  Stage 0.0 dB, 2  Fill -4.5 dB"}));
  Combo("combo_page")->SelectItem(0, true);
  EXPECT_EQ(dialog_->shown_rows().size(), 7u);
}

TEST_F(CompareDialogTest, ATakeButtonWritesOneSidesValueIntoTheOtherAndTheListFollows) {
  Differ();
  OpenDialog();
  // Row 0 is the input gain; taking the first side's value puts Stage's 0 into Fill and arms one
  // write to address 2.
  Click("button_take_first_0");  // Stage's gain into Fill
  EXPECT_EQ(devices_[1].gain[kSideInput][0], 0);
  // The armed id is built from the difference itself, which still carries Fill's old -1200 as its
  // second value.
  EXPECT_EQ(ctx_.armed, (std::vector<protocol::TimerRequestId>{protocol::WriteCarrying(
                            {VerifiedParameter::kGain, kSideInput, 0, 0, 0, -1200}, 2)}));
  EXPECT_EQ(Find("label_count")->GetText(), "6 differences");
  Click("button_take_second_0");  // Fill's mute into Stage
  EXPECT_TRUE(devices_[0].mute[kSideOutput][3]);
  EXPECT_EQ(Find("label_count")->GetText(), "5 differences");
}

TEST_F(CompareDialogTest, AFileAsASideIsAskedForAndOnlyTheDeviceSideTakesValues) {
  DeviceRecord planned = devices_[0];
  planned.delay_enable[kSideOutput][1] = true;
  const std::string path = Save("planned.ini", planned);
  OpenDialog();
  // The answer is queued before the selection, because choosing item 3 opens the file question at
  // once.
  dialogs_.service().AnswerNextFile(path);
  Combo("combo_second")->SelectItem(3, true);
  EXPECT_EQ(Combo("combo_second")->GetItemText(3), "planned.ini");
  EXPECT_EQ(dialog_->shown_rows(),
            (std::vector<std::string>{"OUT 2 delay switch: 1  Stage off, planned.ini on"}));
  // Item 3 makes the file the second side; only the first side, the device, can take a value.
  EXPECT_FALSE(Find("button_take_first_0")->IsEnabled()) << "a file is never changed";
  EXPECT_TRUE(Find("button_take_second_0")->IsEnabled());
  Click("button_take_second_0");
  EXPECT_TRUE(devices_[0].delay_enable[kSideOutput][1]);
  EXPECT_EQ(Find("label_count")->GetText(), "No difference");

  // A file that cannot be read is said so; the side stays the file it was.
  dialogs_.service().AnswerNextFile((scratch_ / "missing.ini").string());
  // Choosing another side and then item 3 again is what opens the file question a second time.
  Combo("combo_second")->SelectItem(0, true);
  Combo("combo_second")->SelectItem(3, true);
  ASSERT_FALSE(ctx_.messages.empty());
  EXPECT_EQ(ctx_.messages.back().rfind("Cannot read missing.ini", 0), 0u) << ctx_.messages.back();
}

// With no current device and Fill never read, the notice and the read button appear in Chinese.
TEST_F(CompareDialogTest, ADeviceNeverReadIsSaidSoInChineseWithReadFirst) {
  settings_.language = kLanguageChinese;
  Differ();
  devices_[1].sync = SyncState::kNotRead;
  ctx_.current = nullptr;
  OpenDialog();
  EXPECT_EQ(Find("title_label")->GetText(), "比较");
  EXPECT_EQ(Find("label_count")->GetText(), "7 处不同");
  EXPECT_EQ(Find("label_notice")->GetText().rfind("设备 2 尚未读取", 0), 0u) << Find("label_notice")->GetText();
  EXPECT_TRUE(Find("button_compare_read")->IsVisible());
  EXPECT_EQ(dialog_->shown_rows()[0], "IN A 增益：1  Stage 0.0 dB，2  Fill -12.0 dB");
  QApplication::processEvents();
  MaybeShoot(*dialog_, "compare_dialog_zh.png");
  // The read button asks the context for Fill's address only.
  Click("button_compare_read");
  EXPECT_EQ(ctx_.reads, std::vector<std::uint32_t>{2});
}

}  // namespace
}  // namespace velmora::console
