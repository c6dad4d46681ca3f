#pragma once
// Several lines worked at once, as backup, restore and drift do: each line
// has its own link engine (with its threads), its own flows and fast-mode
// fall-back, and runs in a thread of its own, so that a serial server that
// drops one line ends only that line's work. What a line prints goes out a
// whole line at a time, named by its port.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/flow_session.h"
#include "link/device_link.h"
#include "model/program_settings.h"

namespace velmora::cli {

struct FleetLine {
  std::string port;
  std::shared_ptr<DeviceLink> uart;
  std::unique_ptr<FlowSession> session;
  // Why the line could not be worked at all (it did not open, its scan did
  // not run); empty when it was scanned.
  std::string error;
};

struct FleetOptions {
  std::vector<std::string> ports;
  int baud = 115200;
  ProgramSettings settings;
  bool parallel = true;  // --sequential: one line after the other
  // The devices each line holds, by port: its scan ends once they are known
  // (a port not named: the whole scan time).
  std::map<std::string, int> expected;
};

// The options every fleet command takes besides its own: --port (repeatable),
// --baud, --time, the pacing (--design-timing, --gap-ms) and --sequential.
KnownOptions FleetScanOptions(KnownOptions own);
// Reads them; false with `exit` set (usage) when they are wrong. With
// `ports_required` false no --port is fine (the manifest names the lines).
bool ReadFleetOptions(const Command* command, const Args& args, bool ports_required, FleetOptions& options,
                      int& exit);

// Opens and scans each line, then runs `work` on it (not for a line that did
// not open or scan), every line in its own thread unless !options.parallel.
// Returns the lines in the order of options.ports.
std::vector<FleetLine> RunLines(const FleetOptions& options, const std::function<void(FleetLine&)>& work);

// Writes `text` (one or more whole lines) to stderr without being cut by
// another line's output.
void SayOnStderr(const std::string& text);
// "DSP-1 (01 23 45 67 89 AB CD EF) at address 2 on /dev/ttyUSB0"
std::string DeviceOnLine(const FleetLine& line, const DeviceRecord& device);

}  // namespace velmora::cli
