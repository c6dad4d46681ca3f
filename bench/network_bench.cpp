// velmora-bench-network: a full read and a write-all of one 8 x 8 emulated device
// (default 3 ms latency) at design timing and in fast mode, directly on the
// emulator's pseudo-terminal and through Debian's ser2net in raw mode
// (tcp://127.0.0.1), side by side, with the time the same bytes take on a
// 115200 baud line (10 bits a byte) as the reference; then a scan of eight
// devices in both modes, which must find the same devices. Then the default
// write-all (fast, proven by its read-back) against the design write-all
// without one (the console's behaviour before verification became the
// default). Without ser2net the network column is left out. Prints tables.
// --quick: a 2 x 2 device and a scan of two devices.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "live_line.h"
#include "platform/serial/any_port.h"
#include "protocol/fast_mode.h"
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
  bool fell_back = false;
  double seconds = 0;
  std::size_t bytes = 0;
};

struct Run {
  std::string error;
  Timing read, write, fast_read, fast_write, proven_write;
};

// `verify`: a write-all proven by its read-back (the default), or without it.
Timing Sequence(testing::LiveConsole& console, CountingPort& counter, protocol::SequenceKind kind, bool fast,
                bool verify = false) {
  console.settings.fast_mode = fast;
  console.settings.verify_after_write = verify;
  console.uart.SetTiming(protocol::LinkTimingFor(console.settings));
  const std::size_t before = counter.Total();
  const auto start = Clock::now();
  Timing t;
  t.ok = console.RunSequence(kind, console.devices[0]);
  t.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  t.bytes = counter.Total() - before;
  t.fell_back = console.flows.sequence().fell_back();
  return t;
}

// One device on a fresh emulated line, reached directly or through ser2net raw.
int g_channels = 8;  // inputs and outputs of the measured device

Run Measure(bool through_ser2net) {
  sim::DeviceSetup device = testing::LineDevice("Bench", 1, g_channels, g_channels);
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
  run.read = Sequence(console, counter, protocol::SequenceKind::kReadAll, false);
  run.write = Sequence(console, counter, protocol::SequenceKind::kWriteAll, false);
  run.fast_read = Sequence(console, counter, protocol::SequenceKind::kReadAll, true);
  run.fast_write = Sequence(console, counter, protocol::SequenceKind::kWriteAll, true);
  run.proven_write = Sequence(console, counter, protocol::SequenceKind::kWriteAll, true, true);
  return run;
}

// Eight devices (8 x 8, 4 x 4, 2 x 6...) at default latency, scanned for 8 s:
// the chip ids found, in address order, and the time to the last one.
struct ScanResult {
  std::vector<std::string> found;
  double last_s = 0;
};
ScanResult ScanLine(bool fast, int count, std::uint32_t scan_time_ms) {
  std::vector<sim::DeviceSetup> devices;
  const int shapes[3][2] = {{8, 8}, {4, 4}, {2, 6}};
  for (int i = 0; i < count; ++i) {
    devices.push_back(testing::LineDevice("DSP-" + std::to_string(i + 1), static_cast<std::uint8_t>(i + 1),
                                          shapes[i % 3][0], shapes[i % 3][1]));
    devices.back().latency = 3 * sim::kMillis;
  }
  testing::EmulatedLine emulator(devices);
  emulator.Run();
  testing::LiveConsole console(emulator.tty());
  console.settings.fast_mode = fast;
  console.uart.SetTiming(protocol::LinkTimingFor(console.settings));
  console.Scan(scan_time_ms);
  ScanResult result;
  for (const DeviceRecord& r : console.devices) result.found.push_back(r.ChipIdText());
  std::sort(result.found.begin(), result.found.end());
  if (!console.found_after_s.empty()) result.last_s = console.found_after_s.back();
  return result;
}

std::string Cell(const Timing& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s%s", t.seconds, !t.ok ? " FAILED" : t.fell_back ? " (fell back)" : "");
  return text;
}

