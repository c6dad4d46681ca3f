/*
 * Reads the options of commands that work one scanned line and builds the scanned line they use.
 * OpenAndScan takes one of three paths. With CheckingOnly set, it only checks the options and
 * returns nothing. With SharedLine set, UseSharedLine reapplies this step's pacing and --device to
 * that line. Otherwise it reads the line, flow and --expect options, installs the interrupt
 * handler, opens the link, sets its timing from the settings, creates a FlowSession and scans.
 * Those two function-local statics and the Interrupted flag set by OnInterrupt are the state
 * shared with other code.
 */
#include "cli/flow_command.h"

#include <csignal>

#include "cli/cli_settings.h"
#include "cli/command.h"
#include "protocol/fast_mode.h"
#include "protocol/scan_machine.h"

namespace velmora::cli {

namespace {
// The handler only sets a flag, and the session reads that flag.
void OnInterrupt(int) { FlowSession::Interrupted() = true; }
}  // namespace

KnownOptions ScanOptions(KnownOptions own) {
  own.with_value.insert({"port", "baud", "time", "device", "expect"});
  return own;
}

// Adds the pacing options, then the plain scan options through ScanOptions.
KnownOptions PacedScanOptions(KnownOptions own) {
  own.with_value.insert("gap-ms");
  own.flags.insert({"fast", "design-timing", "no-verify"});
  return ScanOptions(std::move(own));
}

std::optional<int> ReadExpected(const Args& args, std::string& error) {
  const auto text = args.value("expect");
  // When --expect is absent the result is 0, not nullopt; only bad text is an error.
  if (!text) return 0;
  const auto count = ParseNumber(*text, 1, protocol::ScanMachine::kMaxExpected);
  if (!count) {
    error = "--expect is the number of devices on the line, 1..255, not '" + *text + "'";
    return std::nullopt;
  }
  return static_cast<int>(*count);
}

std::optional<long> ReadAddress(const Args& args, std::string& error) {
  const auto text = args.value("address");
  // --device takes the place of an address. Giving both, or an empty --device, is an error.
  if (const auto device = args.value("device")) {
    if (text || device->empty()) {
      error = text ? "give --address or --device, not both" : "--device names a chip id or a name";
      return std::nullopt;
    }
    return 0;  // the session finds the device by --device after the scan
  }
  if (!text) {
    error = "--address N or --device CHIPID|NAME is required";
    return std::nullopt;
  }
  // Out-of-range text such as "300" yields nullopt and sets `error`.
  const auto address = ParseNumber(*text, 1, 255);
  if (!address) error = "--address is a device address 1..255, not '" + *text + "'";
  return address;
}

bool ReadFlowSettings(const Command* command, const Args& args, ProgramSettings& settings, int& exit) {
  if (const auto time = args.value("time")) {
    // The scan asks on its first tick and hears the first identity on its
    // second, which it only reaches while some scan time is left: a scan time
    // of one tick ends before any device could be heard.
    constexpr long kLeast = protocol::ScanMachine::kTickMs + 1;
    const auto ms = ParseNumber(*time, kLeast, 600000);
    if (!ms) {
      exit = UsageError(command, "--time is the scan time in ms, " + std::to_string(kLeast) + "..600000, not '" +
                                     *time + "'");
      return false;
    }
    settings.config_scan_time = static_cast<std::uint32_t>(*ms);
  }
  return ReadPacing(command, args, settings, exit);
}

bool ReadPacing(const Command* command, const Args& args, ProgramSettings& settings, int& exit) {
  // Fast with verification unless asked otherwise here: the console's
  // remembered choices (Setting.ini) do not change what a script does.
  if (args.has("fast") && args.has("design-timing")) {
    exit = UsageError(command, "give --fast or --design-timing, not both");
    return false;
  }
  // Pacing is rebuilt from this command's flags alone. The gap stays -1 unless --gap-ms gives one.
  settings.fast_mode = !args.has("design-timing");
  settings.verify_after_write = !args.has("no-verify");
  settings.design_timing_devices.clear();
  settings.cycle_gap_ms = -1;
  if (const auto gap = args.value("gap-ms")) {
    const auto ms = ParseNumber(*gap, 0, ProgramSettings::kMaxGapMs);
    if (!ms) {
      exit = UsageError(command, "--gap-ms is the pause between frames in ms, 0..1000, not '" + *gap + "'");
      return false;
    }
    settings.cycle_gap_ms = static_cast<std::int32_t>(*ms);
  }
  return true;
}

void StopCleanlyOnInterrupt() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

// Null means no batch line; when it is set, OpenAndScan reuses the line instead of opening one.
ScannedLine*& SharedLine() {
  static ScannedLine* shared = nullptr;
  return shared;
}

bool& CheckingOnly() {
  static bool checking = false;
  return checking;
}

namespace {

// What UseSharedLine refuses, checked without a line.
bool BatchStepOptionsFit(const Command* command, const Args& args, int& exit) {
  // The link, baud, scan time and expected count are fixed when the batch opens the line, so a
  // step may not give them.
  for (const char* option : {"port", "baud", "time", "expect"})
    if (args.value(option)) {
      exit = UsageError(command, std::string("--") + option + " belongs to the batch, not to its commands");
      return false;
    }
  // A scratch settings object, so the pacing flags are checked without changing any real settings.
  ProgramSettings settings;
  return ReadPacing(command, args, settings, exit);
}

}  // namespace

std::optional<ScannedLine> OpenAndScan(const Command* command, const Args& args, int& exit,
                                       bool list_on_stderr) {
  if (CheckingOnly()) {
    // `exit` becomes kExitChecked only when the options fit; otherwise it keeps the usage code.
    // Either way nothing is returned.
    if (BatchStepOptionsFit(command, args, exit)) exit = kExitChecked;
    return std::nullopt;
  }
  if (ScannedLine* shared = SharedLine()) return UseSharedLine(*shared, command, args, exit);
  LineOptions line;
  std::string error;
  ProgramSettings settings = CliProgramSettings();
  line.baud = static_cast<int>(settings.config_baud);
  if (!ReadLineOptions(args, line, error)) {
    exit = UsageError(command, error);
    return std::nullopt;
  }
  if (!ReadFlowSettings(command, args, settings, exit)) return std::nullopt;
  const auto expected = ReadExpected(args, error);
  if (!expected) {
    exit = UsageError(command, error);
    return std::nullopt;
  }
  // Installed only after every option check has passed, and before the link is opened.
  StopCleanlyOnInterrupt();

  ScannedLine scanned;
  scanned.uart = OpenLink(line);
  if (!scanned.uart) {
    exit = kExitFailed;
    return std::nullopt;
  }
  // Timing is set before `settings` is moved into the session on the next line.
  scanned.uart->SetTiming(protocol::LinkTimingFor(settings));
  scanned.session = std::make_shared<FlowSession>(*scanned.uart, std::move(settings));
  scanned.session->set_list_on_stderr(list_on_stderr);
  // The selector is set before Scan, so the scan can pick the device.
  if (const auto device = args.value("device")) scanned.session->set_device_selector(*device);
  if (!scanned.session->Scan(*expected)) {
    exit = kExitFailed;
    return std::nullopt;
  }
  return scanned;
}

std::optional<ScannedLine> UseSharedLine(ScannedLine& shared, const Command* command, const Args& args, int& exit) {
  if (!BatchStepOptionsFit(command, args, exit)) return std::nullopt;
  ProgramSettings& settings = shared.session->settings();
  // Writes into the shared session's own settings, so each step's pacing replaces the previous
  // step's.
  if (!ReadPacing(command, args, settings, exit)) return std::nullopt;
  shared.uart->SetTiming(protocol::LinkTimingFor(settings));
  // Without --device the selector becomes empty, so one step's device does not carry over to the
  // next.
  shared.session->set_device_selector(args.value("device").value_or(""));
  return shared;
}

}  // namespace velmora::cli
