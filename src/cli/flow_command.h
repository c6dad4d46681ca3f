#pragma once
// What the commands that scan share: --port/--baud/--time read, the link
// opened, Ctrl-C turned into a clean stop, the scan run.

#include <memory>
#include <optional>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/flow_session.h"
#include "cli/link_session.h"

namespace velmora::cli {

struct ScannedLine {
  std::unique_ptr<CUart> uart;
  std::unique_ptr<FlowSession> session;
};

// The options every scanning command takes besides its own.
KnownOptions ScanOptions(KnownOptions own);
// ScanOptions plus the pacing of the commands that read or write whole
// devices or poll them: --fast, --gap-ms MS.
KnownOptions PacedScanOptions(KnownOptions own);

// Reads the line and --time options, opens the link and scans. Sets `exit`
// and returns nothing when the command cannot go on (bad arguments: usage;
// no port: failure; Ctrl-C ends the program with status 130). The device
// lines of the scan go to stderr unless the command prints them itself.
std::optional<ScannedLine> OpenAndScan(const Command* command, const Args& args, int& exit,
                                       bool list_on_stderr = true);

// --address N, 1..255; or 0 for --device CHIPID|NAME, which the session's
// DeviceAt(0) resolves after the scan.
std::optional<long> ReadAddress(const Args& args, std::string& error);

}  // namespace velmora::cli
