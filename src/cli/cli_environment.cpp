#include "cli/cli_environment.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "cli/flow_session.h"
#include "cli/serial_access.h"
#include "link/uart.h"

namespace velmora::cli {

void WallClock::Run(protocol::TickScheduler& timers, const std::function<bool()>& stop) {
  timers.RunRealTime(stop);
}

void WallClock::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::int64_t WallClock::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void VirtualClock::Run(protocol::TickScheduler& timers, const std::function<bool()>& stop) {
  // As on the wall clock (RunRealTime), the scheduler's time goes on from
  // where its last run left it: what passed in between moves no timer.
  running_ = &timers;
  offset_ms_ = now_ms_ - timers.now_ms();
  while (!stop() && now_ms_ < limit_ms && timers.FireNext()) {
    now_ms_ = offset_ms_ + timers.now_ms();
    if (on_step) on_step(now_ms_);
  }
  running_ = nullptr;
  StopAtLimit();
}

void VirtualClock::Sleep(int ms) {
  now_ms_ += std::max(ms, 0);
  if (on_step) on_step(now_ms_);
  StopAtLimit();
}

// Nothing ends a meter poll or a device that never answers in virtual time
// but the limit: the command then stops as after Ctrl-C.
void VirtualClock::StopAtLimit() {
  if (now_ms_ >= limit_ms) FlowSession::Interrupted() = true;
}

std::int64_t VirtualClock::NowMs() const { return running_ ? offset_ms_ + running_->now_ms() : now_ms_; }

CliEnvironment& ProgramEnvironment() {
  static WallClock clock;
  static CliEnvironment environment = [] {
    CliEnvironment e;
    e.open_link = [](const std::string& port, int baud) {
      LinkOpening opening;
      auto uart = std::make_shared<CUart>(MakeSerialPort());
      opening.result = uart->Open(port, baud);
      if (opening.result) opening.link = std::move(uart);
      return opening;
    };
    e.clock = &clock;
    return e;
  }();
  return environment;
}

}  // namespace velmora::cli
