#pragma once
// The main window as the program builds it, for window tests: the project's
// skin, offscreen at 1280 x 800 and past its "windowinit", Setting.ini in a
// scratch folder of its own, and message boxes answered by the fixture's script
// (a window without a port shows one at start). Fixtures derive from it, call
// OpenWindow from SetUp or from a test, and call WindowFixture::TearDown from
// their own TearDown: the window goes before what it runs on (a line, a port).

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/window/main_window.h"
#include "link/uart.h"
#include "platform/serial/any_port.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/ui_clock.h"
#include "project_skin.h"
#include "scratch_dir.h"
#include "ui_fixture.h"

namespace velmora::testing {

// A port that does not exist: window tests never probe the machine's own ports.
inline constexpr const char* kNoSuchPort = "/nonexistent/velmora-test-port";

// The serial port under the window's link engine; nothing: the program's own.
using PortFactory = std::function<std::unique_ptr<Port>()>;
// The link the program builds (the engine, its threads) on `make_port`'s port.
inline console::MainWindow::LinkFactory EngineOn(PortFactory make_port) {
  return [make_port = std::move(make_port)] {
    return std::make_unique<CUart>(make_port ? make_port() : std::make_unique<AnyPort>());
  };
}

class WindowFixture : public ::testing::Test {
 protected:
  WindowFixture() { ui::CPaintManagerUI::SetDialogService(&dialogs_); }
  ~WindowFixture() override { ui::CPaintManagerUI::SetDialogService(nullptr); }

  void TearDown() override { window_.reset(); }

  // The window's options: only `ports`, and the scratch settings folder.
  console::MainWindow::Options OptionsFor(std::vector<std::string> ports) const {
    console::MainWindow::Options options;
    options.ports = std::move(ports);
    options.settings_folder = settings_folder_.path();
    return options;
  }

  using PortFactory = velmora::testing::PortFactory;
  // Builds window_ and waits for its "windowinit"; a failure is fatal for the caller.
  void OpenWindow(std::vector<std::string> ports = {kNoSuchPort}, PortFactory make_port = nullptr) {
    OpenWindowOn(std::move(ports), EngineOn(std::move(make_port)));
  }
  void OpenWindowOn(std::vector<std::string> ports, console::MainWindow::LinkFactory make_link) {
    UseProjectSkin();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(settings_folder_.ok());
    window_ = std::make_unique<console::MainWindow>(OptionsFor(std::move(ports)), std::move(make_link));
    ASSERT_TRUE(ui::testing::Open(*window_, 1280, 800)) << window_->GetLayoutError();
  }

  ui::CControlUI* Find(const std::string& name) { return window_->GetPaintManager().FindControl(name); }

  // Scans as a user who knows the line holds `count` devices: Escape, as by
  // hand, once they are all found, instead of waiting out the scan's full time.
  void ScanUntilFound(std::size_t count) {
    // On the window's clock, so that in virtual time the watch keeps pace with the scan.
    const auto watch = ui::Clock().MakeTimer([&] {
      if (window_->devices().size() >= count && window_->scan_finished() == 0)
        window_->PostMessage(ui::WM_CHAR, ui::VK_ESCAPE);
    });
    watch->Start(50);
    window_->StartScan();
  }

  // The message boxes shown so far, as "caption: text".
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : dialogs_.messages()) texts.push_back(m.caption + ": " + m.text);
    return texts;
  }
  // Drops the boxes recorded and the answers not used yet.
  void Forget() { dialogs_ = ui::ScriptedDialogService(); }

  ScratchDir settings_folder_{"window"};
  ui::ScriptedDialogService dialogs_;
  std::unique_ptr<console::MainWindow> window_;
};

}  // namespace velmora::testing
