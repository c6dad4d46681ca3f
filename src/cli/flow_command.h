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

// Shared: a batch runs several commands on one scanned line.
struct ScannedLine {
  std::shared_ptr<DeviceLink> uart;
  std::shared_ptr<FlowSession> session;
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

// --time into the settings, then ReadPacing; false with `exit` set (usage).
bool ReadFlowSettings(const Command* command, const Args& args, ProgramSettings& settings, int& exit);
// --fast/--design-timing, --no-verify and --gap-ms into the settings.
bool ReadPacing(const Command* command, const Args& args, ProgramSettings& settings, int& exit);
// SIGINT and SIGTERM set FlowSession::Interrupted instead of ending the program.
void StopCleanlyOnInterrupt();

// While a batch checks its script before the scan, each command runs up to
// its OpenAndScan, which checks only the options it would read (as
// UseSharedLine does) and then answers kExitChecked instead of opening the
// line: every line's arguments (and where it writes) are checked before
// anything is sent. Files a line reads are read when it runs: an earlier line
// may write them.
bool& CheckingOnly();
inline constexpr int kExitChecked = -1;

// While a batch runs, the line every OpenAndScan hands out instead of opening
// and scanning its own: the commands' own --device, --address and pacing
// apply, --port, --baud and --time are the batch's.
ScannedLine*& SharedLine();
std::optional<ScannedLine> UseSharedLine(ScannedLine& shared, const Command* command, const Args& args, int& exit);

// --expect N, 1..255: the scan ends as soon as N devices are known; 0
// without the option; nothing with `error` set when N is not one.
std::optional<int> ReadExpected(const Args& args, std::string& error);

// --address N, 1..255; or 0 for --device CHIPID|NAME, which the session's
// DeviceAt(0) resolves after the scan.
std::optional<long> ReadAddress(const Args& args, std::string& error);

}  // namespace velmora::cli
