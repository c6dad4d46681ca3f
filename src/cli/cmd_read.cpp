// velmora-cli read: scan, read one device's whole parameter set, write it to
// a parameter file.
#include <cstdio>

#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/flow_command.h"
#include "cli/json_reports.h"
#include "cli/terminal_text.h"
#include "model/parameter_file.h"
#include "platform/profile/writable_probe.h"

namespace velmora::cli {

int RunRead(int argc, char** argv) {
  const Command* self = FindCommand("read");
  const ParseResult parsed = ParseArgs(argc, argv, 1, PacedScanOptions({{"address", "out"}, {"json"}}));
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (!parsed.args.positionals.empty())
    return UsageError(self, "read takes no words besides its options, not '" +
                                 EscapeControls(parsed.args.positionals[0]) + "'");
  std::string error;
  const auto address = ReadAddress(parsed.args, error);
  if (!address) return UsageError(self, error);
  const auto out = parsed.args.value("out");
  if (!out || out->empty()) return UsageError(self, "--out FILE.ini (or - for standard output) is required");
  const bool json = parsed.args.has("json");
  if (json && *out == "-") return UsageError(self, "--json and --out - would share standard output");
  const bool to_standard_output = *out == "-";

  // A read takes half a minute: find out first whether its result can be kept.
  // The check writes nothing and reads nothing: the output may be a pipe.
  if (const profile::Status writable = to_standard_output ? profile::Status::Ok() : profile::ProbeWritableFile(*out);
      !writable.ok) {
    std::fprintf(Err(), "velmora-cli: %s\n", EscapeControls(writable.reason).c_str());  // it names the file
    return kExitFailed;
  }

  int exit = kExitOk;
  auto line = OpenAndScan(self, parsed.args, exit);
  if (!line) return exit;
  DeviceRecord* device = line->session->DeviceAt(*address);
  if (!device) return kExitFailed;
  const std::int64_t started = Clock().NowMs();
  if (!line->session->RunSequence(protocol::SequenceKind::kReadAll, *device)) {
    // What was read so far is incomplete: no file is written from it.
    std::fprintf(Err(), "Synchronize from device fail\n");
    return kExitFailed;
  }
  device->sync = SyncState::kInSync;
  // The summary names the preset the device runs, as the window marks it.
  if (json) line->session->ReadCurrentPreset(*device);
  if (to_standard_output) {
    const std::string text = ParameterFileText(*device);
    if (std::fwrite(text.data(), 1, text.size(), Out()) != text.size() || std::fflush(Out()) != 0) {
      std::fprintf(Err(), "velmora-cli: cannot write to standard output\n");
      return kExitFailed;
    }
  } else if (const profile::Status written = WriteParameterFile(device, *out); !written.ok) {
    std::fprintf(Err(), "velmora-cli: %s\n", EscapeControls(written.reason).c_str());
    return kExitFailed;
  }
  std::fprintf(Err(), "read device %u (%s) into %s\n", device->address, line->session->Shown(*device).c_str(),
               to_standard_output ? "standard output" : out->c_str());
  if (json) {
    const double seconds = static_cast<double>(Clock().NowMs() - started) / 1000.0;
    std::fprintf(Out(), "%s\n",
                 ReadSummaryJson(*device, line->session->settings().config_code_page, *out, seconds).c_str());
  }
  return kExitOk;
}

}  // namespace velmora::cli
