/*
 * Runs the emulator and the console's device flows against each other in real time. EmulatedLine
 * starts velmora-sim's runner from a SimConfig, runs it on its own thread until a byte arrives on
 * its stop pipe, and passes control commands over a Unix socket. LiveConsole opens a CUart at
 * 115200 baud and drives the flows from a real-time TickScheduler. Scan, ScanFor and RunSequence
 * each start one flow, then run the timers until it finishes or times out.
 */
#include "live_line.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/serial/any_port.h"

namespace velmora::testing {

// `control_dir_` is declared first, so the directory exists before the path is built from it. A
// runner that fails to start aborts the test binary after printing why.
EmulatedLine::EmulatedLine(std::vector<sim::DeviceSetup> devices, std::string store_dir,
                           sim::EffectsShape effects) {
  control_path_ = (control_dir_ / "control").string();
  sim::SimConfig config;
  config.devices = std::move(devices);
  config.control_path = control_path_;
  config.store_dir = std::move(store_dir);
  config.line.effects = effects;
  runner_ = std::make_unique<sim::SimRunner>(std::move(config));
  if (auto started = runner_->Start(); !started) {
    std::fprintf(stderr, "emulator: %s\n", started.error.c_str());
    std::abort();
  }
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) std::abort();
}

// Stopping first ensures the runner's thread is joined before the runner and its pipe are
// destroyed.
EmulatedLine::~EmulatedLine() {
  Stop();
  runner_.reset();
  close(stop_pipe_[0]);
  close(stop_pipe_[1]);
}

void EmulatedLine::Run() {
  thread_ = std::thread([this] { runner_->Run(stop_pipe_[0]); });
}

// A single byte on the pipe is what ends `Run` on the runner's thread. Without it, join would wait
// forever.
void EmulatedLine::Stop() {
  if (!thread_.joinable()) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(stop_pipe_[1], &byte, 1);
  thread_.join();
}

// Each call opens a new connection and reads one byte at a time up to the newline. If the
// connection fails, the reply is the empty string.
std::string EmulatedLine::Control(const std::string& command) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", control_path_.c_str());
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string line = command + "\n";
    [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') reply += c;
  }
  close(fd);
  return reply;
}

// Devices share the first seven chip bytes and differ only in `chip_tag`, so tags must be
// distinct. Each device answers with a 1 ms latency.
sim::DeviceSetup LineDevice(const std::string& name, std::uint8_t chip_tag, int inputs, int outputs) {
  sim::DeviceSetup device;
  device.name = name;
  device.chip_id = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, chip_tag};
  device.inputs = inputs;
  device.outputs = outputs;
  device.latency = 1 * sim::kMillis;
  return device;
}

// Member order matters: `flows` is declared after `uart`, the lists and `timers`, all of which it
// holds. A tty that fails to open aborts.
LiveConsole::LiveConsole(const std::string& tty, std::unique_ptr<Port> port)
    : uart(port ? std::move(port) : std::make_unique<AnyPort>()),
      timers([this](std::uint32_t id) { flows.OnTimer(id); }),
      flows(protocol::FlowContext{uart, devices, placeholder, settings, bands, timers, *this}) {
  if (!uart.Open(tty, 115200)) std::abort();
}

// `done` is checked once more after the loop, so a time-out gives false unless the flow finished
// at the last moment.
bool LiveConsole::RunUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  timers.RunRealTime([&] { return done() || std::chrono::steady_clock::now() > deadline; });
  return done();
}

void LiveConsole::OnDeviceFound(const DeviceRecord&) {
  found_after_s.push_back(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - scan_started).count());
}

// Meter polls are stopped first. The wait allows the scan's factor times the scan time, plus 6000
// ms (a 3000 ms scan waits factor × 3000 + 6000 ms).
void LiveConsole::Scan(std::uint32_t scan_time_ms) {
  settings.config_scan_time = scan_time_ms;
  scan_started = std::chrono::steady_clock::now();
  found_after_s.clear();
  protocol::ScanMachine& scan = flows.scan();
  flows.meters().Stop();
  scan.BeginNewScan();
  scan.Launch();
  // A scan still finding devices goes on up to twice its scan time.
  RunUntil([&] { return scan.finished(); },
           protocol::ScanMachine::kMaxScanTimeFactor * static_cast<int>(scan_time_ms) + 6000);
}

// Launching with `count` ends the scan once that many devices are recorded. The 45 s budget only
// stops a stuck scan, and Abort cleans up when the wait ran out.
void LiveConsole::ScanFor(std::size_t count) {
  constexpr std::uint32_t kNoBudgetMs = 45000;  // only ends a scan that cannot finish
  settings.config_scan_time = kNoBudgetMs;
  scan_started = std::chrono::steady_clock::now();
  found_after_s.clear();
  protocol::ScanMachine& scan = flows.scan();
  flows.meters().Stop();
  scan.BeginNewScan();
  scan.Launch(static_cast<int>(count));
  RunUntil([&] { return scan.finished(); }, static_cast<int>(kNoBudgetMs) + 6000);
  scan.Abort();
}

// The pre-delay depends on the kind. Meters are stopped afterwards so that their polls do not keep
// the line busy for the next step.
bool LiveConsole::RunSequence(protocol::SequenceKind kind, DeviceRecord& device) {
  protocol::TransferSequence& sequence = flows.sequence();
  sequence.Start(kind == protocol::SequenceKind::kWriteAll ? protocol::kWriteAllPreDelayMs
                                                           : protocol::kSyncPreDelayMs,
                 kind, device);
  const bool ended = RunUntil([&] { return sequence.done(); }, 120000);
  flows.meters().Stop();
  return ended && !sequence.failed();
}

}  // namespace velmora::testing
