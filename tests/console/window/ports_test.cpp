// The main window and its serial ports on real pseudo-terminals: the probe at
// start-up, ports that come and go while it runs, and the settings dialog's
// port switch. Dialogs are answered by the scripted service.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>
#include <fstream>

#include "console/window/main_window.h"
#include "link/frame.h"
#include "platform/serial/serial_port.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/scenario.h"
#include "pty_pair.h"
#include "window_fixture.h"
#include "ui_fixture.h"

namespace velmora::console {
namespace {

namespace fs = std::filesystem;
using namespace ui;
using ui::testing::Open;
using ui::testing::RunUntil;
using velmora::testing::PtyPair;

class MainWindowPorts : public velmora::testing::WindowFixture {
 protected:
  void SetUp() override {
    velmora::testing::UseProjectSkin();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(first_.ok() && second_.ok());
  }

  // English texts, Setting.ini in the scratch folder, only the ports given.
  MainWindow::Options OptionsFor(std::vector<std::string> ports) {
    { std::ofstream(dir_ / "Setting.ini") << "[Option]\nLanguage=1\n"; }
    return WindowFixture::OptionsFor(std::move(ports));
  }
  static std::string Title(MainWindow& window) {
    return window.GetPaintManager().FindControl("label_window_name")->GetText();
  }

  const fs::path& dir_ = settings_folder_.path();
  PtyPair first_, second_;
};

// The settings dialog's fast-mode box: remembered in Setting.ini, the link's
// pacing follows it from start-up on, and a fall-back is said once, as a tip
// when the sequence has ended.
TEST_F(MainWindowPorts, FastModeIsRememberedPacesTheLinkAndAFallBackIsSaid) {
  MainWindow::Options options = OptionsFor({first_.slave_path()});
  { std::ofstream(dir_ / "Setting.ini") << "[Option]\nLanguage=1\nFastMode=1\n"; }
  MainWindow window(options, velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800)) << window.GetLayoutError();
  EXPECT_TRUE(window.settings().fast_mode);
  EXPECT_EQ(window.link_engine().timing(), LinkTiming::Fast());

  window.SetFastMode(false);
  EXPECT_EQ(window.link_engine().timing(), LinkTiming::Design());
  std::ifstream in(dir_ / "Setting.ini");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("FastMode=0"), std::string::npos) << text;

  DeviceRecord record = MakePlaceholderRecord();
  record.name = "Stage left";
  window.flow_events().OnFastModeFallback(protocol::SequenceKind::kReadAll, record);
  EXPECT_TRUE(Messages().empty());  // not inside the sequence's tick
  window.flow_events().OnSequenceEnded(protocol::SequenceKind::kReadAll, false);
  window.flow_events().OnSequenceEnded(protocol::SequenceKind::kReadAll, false);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "Tips: Stage left missed replies in fast mode: the rest of this read runs at design timing. "
            "If this happens again, turn fast mode off in Set.");
}

TEST_F(MainWindowPorts, StartUpOpensTheFirstPortGivenAndShowsItInTheTitle) {
  const std::string missing = (dir_ / "no-such-port").string();
  MainWindow window(OptionsFor({missing, first_.slave_path(), second_.slave_path()}), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800)) << window.GetLayoutError();
  EXPECT_TRUE(window.link_engine().IsOpen());
  EXPECT_EQ(window.OpenPortName(), first_.slave_path());
  EXPECT_EQ(Title(window), "Velmora [" + first_.slave_path() + "]");
  EXPECT_EQ(window.port_names(), (std::set<std::string>{first_.slave_path(), second_.slave_path()}));
  EXPECT_EQ(window.settings().language, 1);
  EXPECT_EQ(window.settings().config_energy_full, 0x40000000u);  // read from the layout
  EXPECT_TRUE(window.IsTimerArmed(MainWindow::kMonitorRefreshTimer));
  EXPECT_TRUE(window.IsTimerArmed(MainWindow::kPortWatchTimer));
  EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(MainWindowPorts, NoPortAtAllLeavesThePlainTitleAndTheWindowAndTheScanSaySo) {
  const std::string missing = (dir_ / "no-such-port").string();
  MainWindow window(OptionsFor({missing}), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  EXPECT_FALSE(window.link_engine().IsOpen());
  EXPECT_EQ(Title(window), "Velmora");
  // Once the window is up it says why there is no port.
  ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }));
  window.StartScan();
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                             "Warning: No serial port could be opened:\n" + missing +
                                 ": no such port\nConnect an adapter or free the port, then choose it with Set.",
                             "Warning: None uart device"}));
}

TEST_F(MainWindowPorts, APortHeldByAnotherProgramIsNamedWithItsHolderAtStart) {
  CSerialPort other;  // this test program stands in for a second console
  ASSERT_TRUE(other.Open(first_.slave_path(), 115200));
  MainWindow window(OptionsFor({first_.slave_path()}), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }));
  const std::string text = dialogs_.messages()[0].text;
  EXPECT_NE(text.find(first_.slave_path() + ": busy (held by "), std::string::npos) << text;
  EXPECT_NE(text.find("PID " + std::to_string(::getpid()) + ")"), std::string::npos) << text;
}

TEST_F(MainWindowPorts, WithNoPortPresentTheWindowSaysSoInChinese) {
  { std::ofstream(dir_ / "Setting.ini") << "[Option]\nLanguage=0\n"; }
  MainWindow::Options options;
  options.port_roots = PortSystemRoots{(dir_ / "sys").string(), (dir_ / "dev").string()};  // empty
  options.settings_folder = dir_;
  MainWindow window(std::move(options), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"警告: 未找到串口。请连接USB串口适配器，插入后会提示使用。"}));
}

