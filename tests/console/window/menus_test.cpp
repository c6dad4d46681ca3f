// The File and Option menus and the language: one menu window per button, the
// device commands' preconditions, and the switch between Chinese (the layout's
// own texts, the first start's language) and English, stored in Setting.ini.
#include "console/window/menu_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QWidget>

#include <filesystem>
#include <set>

#include "console/window/main_window.h"
#include "console/dialogs/setting_dialog.h"
#include "model/texts.h"
#include "protocol/frame_decoder.h"
#include "platform/profile/profile_file.h"
#include "platform/ui/menu.h"
#include "window_fixture.h"
#include "console/dialogs/copy_dialog.h"
#include "console/services/language_texts.h"
#include "console/dialogs/scene_dialog.h"
#include "console/dialogs/compare_dialog.h"
#include "console/dialogs/compare_session.h"
#include "console/dialogs/debug_dialog.h"
#include "platform/ui/list_controls.h"
#include "ui_fixture.h"
#include "controls/liner_control.h"

namespace velmora::console {
namespace {

namespace fs = std::filesystem;
using namespace ui;
using ui::testing::Open;
using ui::testing::RunUntil;

// The fixture's settings folder holds Setting.ini, so StoredLanguage reads what the window wrote.
class Menus : public velmora::testing::WindowFixture {
 protected:
  std::string StoredLanguage() const {
    // Returns "none" when the key is missing, read into a buffer of size 8.
    return profile::GetPrivateProfileString(kSettingsSection, kLanguageKey, "none", 8, SettingsFilePath(dir_));
  }

  // A notification as the window gets it; menu items come from a menu's element.
  void Send(const std::string& type, const std::string& name) {
    // Menu items are not in the window's paint manager, so itemclick carries a stack element with
    // the item's name, alive only during Notify.
    CMenuElementUI element;
    element.SetName(name);
    TNotifyUI msg;
    msg.sType = type;
    // Any other type is sent from the window's own control, which must exist.
    msg.pSender = type == "itemclick" ? &element : Find(name);
    ASSERT_NE(msg.pSender, nullptr) << name;
    window_->Notify(msg);
  }

  // Every text and tooltip of every control of a window (shown or not: hidden
  // pages are shown later), with the control's name.
  std::vector<std::pair<std::string, std::string>> AllTexts(CPaintManagerUI& pm) {
    std::vector<std::pair<std::string, std::string>> texts;
    // ForEach visits every control, hidden ones included.
    pm.GetRoot()->ForEach([&](CControlUI* c) {
      if (!c->GetText().empty()) texts.emplace_back(c->GetName(), c->GetText());
      if (!c->GetToolTip().empty()) texts.emplace_back(c->GetName() + " tooltip", c->GetToolTip());
    });
    // The curves' axis labels are neither text nor tooltip, so they are read separately; names
    // that are not found are skipped.
    for (const char* name : CurveControls()) {
      auto* curve = dynamic_cast<controls::CLinerUI*>(pm.FindControl(name));
      if (!curve) continue;
      texts.emplace_back(std::string(name) + " x", curve->GetXText());
      texts.emplace_back(std::string(name) + " y", curve->GetYText());
    }
    return texts;
  }
  // English shows no Chinese character; Chinese shows no English word beyond
  // the names that are the same in both (units, channels, the product).
  void ExpectAllTextsIn(std::int32_t language) { ExpectAllTextsIn(language, window_->GetPaintManager()); }
  void ExpectAllTextsIn(std::int32_t language, CPaintManagerUI& pm) {
    for (const auto& [name, text] : AllTexts(pm)) ExpectIn(language, name, text);
  }
  static void ExpectIn(std::int32_t language, const std::string& what, const std::string& text) {
    // The range 4E00 to 9FFF holds the CJK unified ideographs.
    static const QRegularExpression chinese("[\\x{4e00}-\\x{9fff}]");
    // Only runs of two or more Latin letters count as words, so single letters pass.
    static const QRegularExpression word("[A-Za-z]{2,}");
    static const std::set<QString> neutral = {"Velmora", "IN", "OUT", "EQ", "Hz", "dB", "dBv", "ms", "cm",
                                              "ft", "BW", "BL", "LR", "oct", "tcp", "rfc", "ID",
                                              // file types, named by their extension
                                              "ini", "bin", "Bin", "txt"};
    // The protocol's command names (the monitor's filter) are the same in both.
    for (const std::string& command : protocol::CommandNames())
      if (text == command) return;
    const QString q = QString::fromStdString(text);
    // Language 1 is checked as English. Any other value, 0 or 5, is checked as Chinese: every word
    // must be neutral, so "12 dB" passes and "Freq(Hz)" fails on "Freq".
    if (language == 1) {
      EXPECT_FALSE(q.contains(chinese)) << what << " still shows \"" << text << "\"";
      return;
    }
    for (auto it = word.globalMatch(q); it.hasNext();) {
      const QString found = it.next().captured();
      EXPECT_TRUE(neutral.count(found)) << what << " still shows \"" << text << "\"";
    }
  }

