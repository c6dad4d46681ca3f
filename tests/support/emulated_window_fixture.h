#pragma once
// The main window on the emulated line in this process, in virtual time: the
// window's link is an EmulatedLink and every window timer (the flows', the
// wait dialog's, the pauses of a scan's start) runs on a VirtualUiClock, which
// the line reads too. Waits end as soon as the devices have done what is
// waited for; faults go in at exact virtual instants (clock_.After) or between
// two turns of the loop (line().Control, line().RemovePort()).

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emulated_link.h"
#include "virtual_ui_clock.h"
#include "window_fixture.h"

namespace velmora::testing {

// The name the window's title shows for the emulated line; no such file exists,
// so the port watch never sees it come or go.
inline constexpr const char* kEmulatedPort = "/nonexistent/velmora-emulated-line";

class EmulatedWindowFixture : public WindowFixture {
 protected:
  // Opens the window on a line of `devices`; a failure is fatal for the caller.
  void OpenWindowOnLine(std::vector<sim::DeviceSetup> devices, sim::LineOptions options = {}) {
    OpenWindowOn({kEmulatedPort}, [this, devices = std::move(devices), options] {
      auto link = std::make_unique<EmulatedLink>(devices, [this] { return clock_.NowMs(); }, options);
      line_ = link.get();
      return link;
    });
  }

  // Runs the window until `done`, looking after every turn of the loop (a
  // timer or two in virtual time), so that a state that lasts a moment, as an
  // empty send queue between two meter polls, is seen. False once `timeout_ms`
  // of real time have gone by.
  bool RunUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > timeout_ms) return false;
      QCoreApplication::processEvents();
    }
    return true;
  }

  // Runs the window for `ms` of virtual time.
  void RunFor(std::int64_t ms) {
    const std::int64_t until = clock_.NowMs() + ms;
    ASSERT_TRUE(RunUntil([&] { return clock_.NowMs() >= until; }));
  }

  // The window's line; valid while the window lives.
  EmulatedLink& line() { return *line_; }

  // Declared before the window's owner runs TearDown: the clock outlives it.
  VirtualUiClock clock_;
  EmulatedLink* line_ = nullptr;
};

}  // namespace velmora::testing
