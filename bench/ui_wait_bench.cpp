// velmora-bench-ui-wait: how long the user-interface thread waits in the link
// engine's Enqueue, PopReply and IsSendQueueEmpty while the meter poll runs, and
// how long an edit takes from the user's hand to the line.
//
// The user-interface thread is played by this program's main thread, with the
// window's timing: a meter poll every 200 ms (take the replies, queue one level
// read, which the device answers and the engine waits 100 ms for), and
//   1. a gain slider dragged for 10 s: a move every 16 ms (a mouse at 60 Hz), each
//      queueing a gain write 1 ms later, as the slider's arming does;
//   2. 100 edits committed by Return: each queues its write 100 ms later (the
//      deferred write) and is timed to its first byte on the emulated line, at
//      design timing (a meter read is followed by the design's 50 ms pause) and
//      in fast mode (the console's default: the fast gap, a meter read every 20 ms).
// The device is a thread on a pseudo-terminal that answers every request at once
// and notes when the first byte of each write arrives. Beside the waits, the
// machine's own scheduling noise over the same run (how late a 1 ms sleep wakes):
// run it with a build beside it to see the engine's share of a stall.
// --quick: a 1 s drag and 5 edits.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "link/frame.h"
#include "link/uart.h"
#include "platform/serial/serial_port.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) || unlockpt(master)) {
      std::perror("posix_openpt");
      std::exit(1);
    }
    slave = ptsname(master);
  }
  ~Pty() { ::close(master); }
};

constexpr std::uint8_t kGainsOpcode = 0x05;   // a write, as the console's gain write
constexpr std::uint8_t kMeterOpcode = 0xD0;   // a level read, answered

// Answers requests at once; notes when the first byte of each write frame
// (told apart by its first payload byte, a sequence number) reached the line.
class Device {
 public:
  explicit Device(int master) : master_(master), thread_([this] { Run(); }) {}
  ~Device() {
    running_ = false;
    thread_.join();
  }
  bool Seen(std::uint8_t sequence, Clock::time_point* when) {
    std::lock_guard lock(mutex_);
    auto found = first_byte_.find(sequence);
    if (found == first_byte_.end()) return false;
    *when = found->second;
    first_byte_.erase(found);
    return true;
  }

 private:
  void Run() {
    Bytes pending;
    Clock::time_point frame_start{};
    std::uint8_t buffer[512];
    while (running_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 1) <= 0 || !(p.revents & POLLIN)) continue;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      const auto now = Clock::now();
      if (pending.empty()) frame_start = now;
      pending.insert(pending.end(), buffer, buffer + n);
      while (pending.size() >= 2 && pending[1] <= pending.size()) {
        if (pending[0] != kFrameHeader || pending[1] < kMinFrameLength) {
          pending.erase(pending.begin());
          continue;
        }
        const std::uint8_t cls = pending[kOffClass];
        if (cls == static_cast<std::uint8_t>(FrameClass::kWrite)) {
          std::lock_guard lock(mutex_);
          first_byte_[pending[kOffOpcode + 1]] = frame_start;
        } else if (cls == static_cast<std::uint8_t>(FrameClass::kRequest)) {
          // The request's payload (its index bytes) repeated, as devices answer.
          Bytes payload(pending.begin() + kOffOpcode + 1, pending.begin() + pending[1] - 1);
          if (payload.size() < 4) payload.resize(4, 0);
          const Bytes reply =
              CommandFrame(FrameClass::kReply, pending[kOffAddress], pending[kOffOpcode]).Raw(payload).Finish();
          if (::write(master_, reply.data(), reply.size()) < 0) return;
        }
        pending.erase(pending.begin(), pending.begin() + pending[1]);
        frame_start = now;
      }
    }
  }
  int master_;
  std::mutex mutex_;
  std::map<std::uint8_t, Clock::time_point> first_byte_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// The user-interface thread's calls into the engine, timed.
struct Waits {
  double enqueue = 0, pop = 0, empty = 0;
  template <class F>
  static auto Timed(double& worst, F&& call) {
    const auto start = Clock::now();
    auto result = call();
    worst = std::max(worst, Ms(Clock::now() - start));
    return result;
  }
  double Worst() const { return std::max({enqueue, pop, empty}); }
};

Bytes GainWrite(std::uint8_t sequence, std::uint8_t value) {
  return CommandFrame(FrameClass::kWrite, 1, kGainsOpcode).Byte(sequence).Byte(value).Finish();
}

// One meter-poll tick: replies taken, the next read queued.
void MeterTick(CUart& uart, Waits& waits) {
  while (Waits::Timed(waits.pop, [&] { return uart.PopReply(); })) {
  }
  Waits::Timed(waits.enqueue, [&] {
    uart.Enqueue(CommandFrame(FrameClass::kRequest, 1, kMeterOpcode).Finish());
    return 0;
  });
}

