// The window on a network line (a loopback listener of the test's own): opened
// from --port, dropped like a pulled adapter and offered again once it answers,
// and typed into the settings dialog, which remembers it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/window/main_window.h"
#include "platform/serial/network_lines.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/scenario.h"
#include "window_fixture.h"
#include "ui_fixture.h"

namespace velmora::console {
namespace {

namespace fs = std::filesystem;
using namespace ui;
using ui::testing::Open;
using ui::testing::RunUntil;

// Listens on 127.0.0.1 and an ephemeral port; accepts on request.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      name_ = "tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }
  ~Listener() { ::close(fd_); }
  const std::string& name() const { return name_; }
  // A waiting connection, or -1.
  int Accept() const {
    pollfd pfd{fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 0) <= 0) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  std::string name_;
};

class WindowOnNetworkLine : public velmora::testing::WindowFixture {
 protected:
  void SetUp() override {
    velmora::testing::UseProjectSkin();
    if (HasFatalFailure()) return;
    ResetNetworkLines();
    std::ofstream(dir_ / "Setting.ini") << "[Option]\nLanguage=1\n";
  }
  static std::string Title(MainWindow& window) {
    return window.GetPaintManager().FindControl("label_window_name")->GetText();
  }
  int RunScript(const std::string& text) {
    ScenarioRunner runner(dialogs_);
    std::string error;
    if (!runner.LoadText(text, "network.vms", error)) {
      ADD_FAILURE() << error;
      return -1;
    }
    int status = -1;
    runner.SetFinishedCallback([&](int s) { status = s; });
    runner.Start();
    if (!RunUntil([&] { return runner.IsFinished(); }, 15000)) return -1;
    if (status != 0) ADD_FAILURE() << runner.Failure();
    return status;
  }

  const fs::path& dir_ = settings_folder_.path();
};

TEST_F(WindowOnNetworkLine, OpensItFromPortThenReportsTheDropAndOffersItAgainWhenItAnswers) {
  Listener server;
  MainWindow window(OptionsFor({server.name()}), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800)) << window.GetLayoutError();
  EXPECT_EQ(window.OpenPortName(), server.name());
  EXPECT_EQ(Title(window), "Velmora [" + server.name() + "]");
  // The probe at start-up connects once and lets go, then the port opens for good.
  std::vector<int> connections;
  ASSERT_TRUE(RunUntil([&] {
    if (const int fd = server.Accept(); fd >= 0) connections.push_back(fd);
    return connections.size() == 2;
  }, 5000));

  for (int fd : connections) ::close(fd);  // the serial server drops the line
  ASSERT_TRUE(RunUntil([&] { return Title(window) == "Velmora"; }, 10000)) << Title(window);
  EXPECT_FALSE(window.link_engine().IsOpen());
  // A drop asks nothing, but it is said in the window, not in the title alone.
  ASSERT_TRUE(RunUntil([&] { return !dialogs_.messages().empty(); }, 5000));
  EXPECT_EQ(dialogs_.messages()[0].text.rfind(server.name() + " is gone: the console is off the line.", 0), 0u)
      << dialogs_.messages()[0].text;
  EXPECT_EQ(dialogs_.messages()[0].type & 0xF, static_cast<UINT>(MB_OK));

  // The listener is still there: the watcher's probe finds it and the window
  // offers it like an adapter plugged in (the scripted answer is OK).
  ASSERT_TRUE(RunUntil([&] { return Title(window) == "Velmora [" + server.name() + "]"; }, 20000))
      << Title(window);
  ASSERT_EQ(dialogs_.messages().size(), 2u);
  EXPECT_EQ(dialogs_.messages()[1].text, "Use " + server.name() + " ?");
  EXPECT_TRUE(window.link_engine().IsOpen());
}

TEST_F(WindowOnNetworkLine, TheSettingsDialogTakesATypedAddressRefusesNonsenseAndRemembersTheLine) {
  Listener server;
  MainWindow window(OptionsFor({(dir_ / "no-such-port").string()}), velmora::testing::EngineOn(nullptr));
  ASSERT_TRUE(Open(window, 1280, 800)) << window.GetLayoutError();
  ASSERT_EQ(RunScript("click button_set\n"
                      "expect-text label_network_port \"Network line:\"\n"
                      "type edit_network_port \"tcp://gateway\" leave\n"
                      "click button_ok\n"
                      "expect-message \"\\\"tcp://gateway\\\" is not a network line: use tcp://HOST:PORT or "
                      "rfc2217://HOST:PORT\"\n"
                      "expect-text edit_network_port \"tcp://gateway\"\n"  // still open
                      "type edit_network_port \" " + server.name() + " \" leave\n"
                      "answer message cancel\n"
                      "click button_ok\n"
                      "wait-text label_window_name \"Velmora [" + server.name() + "]\"\n"
                      "expect-message \"Rescan ?\"\n"),
            0);
  std::stringstream ini;
  ini << std::ifstream(dir_ / "Setting.ini").rdbuf();
  EXPECT_NE(ini.str().find("[Network]"), std::string::npos) << ini.str();
  EXPECT_NE(ini.str().find("Recent1=" + server.name()), std::string::npos) << ini.str();
  EXPECT_NE(ini.str().find("Language=1"), std::string::npos) << "the language stays";

  // Next time the line is in the list, though it is not a present port.
  EXPECT_EQ(RunScript("click button_set\n"
                      "pick combo_uart \"" + server.name() + "\"\n"
                      "click button_cancel\n"),
            0);
}

}  // namespace
}  // namespace velmora::console
