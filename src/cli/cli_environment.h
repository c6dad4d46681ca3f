#pragma once
// What a run of velmora-cli reaches outside itself: the lines it opens, the
// clock its waits run on and the streams it prints to. The program runs on
// real ports, the wall clock, stdout and stderr; tests run the same commands
// in their own process on emulated lines in virtual time, reading what they
// print from memory.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "protocol/tick_scheduler.h"

namespace velmora::cli {

// A line as opened for a command: the link with its port open, or the reason
// it could not be.
struct LinkOpening {
  std::shared_ptr<DeviceLink> link;
  OpenResult result;
};

// Every wait of the commands: the flows' timers, the pauses between them, the
// durations they report.
class CliClock {
 public:
  virtual ~CliClock() = default;
  // Runs the timers until `stop` says so (checked after each firing) or no
  // timer is armed.
  virtual void Run(protocol::TickScheduler& timers, const std::function<bool()>& stop) = 0;
  // A pause with no timer to run (polling an upload, a queue to drain).
  virtual void Sleep(int ms) = 0;
  // Milliseconds since some fixed start, for durations.
  virtual std::int64_t NowMs() const = 0;
  // Lines are worked in threads of their own only on the real clock: virtual
  // time is one clock that one line at a time moves on.
  virtual bool real_time() const = 0;
};

// The steady clock, real sleeps.
class WallClock : public CliClock {
 public:
  void Run(protocol::TickScheduler& timers, const std::function<bool()>& stop) override;
  void Sleep(int ms) override;
  std::int64_t NowMs() const override;
  bool real_time() const override { return true; }
};

// Virtual time: the timers fire one after the other at their due times with
// no sleeping; a sleep only moves the clock. One clock for every session's
// scheduler (each goes on from its own time, as on the wall clock), so the
// time never goes back across sessions. `on_step` runs after each firing and each sleep (a test's faults
// at exact instants); at `limit_ms` the command is interrupted (Ctrl-C), so
// that a run whose timers never end cannot hang.
class VirtualClock : public CliClock {
 public:
  void Run(protocol::TickScheduler& timers, const std::function<bool()>& stop) override;
  void Sleep(int ms) override;
  std::int64_t NowMs() const override;
  bool real_time() const override { return false; }

  std::function<void(std::int64_t now_ms)> on_step;
  std::int64_t limit_ms = 24 * 3600 * 1000;

 private:
  void StopAtLimit();

  std::int64_t now_ms_ = 0;
  protocol::TickScheduler* running_ = nullptr;  // its clock is the present while it runs
  std::int64_t offset_ms_ = 0;                  // this clock's time at the running scheduler's zero
};

struct CliEnvironment {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // Opens the named line at `baud`.
  std::function<LinkOpening(const std::string& port, int baud)> open_link;
  CliClock* clock = nullptr;
  // The program ends itself after Ctrl-C (the link engine's threads may be in
  // a transfer); run inside another program, the interruption returns from
  // RunCli with its status instead.
  bool exit_on_interrupt = true;
};

// The program's own: real ports (tty names, tcp:// and rfc2217:// lines) on
// the link engine, the wall clock, stdout and stderr.
CliEnvironment& ProgramEnvironment();

// The environment of the running command (the program's outside RunCli).
CliEnvironment& Environment();
inline std::FILE* Out() { return Environment().out; }
inline std::FILE* Err() { return Environment().err; }
inline CliClock& Clock() { return *Environment().clock; }

// velmora-cli with `arguments` (the command first, the program's name left
// out) in `environment`; returns its exit status.
int RunCli(const std::vector<std::string>& arguments, CliEnvironment& environment);

// Thrown by FlowSession::ExitInterrupted when the environment does not end the
// program; RunCli answers it with kExitInterrupted.
struct CliInterrupted {};

}  // namespace velmora::cli
