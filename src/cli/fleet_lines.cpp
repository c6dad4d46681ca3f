/*
 * Opens, scans and works several serial lines, each into its own FleetLine. ReadFleetOptions
 * checks the ports, baud and flow settings and installs the interrupt handler. RunLines then
 * builds one FleetLine per port, and OpenAndScanLine opens and scans each one. The caller's `work`
 * runs only on lines whose `error` stayed empty, either in turn or with one thread per line. All
 * lines share one state: the mutex that SayOnStderr holds, so that text from different threads
 * reaches stderr whole.
 */
#include "cli/fleet_lines.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "cli/cli_environment.h"
#include "cli/cli_settings.h"
#include "cli/flow_command.h"
#include "cli/link_session.h"
#include "protocol/fast_mode.h"

namespace velmora::cli {

namespace {

// A function-local static, so every thread locks the same mutex, which is built on first use.
std::mutex& OutputLock() {
  static std::mutex lock;
  return lock;
}

void OpenAndScanLine(const FleetOptions& options, FleetLine& line, bool shared_terminal) {
  LinkOpening opening = Environment().open_link(line.port, options.baud);
  const OpenResult& opened = opening.result;
  line.uart = std::move(opening.link);
  // Failure leaves `error` set, so RunLines skips `work` for this line; the other lines carry on.
  if (!opened || !line.uart) {
    line.error = "cannot open " + line.port + ": " + DescribeOpenResult(opened);
    // The system error text is added only when the opener reported an errno.
    if (opened.system_errno != 0) line.error += std::string(" [") + std::strerror(opened.system_errno) + "]";
    SayOnStderr("velmora-cli: " + line.error + "\n");
    return;
  }
  line.uart->SetTiming(protocol::LinkTimingFor(options.settings));
  line.session = std::make_unique<FlowSession>(*line.uart, options.settings);
  line.session->set_list_on_stderr(false);
  // With more than one line, progress is kept off the terminal so that lines' progress output does
  // not mix.
  if (shared_terminal) line.session->set_progress_on_terminal(false);
  line.session->set_line_label(line.port);
  const auto expected = options.expected.find(line.port);
  // A port absent from `expected` scans with 0 expected devices.
  if (!line.session->Scan(expected == options.expected.end() ? 0 : expected->second)) {
    line.error = "the scan of " + line.port + " did not run";
    return;
  }
  std::string list;
  // The whole listing is built first and written in one SayOnStderr call, so other lines' output
  // cannot land between its rows.
  for (const DeviceRecord& r : line.session->devices())
    list += "  " + line.port + "\t" + DeviceLine(r, line.session->settings().config_code_page) + "\n";
  SayOnStderr(list);
}

}  // namespace

KnownOptions FleetScanOptions(KnownOptions own) {
  own.with_value.insert({"port", "baud", "time", "gap-ms"});
  own.flags.insert({"fast", "design-timing", "sequential", "json"});
  return own;
}

bool ReadFleetOptions(const Command* command, const Args& args, bool ports_required, FleetOptions& options,
                      int& exit) {
  options.settings = CliProgramSettings();
  options.baud = static_cast<int>(options.settings.config_baud);
  if (const auto it = args.repeated.find("port"); it != args.repeated.end()) options.ports = it->second;
  for (const std::string& port : options.ports)
    if (port.empty()) {
      exit = UsageError(command, "--port names a line; it cannot be empty");
      return false;
    }
  // Each port is compared with every earlier one: for ports a, b, a the check at i=2, j=0 reports
  // "--port a is given twice".
  for (std::size_t i = 0; i < options.ports.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (options.ports[i] == options.ports[j]) {
        exit = UsageError(command, "--port " + options.ports[i] + " is given twice");
        return false;
      }
  if (ports_required && options.ports.empty()) {
    exit = UsageError(command, "--port is required (repeat it for each line)");
    return false;
  }
  if (const auto baud = args.value("baud")) {
    const auto value = ParseNumber(*baud, 50, 4000000);
    if (!value) {
      exit = UsageError(command, "--baud must be a rate such as 9600 or 115200, not '" + *baud + "'");
      return false;
    }
    options.baud = static_cast<int>(*value);
  }
  if (!ReadFlowSettings(command, args, options.settings, exit)) return false;
  options.parallel = !args.has("sequential");
  // The interrupt handler is installed only once every option has been accepted.
  StopCleanlyOnInterrupt();
  return true;
}

std::vector<FleetLine> RunLines(const FleetOptions& options, const std::function<void(FleetLine&)>& work) {
  std::vector<FleetLine> lines(options.ports.size());
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i].port = options.ports[i];
  const bool shared_terminal = lines.size() > 1;
  auto run = [&](FleetLine& line) {
    OpenAndScanLine(options, line, shared_terminal);
    if (line.error.empty()) work(line);
  };
  // Runs every line in the calling thread, in port order, when --sequential is given, when there
  // is one line, or when the clock is not real time.
  if (!options.parallel || lines.size() == 1 || !Clock().real_time()) {
    for (FleetLine& line : lines) run(line);
    return lines;
  }
  std::vector<std::thread> threads;
  threads.reserve(lines.size());
  // std::ref hands each thread its own element; `lines` is never resized after this, so the
  // references stay valid until the joins.
  for (FleetLine& line : lines) threads.emplace_back(run, std::ref(line));
  for (std::thread& t : threads) t.join();
  return lines;
}

void SayOnStderr(const std::string& text) {
  // Empty text returns before taking the lock.
  if (text.empty()) return;
  std::lock_guard<std::mutex> hold(OutputLock());
  // The flush happens under the lock, so this text is out before another thread writes.
  std::fwrite(text.data(), 1, text.size(), Err());
  std::fflush(Err());
}

std::string DeviceOnLine(const FleetLine& line, const DeviceRecord& device) {
  return line.session->Shown(device) + " (" + device.ChipIdText() + ") at address " +
         std::to_string(device.address) + " on " + line.port;
}

}  // namespace velmora::cli
