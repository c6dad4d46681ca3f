#pragma once
// velmora-cli's commands run in the test's own process, as RunCli runs them:
// the lines are emulated ones (EmulatedLink) named like ports, the clock is
// virtual (a scan or a design-timing write costs no wall-clock time), and what
// the command prints is read from memory. The lines and the clock live as
// long as the fixture, so the devices keep what one run wrote for the next,
// as the emulator's line does between two runs of the program.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_environment.h"
#include "emulated_link.h"

namespace velmora::testing {

struct CliResult {
  int status = -1;
  std::string out, err;
};

class InProcessCli {
 public:
  // Called at each step of the virtual clock with its time and what the run
  // has printed so far: a test's faults at exact instants.
  using Step = std::function<void(std::int64_t now_ms, std::string_view out, std::string_view err)>;

  // Virtual time unless `wall_clock`: then the lines are worked in threads
  // of their own as the program works them, in real time (no steps).
  explicit InProcessCli(bool wall_clock = false);

  // A line of `devices` that opens under the name `port`.
  EmulatedLink& AddLine(const std::string& port, std::vector<sim::DeviceSetup> devices,
                        sim::LineOptions options = {});
  EmulatedLink& line(const std::string& port) { return *lines_.at(port); }

  // velmora-cli with `args` (the command first) to its end.
  CliResult Run(std::vector<std::string> args, const Step& at_step = {});

  std::int64_t now_ms() const { return clock_->NowMs(); }

 private:
  cli::VirtualClock virtual_clock_;
  cli::WallClock wall_clock_;
  cli::CliClock* clock_;
  std::map<std::string, std::shared_ptr<EmulatedLink>> lines_;
};

// Interrupts the running command as Ctrl-C does.
void InterruptCli();

}  // namespace velmora::testing