  // A reference into the base fixture's folder, which is built before this member.
  const fs::path& dir_ = settings_folder_.path();
};

TEST_F(Menus, AFirstStartIsChineseAndTheSwitchStoresOneThenZero) {
  OpenWindow();
  // With no stored language, the window starts at 0.
  EXPECT_EQ(window_->settings().language, 0);
  ExpectAllTextsIn(0);
  EXPECT_EQ(Find("button_file")->GetText(), "文件");

  // The item toggles the language, and the new value is written to Setting.ini at once.
  Send("itemclick", "menu_item_option_language");
  EXPECT_EQ(StoredLanguage(), "1");
  EXPECT_EQ(window_->settings().language, 1);
  ExpectAllTextsIn(1);
  EXPECT_EQ(Find("button_file")->GetText(), "File");
  EXPECT_EQ(Find("button_pink_noise_play")->GetText(), "Play");  // a text and a tooltip on one control
  EXPECT_EQ(Find("button_pink_noise_play")->GetToolTip(), "Play pink noise into the selected input");
  // Two frequency labels say it in full; the others are short.
  EXPECT_EQ(Find("label_input_low_pass_freq")->GetText(), "Frequence(Hz)");
  EXPECT_EQ(Find("label_output_eq_frequence")->GetText(), "Frequence(Hz)");
  for (const char* name : {"label_input_high_pass_freq", "label_input_eq_frequence", "label_output_high_pass_freq",
                           "label_output_low_pass_freq"})
    EXPECT_EQ(Find(name)->GetText(), "Freq(Hz)") << name;
  for (const char* name : {"liner_noise_gate", "liner_comp", "liner_limit"}) {
    auto* curve = dynamic_cast<controls::CLinerUI*>(Find(name));
    ASSERT_NE(curve, nullptr) << name;
    // The trailing blank in the y label survives the switch.
    EXPECT_EQ(curve->GetYText(), "OUTPUT ");  // the blank stays
    EXPECT_EQ(curve->GetXText(), "INPUT");
  }
  // Titles the pages compose follow at once, and so does the placeholder's name.
  EXPECT_EQ(Find("label_window_energy_title")->GetText(), "Energy");
  EXPECT_EQ(Find("label_home_device")->GetText(), "offline");

  Send("itemclick", "menu_item_option_language");
  // A second toggle returns to 0 and stores it.
  EXPECT_EQ(StoredLanguage(), "0");
  ExpectAllTextsIn(0);
  EXPECT_EQ(Find("label_window_energy_title")->GetText(), "能量");
  EXPECT_EQ(Find("label_home_device")->GetText(), "离线");
  EXPECT_EQ(Find("label_energy_device")->GetText(), "离线");
}

TEST_F(Menus, DeviceNodesSpeakTheLanguageWhetherMadeBeforeOrAfterTheSwitch) {
  OpenWindow();
  auto add = [&](std::uint32_t address) {
    // The name "101" is in neither language. The node index is address - 1, so address 1 gives the
    // controls ending "_0".
    window_->devices().emplace_back(address, std::nullopt, 4, 4, "101");  // a name in neither language
    window_->tree().AddDeviceNode("101", static_cast<int>(address) - 1);
  };
  add(1);
  EXPECT_EQ(Find("label_circle_0")->GetText(), "点击同步参数");
  EXPECT_EQ(Find("button_delete_0")->GetToolTip(), "从列表中删除");
  Send("itemclick", "menu_item_option_language");
  // The second node, made after the switch, is index 1 and must be in English from the start, like
  // the first one.
  add(2);
  for (const char* name : {"label_circle_0", "label_circle_1"}) EXPECT_EQ(Find(name)->GetText(), "click to syn");
  for (const char* name : {"button_delete_0", "button_delete_1"})
    EXPECT_EQ(Find(name)->GetToolTip(), "Remove from the list");
}

TEST_F(Menus, TheSettingsCopyAndPresetsDialogsSpeakTheLanguage) {
  OpenWindow();
  DeviceList devices;
  devices.emplace_back(1, std::nullopt, 4, 4, "101");
  DeviceRecord& device = devices.front();
  // Preset slots 0 to 16 get the names "0" to "16", which are not words in either language.
  for (int s = 0; s < 17; ++s) device.SetPresetName(s, std::to_string(s));
  // Each dialog is created hidden, shown, awaited until initialised, and then its own paint
  // manager is checked.
  auto check = [&](WindowImplBase& dialog, std::int32_t language, const char* which) {
    SCOPED_TRACE(std::string(which) + " in language " + std::to_string(language));
    // ASSERT inside the lambda ends only this check, not the loop.
    ASSERT_TRUE(dialog.Create(window_->GetHWND(), which, UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE))
        << dialog.GetLayoutError();
    dialog.ShowWindow(true, true);
    ASSERT_TRUE(RunUntil([&] { return dialog.IsInitialized(); }));
    ExpectAllTextsIn(language, dialog.GetPaintManager());
  };
  for (std::int32_t language : {0, 1}) {
    SettingDialog settings(language, 5000, "", {});
    check(settings, language, "settings");
    CopyDialog copy(devices, language, "GBK");
    check(copy, language, "copy");
    SceneDialog presets(device, language, "GBK", [] { return true; });
    check(presets, language, "presets");
  }
}

TEST_F(Menus, TheMonitorAndCompareDialogsSpeakTheLanguageCaptionsIncluded) {
  OpenWindow();
  window_->devices().emplace_back(1, std::nullopt, 4, 4, "101");
  window_->tree().AddDeviceNode("101", 0);
  for (std::int32_t language : {0, 1}) {
    SCOPED_TRACE("language " + std::to_string(language));
    // The window starts at 0, so the first pass toggles nothing and the second switches to
    // English.
    if (window_->settings().language != language) Send("itemclick", "menu_item_option_language");
    // The monitor, shown by its button (made at the first click, then only shown or hidden).
    Send("click", "button_debug");
    DebugDialog* monitor = window_->debug_dialog();
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(RunUntil([&] { return monitor->IsInitialized(); }));
    ExpectIn(language, "the monitor's caption", monitor->GetTitle());
    ExpectAllTextsIn(language, monitor->GetPaintManager());
    Send("click", "button_debug");

    // A new session and dialog are made on each pass and destroyed at its end.
    CompareSession session(window_->context());
    CompareDialog compare(window_->context(), session);
    ASSERT_TRUE(compare.Create(window_->GetHWND(), window_->context().Text(texts::kCompareTitle),
                               UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE))
        << compare.GetLayoutError();
    compare.ShowWindow(true, true);
    ASSERT_TRUE(RunUntil([&] { return compare.IsInitialized(); }));
    ExpectIn(language, "the compare caption", compare.GetTitle());
    ExpectAllTextsIn(language, compare.GetPaintManager());
    // The presets caption is checked as text, without opening the dialog.
    ExpectIn(language, "the presets caption", window_->context().Text(SceneDialog::kCaption));
  }
}

// Every file dialog of the File and Option menus: its title and its filters.
TEST_F(Menus, FileDialogsSpeakTheLanguage) {
  OpenWindow();
  DeviceRecord record(1, std::nullopt, 2, 2, "101");
  // The device is marked in sync and its node is selected, so each file command gets as far as its
  // file dialog.
  record.sync = SyncState::kInSync;
  window_->devices().push_back(record);
  window_->tree().AddDeviceNode("101", 0);
  dynamic_cast<CTreeViewUI*>(Find("treeview_device_list"))->SelectItem(1, true);
  for (std::int32_t language : {0, 1}) {
    SCOPED_TRACE("language " + std::to_string(language));
    if (window_->settings().language != language) Send("itemclick", "menu_item_option_language");
    // Clears the recorded dialogs, so each language sees exactly its own five.
    Forget();
    for (const char* item : {"menu_item_file_save_to_pc", "menu_item_file_load_from_pc", "menu_item_file_save_all_to_pc",
                             "menu_item_file_load_all_from_pc", "menu_item_option_firmware_update"})
      Send("itemclick", item);
    // Each of the five items opened one file dialog.
    ASSERT_EQ(dialogs_.files().size(), 5u);
    for (const auto& file : dialogs_.files()) {
      ExpectIn(language, "a file dialog's title", file.request.title);
      for (const auto& [description, pattern] : file.request.filters)
        ExpectIn(language, file.request.title + "'s filter", description);
    }
  }
}

TEST_F(Menus, AStoredFiveTogglesToZero) {
  // A value outside 0 and 1 is written before the window reads the settings.
  ASSERT_TRUE(profile::WritePrivateProfileString(kSettingsSection, kLanguageKey, "5", SettingsFilePath(dir_)).ok);
  OpenWindow();
  // The stored value is loaded unchanged.
  EXPECT_EQ(window_->settings().language, 5);
  // Toggling from 5 stores 0 and shows Chinese.
  Send("itemclick", "menu_item_option_language");
  EXPECT_EQ(StoredLanguage(), "0");
  ExpectAllTextsIn(0);
}

TEST_F(Menus, TwoClicksOnFileLeaveOneMenuWindowTheSecond) {
  OpenWindow();
  // Counts the visible top-level widgets named "MenuWnd", which is how menu windows are told apart
  // here.
  auto shown_menus = [] {
    std::vector<QWidget*> menus;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "MenuWnd" && w->isVisible()) menus.push_back(w);
    return menus;
  };
  Send("click", "button_file");
  CMenuWnd* first = window_->menus().MenuOf("button_file");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->GetPaintManager().FindControl("menu_item_file_save_all_to_pc"), nullptr);
  // A second click replaces the first menu window; after pending events run, only the second is
  // shown.
  Send("click", "button_file");
  CMenuWnd* second = window_->menus().MenuOf("button_file");
  QApplication::processEvents();
  ASSERT_EQ(shown_menus().size(), 1u);
  EXPECT_EQ(shown_menus().front(), second->GetHWND());

