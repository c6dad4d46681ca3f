// How a notification finds its handler: the table's routing order, the device
// tree's fallbacks, the base class after every handler, duplicate bindings, the
// step rule of edit boxes, the control factory, and the window's own table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "console/window/main_window.h"
#include "platform/ui/basic_controls.h"
#include "project_skin.h"
#include "console/window/control_factory.h"
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_edit.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;

// A table whose handlers and base class write what reached them into one log.
class Routing : public ::testing::Test {
 protected:
  void BindLogged(const std::string& type, const std::string& name) {
    table_.Bind(type, name, [this, name](TNotifyUI& msg) { log_.push_back(name + " <- " + msg.pSender->GetName()); });
  }
  void Send(const std::string& type, const std::string& sender_name, bool with_sender = true) {
    CButtonUI sender;
    sender.SetName(sender_name);
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = with_sender ? &sender : nullptr;
    table_.Route(msg, [this](TNotifyUI& m) { log_.push_back("base " + m.sType); });
  }
  std::vector<std::pair<std::string, std::string>> duplicates_;
  NotifyTable table_{[this](const std::string& type, const std::string& name) { duplicates_.push_back({type, name}); }};
  std::vector<std::string> log_;
};

TEST_F(Routing, UnboundTypesAndNamesReachOnlyTheBaseClass) {
  BindLogged("click", "button_scan");
  Send("dbclick", "button_scan");      // nothing bound under the type
  Send("click", "button_unbound");     // the name is bound under no type
  Send("click", "button_scan", false);  // no sender
  EXPECT_EQ(log_, (std::vector<std::string>{"base dbclick", "base click", "base click"}));
}

TEST_F(Routing, DeviceTreeControlsFallBackToTheirConstantAndTheBaseComesAfter) {
  BindLogged("click", names::kButtonCircle);
  BindLogged("return", names::kEditDeviceName);
  BindLogged("click", "button_circle_3");  // an exact name wins over the fallback
  Send("click", "button_circle_3");
  Send("click", "button_circle_5");
  Send("return", "edit_device_name_0");
  Send("return", "edit_device_name_button_circle_1");  // both constants: the name's binding
  Send("killfocus", "edit_device_name_0");             // no binding under the type
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "button_circle_3 <- button_circle_3", "base click",
                      "button_circle <- button_circle_5", "base click",
                      "edit_device_name <- edit_device_name_0", "base return",
                      "edit_device_name <- edit_device_name_button_circle_1", "base return",
                      "base killfocus"}));
}

TEST_F(Routing, ANameBoundTwiceUnderOneTypeIsCaughtAndTheFirstHandlerStays) {
  BindLogged("click", "button_scan");
  EXPECT_FALSE(table_.Bind("click", "button_scan", [this](TNotifyUI&) { log_.push_back("second"); }));
  EXPECT_TRUE(table_.Bind("dbclick", "button_scan", [](TNotifyUI&) {}));  // another type is fine
  ASSERT_EQ(duplicates_.size(), 1u);
  EXPECT_EQ(duplicates_[0], (std::pair<std::string, std::string>{"click", "button_scan"}));
  Send("click", "button_scan");
  EXPECT_EQ(log_, (std::vector<std::string>{"button_scan <- button_scan", "base click"}));
}

TEST_F(Routing, AFamilyBindsItsEightMembersAndItsAllMember) {
  table_.BindFamily("selectchanged", "checkbox_mute_input", [](TNotifyUI&, int) {}, true);
  EXPECT_EQ(table_.CountOf("selectchanged"), 9u);
  EXPECT_TRUE(table_.IsBound("selectchanged", "checkbox_mute_input_7"));
  EXPECT_TRUE(table_.IsBound("selectchanged", "checkbox_mute_input_all"));
  EXPECT_FALSE(table_.IsBound("selectchanged", "checkbox_mute_input_8"));
}

