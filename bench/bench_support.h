#pragma once
// What every benchmark shares: the quick form (`--quick`: a few rounds on small
// devices, so that CI runs each one in seconds and a benchmark that breaks fails
// the build), a watchdog that ends a benchmark stuck anywhere with a message
// instead of letting it hang, bounded waits, and figures printed beside their goal.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Options {
  bool quick = false;
};

// `--quick` anywhere on the command line; other arguments are the program's own.
inline Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--quick") == 0) options.quick = true;
  return options;
}

// Ends the program with a message and exit status 1.
[[noreturn]] inline void Fail(const std::string& program, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: FAILED: %s\n", program.c_str(), message.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// The bound on a whole benchmark: past `limit` it fails, naming the phase it was
// in. Phases are set by the benchmark as it goes ("8 x 8 read, fast mode").
class Watchdog {
 public:
  Watchdog(std::string program, std::chrono::seconds limit)
      : program_(std::move(program)), limit_(limit), thread_([this] { Run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void Phase(std::string phase) {
    std::lock_guard lock(mutex_);
    phase_ = std::move(phase);
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, limit_, [this] { return stop_; })) return;
    Fail(program_, "did not finish within " + std::to_string(limit_.count()) + " s" +
                       (phase_.empty() ? std::string() : " (stuck in: " + phase_ + ")"));
  }

  std::string program_;
  std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::string phase_;
  std::thread thread_;
};

// Polls `done` every `poll` until it holds (true) or `limit` has passed (false).
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
                    std::chrono::microseconds poll = std::chrono::microseconds(200)) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
  return true;
}

// One figure beside its goal: "  what: 12.3 ms (goal <= 16 ms: met)".
// A figure over its goal is said, not failed: a loaded machine may miss a goal,
// a benchmark that breaks fails through Fail.
inline void Figure(const char* what, double value, const char* unit, double goal, const char* goal_text = "<=") {
  const bool met = std::strcmp(goal_text, ">=") == 0 ? value >= goal : value <= goal;
  std::printf("  %s: %.2f %s (goal %s %g %s: %s)\n", what, value, unit, goal_text, goal, unit,
              met ? "met" : "MISSED");
  std::fflush(stdout);
}

// The machine's own scheduling noise, measured beside a figure: a thread that
// sleeps 1 ms at a time notes how late it wakes. What a benchmark's thread waits
// beyond this is its own doing; up to this, the machine's.
class SchedulingNoise {
 public:
  SchedulingNoise() : thread_([this] { Run(); }) {}
  ~SchedulingNoise() { Stop(); }
  SchedulingNoise(const SchedulingNoise&) = delete;
  SchedulingNoise& operator=(const SchedulingNoise&) = delete;
  // Stops measuring; the worst lateness seen, in ms.
  double Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    return worst_us_.load() / 1000.0;
  }

 private:
  void Run() {
    while (running_) {
      const auto start = Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const auto late = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start) -
                        std::chrono::milliseconds(1);
      if (late.count() > worst_us_.load()) worst_us_ = late.count();
    }
  }
  std::atomic<bool> running_{true};
  std::atomic<long long> worst_us_{0};
  std::thread thread_;
};

}  // namespace velmora::bench