TEST_F(MainWindowPorts, AnArrivingPortIsOfferedAndARemovedOneLetGo) {
  // The second port is watched under a name that does not exist yet.
  const fs::path plugged = dir_ / "adapter";
  MainWindow window(OptionsFor({first_.slave_path(), plugged.string()}), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  ASSERT_EQ(window.OpenPortName(), first_.slave_path());

  // Declined: the port joins the set, the open port stays.
  dialogs_.AnswerNextMessage(IDCANCEL);
  fs::create_symlink(second_.slave_path(), plugged);
  ASSERT_TRUE(RunUntil([&] { return window.port_names().count(plugged.string()) == 1; }));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Question: Use " + plugged.string() + " ?"}));
  EXPECT_EQ(window.OpenPortName(), first_.slave_path());

  // Unplugged and plugged again, accepted: the console switches to it.
  fs::remove(plugged);
  ASSERT_TRUE(RunUntil([&] { return window.port_names().count(plugged.string()) == 0; }));
  EXPECT_EQ(window.OpenPortName(), first_.slave_path());  // not the one in use
  dialogs_.AnswerNextMessage(IDOK);
  fs::create_symlink(second_.slave_path(), plugged);
  ASSERT_TRUE(RunUntil([&] { return window.OpenPortName() == plugged.string(); }));
  EXPECT_EQ(Title(window), "Velmora [" + plugged.string() + "]");
  EXPECT_EQ(dialogs_.messages().size(), 2u);

  // The port in use goes away: closed, suffix cut, and said in the window.
  fs::remove(plugged);
  ASSERT_TRUE(RunUntil([&] { return !window.link_engine().IsOpen() && dialogs_.messages().size() == 3u; }));
  EXPECT_EQ(Title(window), "Velmora");
  EXPECT_EQ(window.port_names(), (std::set<std::string>{first_.slave_path()}));
  EXPECT_EQ(Messages().back(), "Warning: " + plugged.string() +
                                   " is gone: the console is off the line. Plug the adapter in again; the console "
                                   "offers it when it returns.");
}

TEST_F(MainWindowPorts, AnAdapterThatVanishesUnderTheEngineTakesTheRemovalPath) {
  MainWindow window(OptionsFor({first_.slave_path()}), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  ASSERT_TRUE(window.link_engine().IsOpen());
  // The line hangs up (the device node may linger): the engine's reader sees it.
  const std::string port = first_.slave_path();
  first_.CloseMaster();
  ASSERT_TRUE(RunUntil([&] { return Title(window) == "Velmora" && !dialogs_.messages().empty(); }));
  EXPECT_FALSE(window.link_engine().IsOpen());
  EXPECT_TRUE(window.port_names().empty());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("Warning: " + port + " is gone: the console is off the line.", 0), 0u) << Messages()[0];
}

TEST_F(MainWindowPorts, TheSettingsDialogSwitchesThePortAfterTheQueueDrainsThenOffersARescan) {
  MainWindow window(OptionsFor({first_.slave_path(), second_.slave_path()}), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800));
  ASSERT_EQ(window.OpenPortName(), first_.slave_path());

  ScenarioRunner runner(dialogs_);
  std::string error;
  ASSERT_TRUE(runner.LoadText("click button_set\n"
                              "expect-text title_label \"Setting\"\n"
                              "expect-text combo_uart \"" + first_.slave_path() + "\"\n"
                              "expect-text edit_scan_time \"5000\"\n"
                              "type edit_scan_time \"0\" return\n"       // ignored
                              "expect-text edit_scan_time \"5000\"\n"
                              "type edit_scan_time \"8000\" return\n"
                              "pick combo_uart \"" + second_.slave_path() + "\"\n"
                              "answer message cancel\n"
                              "click button_ok\n"
                              "wait-text label_window_name \"Velmora [" + second_.slave_path() + "]\"\n"
                              "expect-message \"Rescan ?\"\n",
                              "settings.vms", error))
      << error;
  int status = -1;
  runner.SetFinishedCallback([&](int s) { status = s; });
  // Requests still waiting on the old port when OK is pressed go out there first.
  // (ReadStatus to devices 1..3: the engine keeps only one of identical frames.)
  constexpr std::size_t kFrameSize = 7;
  for (std::uint8_t address = 1; address <= 3; ++address) {
    Bytes request = {0xA5, 0x07, 0xF7, address, 0xD0, 0x00, 0x00};
    request[6] = FrameChecksum(request);
    window.link_engine().Enqueue(request);
  }
  std::vector<std::uint8_t> on_first;  // read as it arrives: closing a pty's slave drops unread bytes
  std::thread reader([&] { on_first = first_.ReadMaster(6 * kFrameSize); });
  runner.Start();
  const bool finished = RunUntil([&] { return runner.IsFinished(); }, 15000);
  reader.join();
  ASSERT_TRUE(finished);
  ASSERT_EQ(status, 0) << runner.Failure();
  EXPECT_EQ(window.settings().config_scan_time, 8000u);
  EXPECT_EQ(window.OpenPortName(), second_.slave_path());
  EXPECT_TRUE(window.link_engine().IsSendQueueEmpty());
  // Every request reached the first port (each tried twice), none the second.
  EXPECT_EQ(on_first.size(), 6 * kFrameSize);
  EXPECT_TRUE(second_.ReadMaster(1, std::chrono::milliseconds(100)).empty());
}

}  // namespace
}  // namespace velmora::console