void Row(const char* what, const Timing& design, const Timing& fast, const Timing* net_design,
         const Timing* net_fast) {
  const double line_time = static_cast<double>(design.bytes) * 10.0 / kBaud;
  std::printf("| %-10s | %-12s | %-18s | %-14s | %-18s | %6zu | %7.2f s | %5.1fx |\n", what, Cell(design).c_str(),
              Cell(fast).c_str(), net_design ? Cell(*net_design).c_str() : "-",
              net_fast ? Cell(*net_fast).c_str() : "-", design.bytes, line_time, fast.seconds / line_time);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bench::Options options = bench::ParseOptions(argc, argv);
  bench::Watchdog watchdog("velmora-bench-network", std::chrono::seconds(options.quick ? 120 : 600));
  if (options.quick) g_channels = 2;
  watchdog.Phase("the device on the pty");
  const Run direct = Measure(false);
  if (!direct.error.empty()) bench::Fail("velmora-bench-network", "pty: " + direct.error);
  watchdog.Phase("the device through ser2net");
  Run network;
  if (testing::Ser2netServer::Program().empty()) {
    network.error = "ser2net is not installed (scripts/install-deps.sh installs it)";
  } else {
    network = Measure(true);
  }
  const bool with_network = network.error.empty();
  std::printf("One %d x %d device, 3 ms latency; design timing against fast mode (gap %d ms);\n"
              "line time = the design run's bytes x 10 / 115200; x = fast on the pty / line time (goal <= 2.0x).\n"
              "Each time includes the pre-delay.\n\n",
              g_channels, g_channels, LinkTiming::kFastGapMs);
  const std::string shape = std::to_string(g_channels) + " x " + std::to_string(g_channels);
  std::printf("| %-10s | %-12s | %-18s | %-14s | %-18s | %6s | %9s | %6s |\n", shape.c_str(), "pty design",
              "pty fast", "ser2net design", "ser2net fast", "bytes", "line time", "x");
  std::printf("|------------|--------------|--------------------|----------------|--------------------|--------|-----------|--------|\n");
  Row("full read", direct.read, direct.fast_read, with_network ? &network.read : nullptr,
      with_network ? &network.fast_read : nullptr);
  Row("write-all", direct.write, direct.fast_write, with_network ? &network.write : nullptr,
      with_network ? &network.fast_write : nullptr);
  if (!with_network) std::printf("\nser2net raw: %s\n", network.error.c_str());
  if (direct.read.bytes != direct.fast_read.bytes || direct.write.bytes != direct.fast_write.bytes)
    std::printf("\nbytes in fast mode: read %zu, write-all %zu (retries differ)\n", direct.fast_read.bytes,
                direct.fast_write.bytes);

  if (!direct.read.ok || !direct.write.ok || !direct.fast_read.ok || !direct.fast_write.ok)
    bench::Fail("velmora-bench-network", "a read or write-all on the pty failed");

  // The goal: the default write-all, proven, in about 7 s against 32 s.
  std::printf("\nWrite-all of 8 x 8: the default (fast mode, read back) against the design write-all "
              "without a read-back\n\n");
  std::printf("| %-9s | %-18s | %-24s | %-16s | %-24s |\n", "8 x 8", "pty design, unread", "pty default (verified)",
              "ser2net design", "ser2net default");
  std::printf("|-----------|--------------------|--------------------------|------------------|--------------------------|\n");
  std::printf("| %-9s | %-18s | %-24s | %-16s | %-24s |\n", "write-all", Cell(direct.write).c_str(),
              Cell(direct.proven_write).c_str(), with_network ? Cell(network.write).c_str() : "-",
              with_network ? Cell(network.proven_write).c_str() : "-");
  std::printf("| %-9s | %-18s | %-24s | %-16s | %-24s |\n", "goal", "(today: ~32 s)", "about 7 s", "(today: ~32 s)",
              "about 7 s");

  watchdog.Phase("scans");
  const int count = options.quick ? 2 : 8;
  const std::uint32_t scan_time_ms = options.quick ? 2000 : 8000;
  const ScanResult design_scan = ScanLine(false, count, scan_time_ms);
  const ScanResult fast_scan = ScanLine(true, count, scan_time_ms);
  std::printf("\nScan of %d devices (%.0f s): design found %zu (last after %.1f s), fast found %zu (last after "
              "%.1f s): %s (goal: all %d, the same in both modes)\n",
              count, scan_time_ms / 1000.0, design_scan.found.size(), design_scan.last_s, fast_scan.found.size(),
              fast_scan.last_s, design_scan.found == fast_scan.found ? "the same devices" : "DIFFERENT devices", count);
  return 0;
}