constexpr const char* kProgram = "velmora-bench-ui-wait";

void BenchDrag(CUart& uart, int seconds) {
  Waits waits;
  bench::SchedulingNoise noise;
  const auto start = Clock::now();
  auto next_meter = start;
  auto next_move = start;
  std::uint8_t value = 0;
  while (Clock::now() - start < std::chrono::seconds(seconds)) {
    const auto now = Clock::now();
    if (now >= next_meter) {
      MeterTick(uart, waits);
      next_meter += std::chrono::milliseconds(200);
    }
    if (now >= next_move) {
      // The slider's 1 ms timer fires and the write is queued.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Waits::Timed(waits.enqueue, [&] {
        uart.Enqueue(GainWrite(0xFF, ++value));
        return 0;
      });
      Waits::Timed(waits.empty, [&] { return uart.IsSendQueueEmpty(); });  // the settings path's check
      next_move += std::chrono::milliseconds(16);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const double noise_ms = noise.Stop();
  std::printf("%d s slider drag with the meter poll (Enqueue %.2f, PopReply %.2f, IsSendQueueEmpty %.2f ms):\n",
              seconds, waits.enqueue, waits.pop, waits.empty);
  bench::Figure("longest wait of the UI thread", waits.Worst(), "ms", 16);
  std::printf("  the machine's own scheduling noise in the same run: a 1 ms sleep woke up to %.2f ms late\n",
              noise_ms);
  // Let the backlog of the drag drain before the next scenario.
  if (!bench::WaitFor([&] { return uart.IsSendQueueEmpty(); }, std::chrono::seconds(10),
                      std::chrono::milliseconds(10)))
    bench::Fail(kProgram, "the drag's frames were not sent within 10 s");
}

// `meter_ms`: the meter poll's tick (200 ms at design timing, 20 ms in fast mode).
void BenchEditToWire(CUart& uart, Device& device, int edits, const char* timing, int meter_ms) {
  Waits waits;
  std::vector<double> latencies, queued_to_line;
  auto next_meter = Clock::now();
  for (int edit = 0; edit < edits; ++edit) {
    const auto sequence = static_cast<std::uint8_t>(edit);
    // The hand lands at a different phase of the meter poll each time.
    const auto typed = Clock::now() + std::chrono::milliseconds(37 * edit % 200);
    const auto armed_until = typed + std::chrono::milliseconds(100);
    bool queued = false;
    Clock::time_point on_line;
    while (true) {
      const auto now = Clock::now();
      if (now >= next_meter) {
        MeterTick(uart, waits);
        next_meter += std::chrono::milliseconds(meter_ms);
      }
      if (!queued && now >= armed_until) {
        uart.Enqueue(GainWrite(sequence, 0));
        queued = true;
      }
      if (queued && device.Seen(sequence, &on_line)) break;
      if (queued && now - armed_until > std::chrono::seconds(2))
        bench::Fail(kProgram, "edit " + std::to_string(edit) + " did not reach the line within 2 s");
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    latencies.push_back(Ms(on_line - typed));
    queued_to_line.push_back(Ms(on_line - armed_until));
  }
  std::sort(queued_to_line.begin(), queued_to_line.end());
  std::sort(latencies.begin(), latencies.end());
  std::printf("edit to wire at %s, %d edits with the meter poll (of which from the queue to the line: median %.1f, "
              "worst %.1f ms):\n",
              timing, edits, queued_to_line[queued_to_line.size() / 2], queued_to_line.back());
  bench::Figure("edit to wire, median", latencies[latencies.size() / 2], "ms", 130);
  bench::Figure("edit to wire, worst", latencies.back(), "ms", 260);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bench::Options options = bench::ParseOptions(argc, argv);
  bench::Watchdog watchdog(kProgram, std::chrono::seconds(options.quick ? 60 : 240));
  Pty pty;
  Device device(pty.master);
  CUart uart(std::make_unique<CSerialPort>());
  if (!uart.Open(pty.slave, 115200)) bench::Fail(kProgram, "cannot open " + pty.slave);
  watchdog.Phase("slider drag");
  BenchDrag(uart, options.quick ? 1 : 10);
  watchdog.Phase("edits to the wire, design timing");
  BenchEditToWire(uart, device, options.quick ? 5 : 100, "design timing", 200);
  watchdog.Phase("edits to the wire, fast mode");
  uart.SetTiming(LinkTiming::Fast());
  BenchEditToWire(uart, device, options.quick ? 5 : 100, "fast mode (the default)", 20);
  return 0;
}
