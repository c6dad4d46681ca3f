// velmora-bench-network: a full read and a write-all of one 8 x 8 emulated device
// (default 3 ms latency) at the console's timing, directly on the emulator's
// pseudo-terminal and through Debian's ser2net in raw mode (tcp://127.0.0.1),
// side by side, with the time the same bytes take on a 115200 baud line (10 bits
// a byte) as the reference. Needs ser2net installed; prints a table.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "live_line.h"
#include "platform/serial/any_port.h"
#include "ser2net_server.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

constexpr double kBaud = 115200.0;

// The programs' port, counting the bytes that cross it each way.
class CountingPort : public Port {
 public:
  OpenResult Open(const std::string& name, int baud) override { return port_.Open(name, baud); }
  void Close() override { port_.Close(); }
  bool IsOpen() const override { return port_.IsOpen(); }
  ReadResult Read(std::span<std::uint8_t> buffer) override {
    const ReadResult r = port_.Read(buffer);
    received += r.count;
    return r;
  }
  std::size_t Write(std::span<const std::uint8_t> bytes) override {
    const std::size_t n = port_.Write(bytes);
    sent += n;
    return n;
  }
  std::size_t Total() const { return sent.load() + received.load(); }

  std::atomic<std::size_t> sent{0}, received{0};

 private:
  AnyPort port_;
};

struct Timing {
  bool ok = false;
  double seconds = 0;
  std::size_t bytes = 0;
};

struct Run {
  std::string error;
  Timing read, write;
};

Timing Sequence(testing::LiveConsole& console, CountingPort& counter, protocol::SequenceKind kind) {
  const std::size_t before = counter.Total();
  const auto start = Clock::now();
  Timing t;
  t.ok = console.RunSequence(kind, console.devices[0]);
  t.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  t.bytes = counter.Total() - before;
  return t;
}

// One device on a fresh emulated line, reached directly or through ser2net raw.
Run Measure(bool through_ser2net) {
  sim::DeviceSetup device = testing::LineDevice("Bench", 1, 8, 8);
  device.latency = 3 * sim::kMillis;
  testing::EmulatedLine emulator({device});
  emulator.Run();
  Run run;
  std::unique_ptr<testing::Ser2netServer> server;
  std::string port = emulator.tty();
  if (through_ser2net) {
    server = std::make_unique<testing::Ser2netServer>(emulator.tty(), testing::Ser2netServer::Mode::kRaw);
    if (!server->ok()) {
      run.error = server->error();
      return run;
    }
    port = server->PortName();
  }
  auto counting = std::make_unique<CountingPort>();
  CountingPort& counter = *counting;
  testing::LiveConsole console(port, std::move(counting));
  console.Scan(2000);
  if (console.devices.size() != 1) {
    run.error = "the scan found " + std::to_string(console.devices.size()) + " devices";
    return run;
  }
  run.read = Sequence(console, counter, protocol::SequenceKind::kReadAll);
  run.write = Sequence(console, counter, protocol::SequenceKind::kWriteAll);
  return run;
}

void Row(const char* what, const Timing& direct, const Timing& network) {
  const double line_time = static_cast<double>(direct.bytes) * 10.0 / kBaud;
  std::printf("| %-22s | %8.1f s%s | %9.1f s%s | %7zu | %8.2f s |\n", what, direct.seconds,
              direct.ok ? "" : " FAILED", network.seconds, network.ok ? "" : " FAILED", direct.bytes,
              line_time);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (testing::Ser2netServer::Program().empty()) {
    std::printf("skipped: ser2net is not installed (scripts/install-deps.sh installs it)\n");
    return 0;
  }
  const Run direct = Measure(false);
  if (!direct.error.empty()) {
    std::printf("direct: %s\n", direct.error.c_str());
    return 1;
  }
  const Run network = Measure(true);
  if (!network.error.empty()) {
    std::printf("ser2net raw: %s\n", network.error.c_str());
    return 1;
  }
  std::printf("One 8 x 8 device, 3 ms latency, console (design) timing; line time = bytes x 10 / 115200\n\n");
  std::printf("| %-22s | %10s | %11s | %7s | %10s |\n", "8 x 8 device", "pty", "ser2net raw", "bytes", "line time");
  std::printf("|------------------------|------------|-------------|---------|------------|\n");
  Row("full read", direct.read, network.read);
  Row("write-all", direct.write, network.write);
  if (direct.read.bytes != network.read.bytes || direct.write.bytes != network.write.bytes)
    std::printf("\nbytes through ser2net: read %zu, write-all %zu (retries differ)\n", network.read.bytes,
                network.write.bytes);
  return 0;
}