  // A menu that closed itself is deleted once, by the next pop-up.
  second->Close();
  ASSERT_TRUE(RunUntil([&] { return second->IsClosed(); }));
  Send("click", "button_file");
  QApplication::processEvents();
  EXPECT_EQ(shown_menus().size(), 1u);
  // Each button has its own window; Chinese layouts at language 0.
  Send("click", "button_option");
  CMenuWnd* option = window_->menus().MenuOf("button_option");
  ASSERT_NE(option, nullptr);
  // At language 0 the Option menu is built from its Chinese layout.
  EXPECT_EQ(option->GetPaintManager().FindControl("menu_item_option_reset")->GetText(), "恢复出厂设置");
}

TEST_F(Menus, DeviceCommandsWithoutADeviceSayWhyAndStartNothing) {
  OpenWindow();
  // The start-up notice of a window without a port comes first.
  ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }));
  const std::size_t before = dialogs_.messages().size();
  // Chosen from the real menu: the item reaches the window through the menu.
  Send("click", "button_file");
  CMenuWnd* menu = window_->menus().MenuOf("button_file");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(RunUntil([&] { return menu->IsInitialized(); }));
  // Activating the real item reaches the window through the menu; it adds exactly one message and
  // the menu closes.
  menu->GetPaintManager().FindControl("menu_item_file_load_from_device")->Activate();
  ASSERT_EQ(dialogs_.messages().size(), before + 1);
  EXPECT_EQ(dialogs_.messages().back().text, "无可用设备");
  EXPECT_EQ(dialogs_.messages().back().caption, "提示");
  EXPECT_TRUE(RunUntil([&] { return menu->IsClosed(); }));

  // Reset without devices gives the same message.
  Send("itemclick", "menu_item_option_reset");
  EXPECT_EQ(dialogs_.messages().back().text, "无可用设备");
  // Devices on the line, none selected.
  window_->devices().emplace_back(1, std::nullopt, 4, 4, "DSP-1");
  for (const char* item : {"menu_item_file_load_from_device", "menu_item_option_reset"}) {
    Send("itemclick", item);
    EXPECT_EQ(dialogs_.messages().back().text, "请选择一个设备") << item;
  }
  // Neither command started a transfer, and timer 141 was never armed.
  EXPECT_TRUE(window_->transfer_done());
  EXPECT_FALSE(window_->IsTimerArmed(141));
}

}  // namespace
}  // namespace velmora::console
