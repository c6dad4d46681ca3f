// velmora-cli dump: scan, read one device's effects image block by block and
// save it unchanged. The file is written only once every block has arrived,
// and then in one go (a new file renamed over the old one), so a device that
// stops answering, or Ctrl-C, never leaves part of an image behind.
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "cli/cli_environment.h"
#include "cli/cli_settings.h"
#include "cli/command.h"
#include "cli/flow_command.h"
#include "cli/terminal_text.h"
#include "model/file_names.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/writable_probe.h"
#include "protocol/effects_dump_job.h"

namespace velmora::cli {

int RunDump(int argc, char** argv) {
  const Command* self = FindCommand("dump");
  const ParseResult parsed = ParseArgs(argc, argv, 1, ScanOptions({{"address", "out", "blocks"}, {}}));
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (!parsed.args.positionals.empty()) return UsageError(self, "dump takes no file besides --out");
  std::string error;
  const auto address = ReadAddress(parsed.args, error);
  if (!address) return UsageError(self, error);
  const auto out = parsed.args.value("out");
  if (!out || out->empty()) return UsageError(self, "--out FILE.bin is required");
  const std::string path = WithExtension(*out, kEffectsDumpExtension);

  ProgramSettings settings = CliProgramSettings();
  std::int32_t blocks = settings.config_effects;
  if (const auto text = parsed.args.value("blocks")) {
    const auto value = ParseNumber(*text, 0, 65536);
    if (!value) return UsageError(self, "--blocks is a number of blocks, 1..65536, not '" + *text + "'");
    blocks = static_cast<std::int32_t>(*value);
  }
  if (protocol::EffectsDumpRefused(blocks)) {
    std::fprintf(Err(), "velmora-cli: %s\n", protocol::EffectsDumpRefusedText(kLanguageEnglish).c_str());
    return kExitRefused;
  }
  // The console's words, and beside them why (the reason names the file).
  if (const profile::Status writable = profile::ProbeWritableFile(path); !writable.ok) {
    std::fprintf(Err(), "velmora-cli: %s: %s\n", protocol::CreateFileFailText(kLanguageEnglish).c_str(),
                 EscapeControls(writable.reason).c_str());
    return kExitFailed;
  }

  int exit = kExitOk;
  auto line = OpenAndScan(self, parsed.args, exit);
  if (!line) return exit;
  FlowSession& session = *line->session;
  DeviceRecord* device = session.DeviceAt(*address);
  if (!device) return kExitFailed;

  const std::int64_t started = Clock().NowMs();
  auto job = std::make_unique<protocol::EffectsDumpJob>(blocks);
  protocol::EffectsDumpJob& dump = *job;
  session.flows().sequence().Start(protocol::kEffectsDumpPreDelayMs, *device, std::move(job));
  const bool ok = session.WaitForSequence(protocol::EffectsDumpWaitText(kLanguageEnglish));
  const double seconds = static_cast<double>(Clock().NowMs() - started) / 1000.0;
  if (!ok) {
    std::fprintf(Err(), "Synchronize from device fail\nvelmora-cli: %d of %d blocks arrived; no file was written\n",
                 dump.done_units(), blocks);
    return kExitFailed;
  }
  const Bytes data = dump.TakeData();
  const profile::Status written = profile::ReplaceFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  if (!written.ok) {
    std::fprintf(Err(), "velmora-cli: %s: %s\n", protocol::CreateFileFailText(kLanguageEnglish).c_str(),
                 EscapeControls(written.reason).c_str());
    return kExitFailed;
  }
  std::fprintf(Err(), "dumped %zu bytes (%d blocks) from device %u (%s) into %s in %.1f s\n", data.size(),
               blocks, device->address, line->session->Shown(*device).c_str(), path.c_str(), seconds);
  return kExitOk;
}

}  // namespace velmora::cli
