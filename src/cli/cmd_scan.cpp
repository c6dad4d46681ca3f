// velmora-cli scan: find the devices on the line, one line each on stdout.
#include <cstdio>

#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/flow_command.h"
#include "cli/json_reports.h"

namespace velmora::cli {

// Lists what the scan found on stdout: one DeviceLine per device, or a single JSON document. A
// scan that finds nothing still exits 0 with an empty list.
int RunScan(int argc, char** argv) {
  const Command* self = FindCommand("scan");
  const ParseResult parsed = ParseArgs(argc, argv, 1, ScanOptions({{}, {"json"}}));
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (!parsed.args.positionals.empty()) return UsageError(self, "scan takes no file or bytes");
  int exit = kExitOk;
  // list_on_stderr is false because this function itself prints the devices, on stdout.
  auto line = OpenAndScan(self, parsed.args, exit, /*list_on_stderr=*/false);
  if (!line) return exit;
  // Names are rendered in the settings' config code page, for both the text and the JSON form.
  const std::string& code_page = line->session->settings().config_code_page;
  if (parsed.args.has("json")) {
    std::fprintf(Out(), "%s\n", ScanJson(line->session->devices(), code_page).c_str());
    return kExitOk;
  }
  for (const DeviceRecord& r : line->session->devices()) std::fprintf(Out(), "%s\n", DeviceLine(r, code_page).c_str());
  return kExitOk;
}

}  // namespace velmora::cli
