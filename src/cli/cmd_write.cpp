// velmora-cli write: scan, load a parameter file into one device's record and
// write the whole record to the device, proven by a read-back unless
// --no-verify (--verify is the default and still accepted).
#include <cstdio>
#include <cstring>
#include <fstream>

#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/flow_command.h"
#include "cli/parameter_file_check.h"
#include "cli/terminal_text.h"
#include "cli/write_verify.h"
#include "model/parameter_file.h"
#include "protocol/write_all_job.h"

namespace velmora::cli {

int RunWrite(int argc, char** argv) {
  const Command* self = FindCommand("write");
  const ParseResult parsed = ParseArgs(argc, argv, 1, PacedScanOptions({{"address"}, {"force", "verify", "no-verify", "json"}}));
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  std::string error;
  const auto address = ReadAddress(parsed.args, error);
  if (!address) return UsageError(self, error);
  if (parsed.args.positionals.size() != 1) return UsageError(self, "give exactly one FILE.ini");
  if (parsed.args.has("json") && parsed.args.has("no-verify"))
    return UsageError(self, "--json is for the verify report, which --no-verify leaves out");
  if (parsed.args.has("verify") && parsed.args.has("no-verify"))
    return UsageError(self, "give --verify or --no-verify, not both");
  if (!ReadExpected(parsed.args, error)) return UsageError(self, error);  // before the file is looked at
  const std::string file = parsed.args.positionals[0];
  // Before spending a scan on it; but while a batch checks its lines, an
  // earlier line may still write the file (read --out), so it is read when
  // its own line runs.
  std::optional<ParameterFileShape> shape;
  if (!CheckingOnly()) {
    shape = CheckParameterFileBeforeScan(file);
    if (!shape) return kExitFailed;
  }

  int exit = kExitOk;
  auto line = OpenAndScan(self, parsed.args, exit);
  if (!line) return exit;
  DeviceRecord* device = line->session->DeviceAt(*address);
  if (!device) return kExitFailed;
  // Nothing is sent before the user knows what the file lacks.
  const ParameterFileRead check = CheckParameterFile(*device, file);
  if (!check.status.ok) {
    std::fprintf(Err(), "velmora-cli: %s\n", EscapeControls(check.status.reason).c_str());  // it names the file
    return kExitFailed;
  }
  // Refused as a file that does not fit is (and as restore refuses it): a
  // check before anything was sent.
  if (!FileContentAccepted(check, file, *device, parsed.args.has("force"))) return kExitRefused;
  if (!FileFitsDevice(*shape, *device, parsed.args.has("force"))) return kExitRefused;
  const ParameterFileRead read = ReadParameterFile(device, file);
  if (!read.status.ok) {
    std::fprintf(Err(), "velmora-cli: %s\n", EscapeControls(read.status.reason).c_str());
    return kExitFailed;
  }
  if (read.clamped_values > 0) {
    std::fprintf(Err(), "velmora-cli: %zu values in %s were out of range and were clamped:",
                 read.clamped_values, file.c_str());
    for (const std::string& key : read.clamped) std::fprintf(Err(), " %s", key.c_str());
    std::fprintf(Err(), "\n");
  }
  const bool ok = line->session->RunSequence(protocol::SequenceKind::kWriteAll, *device);
  return ReportWriteAll(*line->session, *device, ok, file, "the file", parsed.args.has("json")) ? kExitOk
                                                                                                  : kExitFailed;
}

}  // namespace velmora::cli