TEST_F(Routing, AHandlerMayUnbindItself) {
  table_.Bind("click", "button_delete_0", [this](TNotifyUI&) { table_.Unbind("click", "button_delete_0"); });
  Send("click", "button_delete_0");
  EXPECT_FALSE(table_.IsBound("click", "button_delete_0"));
}

TEST(ControlNames, FamilyMembersAreFormedAndReadBack) {
  EXPECT_EQ(names::Member(names::kSliderGainInput, 3), "slider_gain_input_3");
  EXPECT_EQ(names::AllMember(names::kCheckboxMuteOutput), "checkbox_mute_output_all");
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"slider_gain_input_3", 3}, {"treenode_device_12", 12}, {"treenode_device", std::nullopt},
      {"checkbox_mute_input_all", std::nullopt}, {"_5", std::nullopt}, {"list_input_", std::nullopt}};
  for (const auto& [name, number] : cases) EXPECT_EQ(names::MemberNumber(name), number) << name;
  EXPECT_EQ(names::MemberStem("button_in_a_out_1"), std::optional<std::string>("button_in_a_out"));
}

TEST(StepGate, StepsAreAcceptedOnlyMoreThanFiftyMillisecondsApart) {
  struct Case {
    std::uint32_t first, second;
    int accepted;
  };
  // The difference is unsigned, so a clock that wrapped still counts forward.
  for (const Case& c : {Case{1000, 1050, 1}, Case{1000, 1051, 2}, Case{0xFFFFFFF0u, 0x22, 1},
                        Case{0xFFFFFFF0u, 0x23, 2}}) {
    StepGate gate;
    TNotifyUI msg;
    int accepted = 0;
    msg.dwTimestamp = c.first;
    accepted += gate.Accept(msg);
    msg.dwTimestamp = c.second;
    accepted += gate.Accept(msg);
    EXPECT_EQ(accepted, c.accepted) << c.first << " then " << c.second;
  }
  for (WPARAM up : {0, 38, 39}) EXPECT_EQ(StepGate::Direction(up), 1) << up;
  for (WPARAM down : {1, 37, 40}) EXPECT_EQ(StepGate::Direction(down), -1) << down;
}

TEST(ControlFactory, OnlyExactTagsAreOurs) {
  std::unique_ptr<CControlUI> meter(ControlFactory::Create("LevelMeter"));
  EXPECT_NE(meter, nullptr);
  for (const char* tag : {"graph", "GRAPH", "Graph ", "Grap", "levelmeter"})
    EXPECT_EQ(ControlFactory::Create(tag), nullptr) << tag;
  // The custom tags have their rows; their controls arrive with their pages.
  for (const char* tag : {"Graph", "Knob", "Liner"}) EXPECT_EQ(ControlFactory::Table().count(tag), 1u) << tag;
}

TEST(MainWindowNotify, EveryPageBindsWithoutADuplicate) {
  velmora::testing::UseProjectSkin();
  MainWindow::Options options;
  options.ports = {"/nonexistent/velmora-test-port"};
  options.settings_folder = std::filesystem::temp_directory_path();
  const int duplicates_before = NotifyTable::DuplicatesReported();
  MainWindow window(std::move(options), velmora::testing::EngineOn(nullptr));
  // Every page's handlers are bound by now; a second binding of any name would
  // have been reported (and stopped a debug build).
  EXPECT_EQ(NotifyTable::DuplicatesReported(), duplicates_before);
  const NotifyTable& table = window.notify_table();
  EXPECT_TRUE(table.IsBound("itemselect", names::kTreeView));
  EXPECT_TRUE(table.IsBound("dbclick", names::kButtonHome));
  EXPECT_TRUE(table.IsBound("click", "button_close_energy"));
  EXPECT_TRUE(table.IsBound("click", "button_limit_start_gate_5"));
  EXPECT_TRUE(table.IsBound("setfocus", "slider_gain_output_7"));
  EXPECT_GT(table.size(), 100u);
  std::printf("[ figure ] NotifyTable: %zu bindings under %zu types\n", table.size(), table.TypeCount());
}

}  // namespace
}  // namespace velmora::console
