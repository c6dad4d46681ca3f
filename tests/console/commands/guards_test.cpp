// What cannot be undone is asked first, naming the device (and the file): the
// factory reset and the firmware update from the menus, on the window as the
// program builds it. Cancel leaves everything as it was; a firmware update with
// more than one device known on the line is refused before anything happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/window/main_window.h"
#include "model/device_list.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "ui_fixture.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;
using ui::testing::RunUntil;

class Guards : public velmora::testing::WindowFixture {
 protected:
  // `count` devices found on the line, the first selected in the tree.
  void OpenWithDevices(int count) {
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    window_->settings().language = kLanguageEnglish;
    ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }));  // the port's notice
    Forget();
    BandCounts bands;
    for (int n = 0; n < count; ++n) {
      ChipId chip{};
      chip[7] = static_cast<std::uint8_t>(n + 1);
      AppendDiscoveredDevice(window_->devices(), chip, 4, 4, n == 0 ? "Stage" : "Fill", bands);
      window_->tree().AddDeviceNode(n == 0 ? "Stage" : "Fill", n);
    }
    dynamic_cast<CTreeViewUI*>(Find("treeview_device_list"))->SelectItem(1);
  }
  void ChooseMenuItem(const std::string& name) {
    CButtonUI item;  // the menu's element, as the menus send it
    item.SetName(name);
    TNotifyUI msg;
    msg.sType = "itemclick";
    msg.pSender = &item;
    window_->Notify(msg);
  }
};

struct GuardCase {
  const char* name;
  const char* menu_item;
  int devices;
  std::vector<std::string> question_names;  // what the question (or refusal) says
  bool asks_for_a_file;
};

class GuardsAsk : public Guards, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(GuardsAsk, NamingTheDeviceAndOnCancelStartNothing) {
  const GuardCase& c = GetParam();
  OpenWithDevices(c.devices);
  ASSERT_FALSE(HasFatalFailure());
  dialogs_.AnswerNextFile(std::string("/nonexistent/dsp-2.4.bin"));
  dialogs_.AnswerNextMessage(IDCANCEL);
  ChooseMenuItem(c.menu_item);
  ASSERT_EQ(dialogs_.messages().size(), 1u) << c.name;
  for (const std::string& said : c.question_names)
    EXPECT_NE(dialogs_.messages()[0].text.find(said), std::string::npos)
        << c.name << ": \"" << dialogs_.messages()[0].text << "\" does not say " << said;
  EXPECT_EQ(dialogs_.files().size(), c.asks_for_a_file ? 1u : 0u) << c.name;
  // Nothing started: no read or rescan, every record as it was.
  EXPECT_TRUE(window_->transfer_done()) << c.name;
  EXPECT_EQ(window_->devices().size(), static_cast<std::size_t>(c.devices)) << c.name;
  EXPECT_EQ(Find("label_tips_0")->GetText(), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Menus, GuardsAsk,
    ::testing::Values(
        GuardCase{"factory reset", "menu_item_option_reset", 1, {"1  Stage", "preset 0"}, false},
        GuardCase{"firmware update", "menu_item_option_firmware_update", 1, {"1  Stage", "dsp-2.4.bin"}, true},
        // Refused before the file, the question and the rescan that would throw
        // every read away.
        GuardCase{"firmware update among three devices", "menu_item_option_firmware_update", 3,
                  {"Only one device can be online when upgrade"}, false}),
    [](const ::testing::TestParamInfo<GuardCase>& info) {
      std::string name;
      for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

}  // namespace
}  // namespace velmora::console
