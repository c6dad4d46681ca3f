// velmora-cli backup: every device on one or more lines read into a folder,
// one scan per line and the lines in parallel, with a manifest that restore
// and drift go by.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/backup_folder.h"
#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/fleet_lines.h"
#include "cli/flow_command.h"
#include "cli/json_text.h"
#include "cli/manifest.h"
#include "cli/terminal_text.h"
#include "model/parameter_file.h"
#include "model/wire_text.h"
#include "platform/profile/held_folder.h"
#include "platform/profile/profile_file.h"

namespace velmora::cli {

namespace fs = std::filesystem;

namespace {

// Measured on the environment's clock, so under a VirtualClock the seconds are virtual time.
double SecondsSince(std::int64_t start_ms) {
  return static_cast<double>(Clock().NowMs() - start_ms) / 1000.0;
}

// "design" whenever fast mode is off; otherwise FellBack for this chip id tells whether the device
// needed the design timing.
std::string TimingUsed(const FlowSession& session, const DeviceRecord& device) {
  if (!session.settings().fast_mode) return "design";
  return session.FellBack(device.chip_id) ? "fast, fell back to design" : "fast";
}

// Reads one device into its file; the entry says how it went.
void BackUpDevice(FleetLine& line, DeviceRecord& device, const profile::HeldFolder& folder, ManifestDevice& entry) {
  FlowSession& session = *line.session;
  const std::string& code_page = session.settings().config_code_page;
  entry.line = line.port;
  entry.address = device.address;
  entry.chip_id = device.ChipIdText();
  entry.name = DecodeWireText(device.name, code_page);
  entry.inputs = device.channel_count[0];
  entry.outputs = device.channel_count[1];
  // ok stays false until the file has been written and read back; every other path leaves error
  // set instead.
  entry.ok = false;
  // A lost line is checked first, then an address conflict; in either case no read is tried.
  if (session.port_lost()) {
    entry.error = "the line went away before it was read";
  } else if (device.sync == SyncState::kAddressConflict) {
    entry.error = "two devices answer its address; scan the line again";
  } else {
    // Started before the read, so seconds covers the read, the write and the read-back.
    const std::int64_t started = Clock().NowMs();
    entry.time = UtcTimestamp();
    if (!session.RunSequence(protocol::SequenceKind::kReadAll, device)) {
      entry.error = session.port_lost() ? "the line went away during the read"
                                        : "the read did not finish: the device stopped answering";
    } else {
      device.sync = SyncState::kInSync;
      entry.file = BackupFileName(entry.chip_id, entry.name);
      std::string written;
      bool existed = false;
      // Written as a name inside the held folder: nothing planted there is followed.
      if (const profile::Status status = folder.WriteFile(entry.file, ParameterFileText(device)); !status.ok) {
        entry.error = status.reason;
      } else if (const profile::Status read = folder.ReadFile(entry.file, written, existed, profile::kMaxProfileBytes);
                 !read.ok || !existed) {
        entry.error = existed ? read.reason : "cannot read " + folder.Shown(entry.file) + " back: it is gone";
      } else {
        entry.ok = true;
        entry.sha256 = Sha256Hex(written);
        entry.timing = TimingUsed(session, device);
        entry.seconds = SecondsSince(started);
      }
    }
  }
  // A failed entry carries no file name, so neither the manifest nor the summary points at a
  // partial file.
  if (!entry.ok) entry.file.clear();
  SayOnStderr(entry.ok ? "backup: " + DeviceOnLine(line, device) + ": read into " + EscapeControls(entry.file) + "\n"
                       : "backup: " + DeviceOnLine(line, device) + ": FAILED: " + EscapeControls(entry.error) + "\n");
}

// One tab-separated row per device, then one row per failed line with dashes in the device
// columns; a failed line can still have device rows above.
void PrintSummary(const Manifest& manifest) {
  for (const ManifestDevice& d : manifest.devices)
    std::fprintf(Out(), "%s\t%s\t%u\t%s\t%s\t%ux%u\t%s\n", d.ok ? "ok" : "failed", d.line.c_str(), d.address,
                 d.chip_id.c_str(), EscapeControls(d.name).c_str(), d.inputs, d.outputs,
                 EscapeControls(d.ok ? d.file : d.error).c_str());
  for (const ManifestLine& l : manifest.lines)
    if (!l.ok) std::fprintf(Out(), "failed\t%s\t-\t-\t-\t-\t%s\n", l.port.c_str(), EscapeControls(l.error).c_str());
}

}  // namespace

int RunBackup(int argc, char** argv) {
  const Command* self = FindCommand("backup");
  const ParseResult parsed = ParseArgs(argc, argv, 1, FleetScanOptions({{"out", "expect"}, {}}));
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (!parsed.args.positionals.empty()) return UsageError(self, "backup takes no words besides its options");
  int exit = kExitOk;
  FleetOptions options;
  // On failure ReadFleetOptions has already set exit, which is returned as it is.
  if (!ReadFleetOptions(self, parsed.args, true, options, exit)) return exit;
  std::string error;
  const auto expected = ReadExpected(parsed.args, error);
  if (!expected) return UsageError(self, error);
  // Only a positive count is set, and it applies to every port alike.
  if (*expected > 0)
    for (const std::string& port : options.ports) options.expected[port] = *expected;
  const auto out = parsed.args.value("out");
  if (!out || out->empty()) return UsageError(self, "--out DIR is required");

  // A backup takes minutes: find out first whether its files can be kept.
  profile::Status status;
  // The folder is opened and probed before any line is opened, so an unusable --out fails at once
  // instead of after the reads.
  const auto held = OpenBackupFolder(*out, UtcFolderStamp(), status);
  if (!held) {
    std::fprintf(Err(), "velmora-cli: %s\n", EscapeControls(status.reason).c_str());
    return kExitFailed;
  }
  const profile::HeldFolder& folder = *held;
  if (const profile::Status writable = folder.ProbeWritable(); !writable.ok) {
    std::fprintf(Err(), "velmora-cli: %s\n", EscapeControls(writable.reason).c_str());
    return kExitFailed;
  }
  // OpenBackupFolder chose a folder other than --out; the message says where the files go.
  if (folder.path() != fs::path(*out))
    std::fprintf(Err(), "backup: %s holds an earlier backup or one at work; this one goes into %s\n",
                 EscapeControls(*out).c_str(), EscapeControls(folder.path().string()).c_str());

  Manifest manifest;
  manifest.created = UtcTimestamp();
  manifest.program = std::string("velmora-cli ") + VELMORA_VERSION;
  const std::int64_t started = Clock().NowMs();
  // Each line fills only its own slot.
  std::vector<std::vector<ManifestDevice>> per_line(options.ports.size());
  std::vector<FleetLine> lines = RunLines(options, [&](FleetLine& line) {
    // The slot is found by matching the port in options.ports, so the results keep the order the
    // ports were given, whatever order the lines finish in.
    std::size_t slot = 0;
    while (options.ports[slot] != line.port) ++slot;
    DeviceList& devices = line.session->devices();
    per_line[slot].resize(devices.size());
    // The devices on one line are read one after another, in the scan's order.
    for (std::size_t i = 0; i < devices.size(); ++i) BackUpDevice(line, devices[i], folder, per_line[slot][i]);
  });

  bool all_ok = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ManifestLine entry;
    entry.port = lines[i].port;
    // session is checked because a line that failed to open may have none.
    entry.devices_found = lines[i].session ? static_cast<int>(lines[i].session->devices().size()) : 0;
    // An open error, a lost line or an empty scan marks the line failed; all_ok also needs every
    // device entry to be ok.
    if (!lines[i].error.empty()) {
      entry.ok = false;
      entry.error = lines[i].error;
    } else if (lines[i].session->port_lost()) {
      entry.ok = false;
      entry.error = "the line went away";
    } else if (entry.devices_found == 0) {
      entry.ok = false;
      entry.error = "the scan found no device";
    }
    all_ok = all_ok && entry.ok;
    manifest.lines.push_back(entry);
    // Devices are moved out of per_line, which is not used afterwards.
    for (ManifestDevice& d : per_line[i]) {
      all_ok = all_ok && d.ok;
      manifest.devices.push_back(std::move(d));
    }
  }
  // The manifest is written only after every line is done; if it cannot be written, the run fails
  // even though the device files are stored.
  if (const profile::Status written = folder.WriteFile(kManifestName, ManifestText(manifest)); !written.ok) {
    std::fprintf(Err(), "velmora-cli: %s\n", EscapeControls(written.reason).c_str());
    return kExitFailed;
  }
  std::size_t saved = 0;
  for (const ManifestDevice& d : manifest.devices) saved += d.ok ? 1 : 0;
  const double seconds = SecondsSince(started);
  std::fprintf(Err(), "backup: %zu of %zu device%s on %zu line%s saved in %s in %.1f s%s\n", saved,
               manifest.devices.size(), manifest.devices.size() == 1 ? "" : "s", lines.size(),
               lines.size() == 1 ? "" : "s", EscapeControls(folder.path().string()).c_str(), seconds, all_ok ? "" : "; not all succeeded");
  // The manifest text is added without JsonString, unlike the folder path.
  if (parsed.args.has("json"))
    std::fprintf(Out(), "%s\n", JsonObject()
                            .Add("folder", JsonString(folder.path().string()))
                            .Add("ok", JsonBool(all_ok))
                            .Add("seconds", JsonFixed(seconds, 1))
                            .Add("manifest", ManifestText(manifest))
                            .Text()
                            .c_str());
  else
    PrintSummary(manifest);
  // Any failed line or device, including a line whose scan found nothing, gives kExitFailed.
  return all_ok ? kExitOk : kExitFailed;
}

}  // namespace velmora::cli
