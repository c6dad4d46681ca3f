// The scenario scripts of the pages, run by the program's script runner on the
// window in this process, with the emulated line in virtual time in place of
// velmora-sim on a pty: the same script steps, without the wall-clock waits.
// (scan_and_sync.vms stays on the real program and a real pty.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "emulated_window_fixture.h"
#include "live_line.h"
#include "platform/ui/scenario.h"
#include "sim/sim_config.h"
#include "whole_file.h"

namespace velmora::console {
namespace {

struct Script {
  const char* line;    // in tests/console/lines
  const char* script;  // in tests/console/scripts
};

void PrintTo(const Script& s, std::ostream* os) { *os << s.script; }

class ScenarioOnEmulatedLine : public velmora::testing::EmulatedWindowFixture,
                               public ::testing::WithParamInterface<Script> {};

TEST_P(ScenarioOnEmulatedLine, RunsToItsEndWithoutAFailedStep) {
  const std::filesystem::path here = VELMORA_CONSOLE_TESTS_DIR;
  const auto config = sim::ParseConfigText(velmora::testing::ReadWholeFile(here / "lines" / GetParam().line), {},
                                           3 * sim::kMillis);  // velmora-sim's default latency
  ASSERT_TRUE(config) << config.error;
  ui::ScenarioRunner runner(dialogs_);
  std::string error;
  ASSERT_TRUE(runner.LoadFile((here / "scripts" / GetParam().script).string(), error)) << error;
  OpenWindowOnLine(config.value->devices, config.value->line);
  if (HasFatalFailure()) return;
  // Laid out and painted, as the program's window is before its script's first
  // click: the runner clicks where the controls are drawn.
  window_->GetPaintManager().LayoutIfNeeded();
  window_->GetHWND()->repaint();
  runner.Start();
  ASSERT_TRUE(RunUntil([&] { return runner.IsFinished(); }, 60000));
  EXPECT_EQ(runner.Status(), 0) << runner.Failure();
}

INSTANTIATE_TEST_SUITE_P(Pages, ScenarioOnEmulatedLine,
                         ::testing::Values(Script{"one-4x6.ini", "views.vms"},
                                           Script{"one-4x6.ini", "dynamics_pages.vms"},
                                           Script{"one-4x6.ini", "eq_pages.vms"},
                                           Script{"one-4x6.ini", "compare.vms"}),
                         [](const ::testing::TestParamInfo<Script>& info) {
                           std::string name = info.param.script;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace velmora::console
