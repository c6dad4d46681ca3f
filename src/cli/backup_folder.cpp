/*
 * Holds the steps that restore and drift share. RunOverBackup parses the arguments, opens the
 * backup folder for reading and reads its manifest. It takes the ports, and for restore the
 * expected counts, from the manifest when they are not given. It then runs a callback per line
 * through RunLines, where each chosen device is paired with its file by LoadBackupFile and handed
 * to spec.work. The per-line results are merged, and entries no line showed and selectors that
 * matched nothing are added. The outcomes are printed as text or JSON, and the exit status is
 * derived from them.
 */
#include "cli/backup_folder.h"
#include "cli/cli_environment.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "cli/device_selector.h"
#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "model/parameter_file.h"
#include "model/wire_text.h"
#include "model/parameter_file_shape.h"
#include "platform/profile/held_folder.h"
#include "platform/profile/profile_file.h"

namespace velmora::cli {

namespace fs = std::filesystem;

std::optional<profile::HeldFolder> OpenBackupFolder(const fs::path& out, const std::string& stamp,
                                                    profile::Status& status) {
  auto top = profile::HeldFolder::Open(out, profile::HeldFolder::Use::kWrite, true, status);
  if (!top) return std::nullopt;
  // The lock is held for as long as the folder is: until the backup ends.
  // Taken before the manifest is looked for, so that one written by a backup
  // ending meanwhile is seen.
  if (top->TryTakeAlone() && !top->Holds(kManifestName)) return top;
  // Otherwise it opens a new subfolder named by `stamp`, so an existing manifest or a backup
  // running now is never written over.
  return top->MakeSubfolder(stamp, status);
}

CheckedFile LoadBackupFile(const Manifest& manifest, const profile::HeldFolder& folder, const DeviceRecord& device) {
  CheckedFile result;
  // The device is matched to its entry by chip id text. A device without an entry stops here as
  // kNotInBackup, with no record loaded.
  result.entry = manifest.Find(device.ChipIdText());
  if (!result.entry) {
    result.check = FileCheck::kNotInBackup;
    result.reason = "the backup holds no file of this device";
    return result;
  }
  // Read once, as a name inside the folder (a link there is refused), and
  // everything below works on these bytes, the ones the SHA-256 proves.
  const std::string& name = result.entry->file;
  const std::string shown = folder.Shown(name);
  std::string bytes;
  bool existed = false;
  // `existed` tells a missing file apart from a failed read, so the reason names the right case.
  // The read is capped at kMaxProfileBytes.
  if (const profile::Status read = folder.ReadFile(name, bytes, existed, profile::kMaxProfileBytes);
      !read.ok || !existed) {
    result.check = FileCheck::kUnreadable;
    result.reason = existed ? read.reason : "cannot read " + shown + ": there is no such file";
    return result;
  }
  // The hash is checked before any parsing, so an edited file is refused as a whole instead of
  // being partly applied.
  if (Sha256Hex(bytes) != result.entry->sha256) {
    result.check = FileCheck::kUnreadable;
    result.reason = shown + " was changed since the backup (its SHA-256 is not the manifest's)";
    return result;
  }
  std::string error;
  const auto shape = ParameterFileShapeOfText(bytes, error);
  if (!shape) {
    result.check = FileCheck::kUnreadable;
    result.reason = "cannot read " + shown + ": " + error;
    return result;
  }
  // Channel counts are compared before any value is loaded, so a file of another shape never
  // touches the record.
  if (!ShapeFitsDevice(*shape, device)) {
    result.check = FileCheck::kShapeDiffers;
    result.reason = ShapeMismatchText(*shape, device);
    return result;
  }
  // Loading works on a copy of the device's record. The caller's device is not changed here.
  result.record = device;
  const ParameterFileRead loaded = ReadParameterText(&result.record, bytes, shown);
  if (!loaded.status.ok) {
    result.check = FileCheck::kUnreadable;
    result.reason = loaded.status.reason;
  } else if (loaded.missing_values > 0 || !loaded.bad_values.empty() || !loaded.stray_sections.empty()) {
    result.check = FileCheck::kIncomplete;
    result.reason = shown + " lacks " + std::to_string(loaded.missing_values) + " of " +
                    std::to_string(loaded.expected_values) +
                    " parameters, holds values that are no numbers or sections it should not";
    if (!loaded.stray_sections.empty()) result.reason += " (" + loaded.stray_sections.front() + ")";
  }
  // A file that passes every check leaves check at kOk with an empty reason.
  return result;
}

// Ports are returned in first-seen order, the manifest's lines before its device entries, with
// empty ports and duplicates skipped.
std::vector<std::string> ManifestPorts(const Manifest& manifest) {
  std::vector<std::string> ports;
  auto add = [&](const std::string& port) {
    if (!port.empty() && std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
  };
  for (const ManifestLine& line : manifest.lines) add(line.port);
  for (const ManifestDevice& device : manifest.devices) add(device.line);
  return ports;
}

std::map<std::string, int> ManifestDeviceCounts(const Manifest& manifest) {
  std::map<std::string, int> listed;
  for (const ManifestDevice& device : manifest.devices) ++listed[device.line];
  std::map<std::string, int> counts;
  for (const ManifestLine& line : manifest.lines) counts[line.port] = line.devices_found;
  // Each port gets the larger of its line's devices_found and the number of entries listing it.
  // For example, line A records 2 but 3 entries name A, so A=3. A port named only by one entry
  // gets 1.
  for (const auto& [port, count] : listed) counts[port] = std::max(counts[port], count);
  for (auto it = counts.begin(); it != counts.end();) {
    // Counts are capped at 255. Empty ports and counts of zero or less are dropped.
    it->second = std::min(it->second, 255);
    it = it->first.empty() || it->second <= 0 ? counts.erase(it) : std::next(it);
  }
  return counts;
}

// A selector that parses as a chip id is compared as ChipIdText renders it, through a throwaway
// record. Otherwise, or when that fails, it must equal the decoded name exactly.
bool DeviceChoice::Matches(const std::string& selector, const std::string& chip_id_text,
                           const std::string& name_utf8) const {
  if (const auto chip = ParseChipId(selector)) {
    DeviceRecord probe(0, *chip, 1, 1, "");
    if (probe.ChipIdText() == chip_id_text) return true;
  }
  return selector == name_utf8;
}

// Every selector is tried, not only the first match, so each one that matches is recorded once in
// matched_ for Unmatched.
bool DeviceChoice::Chooses(const std::string& chip_id_text, const std::string& name_utf8) {
  if (everything()) return true;
  bool chosen = false;
  for (const std::string& s : selectors_)
    if (Matches(s, chip_id_text, name_utf8)) {
      chosen = true;
      if (std::find(matched_.begin(), matched_.end(), s) == matched_.end()) matched_.push_back(s);
    }
  return chosen;
}

// Unlike Chooses, this records nothing, so manifest checks do not count as matches on the lines.
bool DeviceChoice::ChoosesEntry(const ManifestDevice& entry) const {
  if (everything()) return true;
  for (const std::string& s : selectors_)
    if (Matches(s, entry.chip_id, entry.name)) return true;
  return false;
}

std::vector<std::string> DeviceChoice::Unmatched() const {
  std::vector<std::string> left;
  for (const std::string& s : selectors_)
    if (std::find(matched_.begin(), matched_.end(), s) == matched_.end()) left.push_back(s);
  return left;
}

// Only ok, chosen entries whose chip id no line reported are listed. Their line, address and name
// come from the manifest.
std::vector<DeviceOutcome> MissingFromLines(const Manifest& manifest, const DeviceChoice& choice,
                                            const std::vector<std::string>& chip_ids_seen,
                                            const std::map<std::string, std::string>& unworked_lines) {
  std::vector<DeviceOutcome> missing;
  for (const ManifestDevice& entry : manifest.devices) {
    if (!entry.ok || !choice.ChoosesEntry(entry)) continue;
    if (std::find(chip_ids_seen.begin(), chip_ids_seen.end(), entry.chip_id) != chip_ids_seen.end()) continue;
    // A device of a line that could not be worked was not looked for: say so.
    const auto line = unworked_lines.find(entry.line);
    std::string detail = line != unworked_lines.end()
                             ? "in the backup (" + entry.file + "); its line was not worked: " + line->second
                             : "in the backup (" + entry.file + ") but not found on any line";
    // The two empty members are differences_json and the indented extra lines.
    missing.push_back({entry.line, entry.address, entry.chip_id, entry.name, "not on the lines", std::move(detail),
                       {}, {}});
  }
  return missing;
}

void PrintOutcomes(const std::vector<DeviceOutcome>& outcomes) {
  for (const DeviceOutcome& o : outcomes) {
    // Line, chip id and detail may come from the manifest: any bytes, a NUL included.
    std::fprintf(Out(), "%s\t%s\t%u\t%s\t%s\t%s\n", o.status.c_str(), EscapeControls(o.line).c_str(), o.address,
                 EscapeControls(o.chip_id).c_str(), EscapeControls(o.name).c_str(), EscapeControls(o.detail).c_str());
    // Extra lines are printed under their outcome, indented by two spaces.
    for (const std::string& line : o.lines) std::fprintf(Out(), "  %s\n", EscapeControls(line).c_str());
  }
  std::fflush(Out());
}

std::string OutcomesJson(const std::string& folder, bool ok, const std::vector<DeviceOutcome>& outcomes,
                         const std::vector<std::string>& failed_lines) {
  JsonArray devices;
  for (const DeviceOutcome& o : outcomes) {
    JsonObject device;
    device.Add("line", JsonString(o.line))
        .Add("address", o.address ? JsonInt(o.address) : std::string(kJsonNull))
        .Add("chip_id", JsonString(o.chip_id))
        .Add("name", JsonString(o.name))
        .Add("status", JsonString(o.status))
        .Add("detail", JsonString(o.detail));
    // differences_json is already JSON text and is inserted as it is.
    if (!o.differences_json.empty()) device.Add("differences", o.differences_json);
    devices.Add(device.Text());
  }
  JsonArray lines;
  for (const std::string& l : failed_lines) lines.Add(JsonString(l));
  return JsonObject()
      .Add("folder", JsonString(folder))
      .Add("ok", JsonBool(ok))
      .Add("failed_lines", lines.Text())
      .Add("devices", devices.Text())
      .Text();
}

// The name is decoded with the code page of the line's session settings.
DeviceOutcome OutcomeOf(const FleetLine& line, const DeviceRecord& device, std::string status, std::string detail) {
  return {line.port, device.address, device.ChipIdText(),
          DecodeWireText(device.name, line.session->settings().config_code_page), std::move(status),
          std::move(detail), {}, {}};
}

namespace {

// A --device that is one device's chip id and another's name would choose
// both: refused before anything is sent, naming both.
std::string AmbiguousSelector(const Manifest& manifest, const std::vector<std::string>& selectors) {
  // Only selectors that parse as a chip id can clash. An empty result means no clash was found.
  for (const std::string& s : selectors) {
    const auto chip = ParseChipId(s);
    if (!chip) continue;
    const std::string chip_text = DeviceRecord(0, *chip, 1, 1, "").ChipIdText();
    const ManifestDevice *by_chip = nullptr, *by_name = nullptr;
    for (const ManifestDevice& entry : manifest.devices) {
      if (!entry.ok) continue;
      if (entry.chip_id == chip_text) by_chip = &entry;
      if (entry.name == s) by_name = &entry;
    }
    // A clash needs two different entries, so a device whose own name is its chip id text is not
    // ambiguous.
    if (by_chip && by_name && by_chip != by_name)
      return "--device " + EscapeControls(s) + " is the chip id of " + EscapeControls(by_chip->name) + " (" +
             by_chip->chip_id + ") and the name of " + EscapeControls(by_name->name) + " (" + by_name->chip_id +
             "); give the name of the first or the chip id of the second";
  }
  return "";
}

}  // namespace

int RunOverBackup(const BackupCommand& spec, int argc, char** argv) {
  KnownOptions known = spec.own_options;
  // --device is accepted with a value and read below from the repeated options.
  known.with_value.insert("device");
  const ParseResult parsed = ParseArgs(argc, argv, 1, FleetScanOptions(known));
  if (!parsed.error.empty()) return UsageError(spec.command, parsed.error);
  if (parsed.args.positionals.size() != 1) return UsageError(spec.command, "give exactly one backup folder DIR");
  const fs::path folder = parsed.args.positionals[0];
  int exit = kExitOk;
  FleetOptions options;
  // On false, ReadFleetOptions has put the status to return in `exit`.
  if (!ReadFleetOptions(spec.command, parsed.args, false, options, exit)) return exit;
  std::string error;
  profile::Status opened;
  const auto held = profile::HeldFolder::Open(folder, profile::HeldFolder::Use::kRead, false, opened);
  if (!held) {
    std::fprintf(Err(), "velmora-cli: %s\n", EscapeControls(opened.reason).c_str());
    return kExitFailed;
  }
  const auto manifest = ReadManifest(*held, error);
  if (!manifest) {
    std::fprintf(Err(), "velmora-cli: %s\n", EscapeControls(error).c_str());
    return kExitFailed;
  }
  // Ports given with --port win. The manifest's ports are used only when none were given.
  if (options.ports.empty()) options.ports = ManifestPorts(*manifest);
  if (spec.expect_backup_counts) options.expected = ManifestDeviceCounts(*manifest);
  if (options.ports.empty()) {
    std::fprintf(Err(), "velmora-cli: the manifest names no line; give --port\n");
    return kExitFailed;
  }
  std::vector<std::string> selectors;
  if (const auto it = parsed.args.repeated.find("device"); it != parsed.args.repeated.end()) selectors = it->second;
  // Ambiguity is refused before any line is opened, so nothing is sent.
  if (const std::string ambiguous = AmbiguousSelector(*manifest, selectors); !ambiguous.empty())
    return UsageError(spec.command, ambiguous);
  DeviceChoice choice(selectors);
  // Chooses records matches in `choice`, which every line's callback shares, so calls to it go
  // through this lock.
  std::mutex choice_lock;

  // There is one slot per entry of options.ports, so each line's callback writes only its own
  // slot.
  std::vector<std::vector<DeviceOutcome>> per_line(options.ports.size());
  std::vector<std::vector<std::string>> seen(options.ports.size());
  const std::vector<FleetLine> lines = RunLines(options, [&](FleetLine& line) {
    // The slot is found by scanning options.ports for the line's port.
    std::size_t slot = 0;
    while (options.ports[slot] != line.port) ++slot;
    const std::string& code_page = line.session->settings().config_code_page;
    for (DeviceRecord& device : line.session->devices()) {
      // Every device on the line is recorded as seen, chosen or not, before the choice filter.
      seen[slot].push_back(device.ChipIdText());
      {
        std::lock_guard<std::mutex> hold(choice_lock);
        // The lock_guard is released on leaving this block, including through continue.
        if (!choice.Chooses(device.ChipIdText(), DecodeWireText(device.name, code_page))) continue;
      }
      DeviceOutcome outcome;
      CheckedFile file = LoadBackupFile(*manifest, *held, device);
      // The checks run in order: not in the backup, then an address conflict, then a lost port.
      // Only a device past all three reaches spec.work.
      if (file.check == FileCheck::kNotInBackup)
        outcome = OutcomeOf(line, device, "not in the backup", "on the line but not in the backup");
      else if (device.sync == SyncState::kAddressConflict)
        outcome = OutcomeOf(line, device, "failed", "two devices answer its address; scan the line again");
      else if (line.session->port_lost())
        outcome = OutcomeOf(line, device, "failed", "the line went away");
      else
        outcome = spec.work(line, device, file);
      // Progress goes to stderr for each device, keeping stdout for the summary.
      SayOnStderr(std::string(spec.verb) + ": " + DeviceOnLine(line, device) + ": " + outcome.status +
                  (outcome.detail.empty() ? "" : " (" + EscapeControls(outcome.detail) + ")") + "\n");
      per_line[slot].push_back(std::move(outcome));
    }
  });

  std::vector<DeviceOutcome> outcomes;
  std::vector<std::string> chip_ids_seen, failed_lines;
  std::map<std::string, std::string> unworked_lines;  // port: why
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A line that could not be worked goes into unworked_lines, so its missing devices say why. A
    // lost port counts as failed, but its devices were still looked for.
    if (!lines[i].error.empty()) {
      failed_lines.push_back(lines[i].error);
      unworked_lines[lines[i].port] = lines[i].error;
    } else if (lines[i].session->port_lost()) {
      failed_lines.push_back(lines[i].port + ": the line went away");
    }
    for (DeviceOutcome& o : per_line[i]) outcomes.push_back(std::move(o));
    chip_ids_seen.insert(chip_ids_seen.end(), seen[i].begin(), seen[i].end());
  }
  for (DeviceOutcome& missing : MissingFromLines(*manifest, choice, chip_ids_seen, unworked_lines))
    outcomes.push_back(std::move(missing));
  // A selector that matched nothing on the lines but names an ok backup entry was already reported
  // by MissingFromLines. Only the rest get their own outcome, with the selector as the name.
  for (const std::string& s : choice.Unmatched()) {
    bool listed = false;  // a device of the backup, named above
    for (const ManifestDevice& entry : manifest->devices)
      listed = listed || (entry.ok && choice.Matches(s, entry.chip_id, entry.name));
    if (!listed)
      outcomes.push_back({"", 0, "", s, "not on the lines", "--device " + s + " matches no device on the lines", {}, {}});
  }

  // Statuses in good_statuses are ignored. Any "refused" gives kExitRefused, unless a failed line
  // or another status gives kExitFailed, which takes precedence.
  bool failed = !failed_lines.empty(), refused = false;
  for (const DeviceOutcome& o : outcomes) {
    if (std::find(spec.good_statuses.begin(), spec.good_statuses.end(), o.status) != spec.good_statuses.end())
      continue;
    if (o.status == "refused") refused = true;
    else failed = true;
  }
  // Errors of failed lines go to stderr in both text and JSON mode.
  for (const std::string& l : failed_lines) std::fprintf(Err(), "velmora-cli: %s\n", EscapeControls(l).c_str());
  const bool ok = !failed && !refused;
  if (parsed.args.has("json")) {
    std::fprintf(Out(), "%s\n", OutcomesJson(folder.string(), ok, outcomes, failed_lines).c_str());
    std::fflush(Out());
  } else {
    PrintOutcomes(outcomes);
  }
  return failed ? kExitFailed : refused ? kExitRefused : kExitOk;
}

}  // namespace velmora::cli
