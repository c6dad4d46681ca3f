#pragma once
// What restore and drift share: the backup folder's manifest, the lines it
// names, each device found matched with its file by chip id, and the file
// checked before it is used (unchanged since the backup, the device's
// channels, every parameter there).

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/fleet_lines.h"
#include "cli/manifest.h"
#include "model/device_record.h"
#include "platform/profile/held_folder.h"

namespace velmora::cli {

// The folder a backup into `out` writes: `out` itself (made when missing),
// unless it holds a manifest or another backup holds it now; then a new
// subfolder named `stamp` ("20261213T030000Z"), or "stamp-2"... when that
// exists, so that two backups never share a folder. Refused, with `status`
// set, when `out` is a link or folder another user could swap.
std::optional<profile::HeldFolder> OpenBackupFolder(const std::filesystem::path& out, const std::string& stamp,
                                                    profile::Status& status);

enum class FileCheck {
  kOk,
  kNotInBackup,    // no file for this chip id
  kUnreadable,     // missing, unreadable, or changed since the backup
  kShapeDiffers,   // other channel counts than the device's: nothing is written
  kIncomplete,     // keys missing or values that are no numbers
};

struct CheckedFile {
  FileCheck check = FileCheck::kOk;
  std::string reason;
  const ManifestDevice* entry = nullptr;
  // The device's record with the file loaded (kOk only).
  DeviceRecord record{0, std::nullopt, 1, 1, ""};
};

// The file of `device`'s chip id, read as a name inside `folder`.
CheckedFile LoadBackupFile(const Manifest& manifest, const profile::HeldFolder& folder, const DeviceRecord& device);

// The lines to work: --port as given, or else those of the manifest.
std::vector<std::string> ManifestPorts(const Manifest& manifest);
// The devices the backup found on each of its lines (its count, or the
// entries it lists there when more): the number a line's scan expects.
std::map<std::string, int> ManifestDeviceCounts(const Manifest& manifest);

// --device D (repeatable): chip ids or names; empty means every device.
class DeviceChoice {
 public:
  explicit DeviceChoice(std::vector<std::string> selectors) : selectors_(std::move(selectors)) {}
  bool everything() const { return selectors_.empty(); }
  // Whether `device` (its name in UTF-8) is chosen; remembers the selector that took it.
  bool Chooses(const std::string& chip_id_text, const std::string& name_utf8);
  // Whether a manifest entry is chosen (without marking anything).
  bool ChoosesEntry(const ManifestDevice& entry) const;
  // The selectors that matched no device on the lines.
  std::vector<std::string> Unmatched() const;
  // Whether `selector` names this chip id or name.
  bool Matches(const std::string& selector, const std::string& chip_id_text, const std::string& name_utf8) const;

 private:
  std::vector<std::string> selectors_;
  std::vector<std::string> matched_;
};

// One device's outcome, for the summary: "restored", "failed", "refused",
// "same", "differs", "not in the backup", "not on the lines".
struct DeviceOutcome {
  std::string line;
  std::uint32_t address = 0;
  std::string chip_id;
  std::string name;  // UTF-8 as decoded, never escaped for a terminal
  std::string status;
  std::string detail;
  std::string differences_json;  // drift: a JSON array of what differs
  std::vector<std::string> lines;  // printed below the outcome, indented
};

// The outcome of a device on a line, its name decoded (UTF-8, unescaped):
// the text and JSON printers each show it their own way.
DeviceOutcome OutcomeOf(const FleetLine& line, const DeviceRecord& device, std::string status, std::string detail);

// Entries of the manifest that no line showed, as outcomes "not on the lines";
// one whose line could not be worked (`unworked_lines`: port and why) says so.
std::vector<DeviceOutcome> MissingFromLines(const Manifest& manifest, const DeviceChoice& choice,
                                            const std::vector<std::string>& chip_ids_seen,
                                            const std::map<std::string, std::string>& unworked_lines);

// One tab-separated line per outcome on stdout: STATUS LINE ADDRESS CHIPID NAME DETAIL.
void PrintOutcomes(const std::vector<DeviceOutcome>& outcomes);
// {"folder","ok","failed_lines":[...],"devices":[{"line","address","chip_id","name","status","detail"[,"differences"]}]}
std::string OutcomesJson(const std::string& folder, bool ok, const std::vector<DeviceOutcome>& outcomes,
                         const std::vector<std::string>& failed_lines);

// What restore and drift do with one device of the lines whose file is
// known (`file`, checked: it may say why it cannot be used).
using BackupDeviceWork = std::function<DeviceOutcome(FleetLine& line, DeviceRecord& device, CheckedFile& file)>;

struct BackupCommand {
  const Command* command;
  const char* verb;  // "restore", "drift": the word before each progress line
  BackupDeviceWork work;
  // Statuses that are no failure; "not in the backup" for restore (listed only).
  std::vector<std::string> good_statuses;
  KnownOptions own_options;
  // Each line's scan ends once it holds as many devices as the backup found
  // there (restore); false runs the whole scan time (drift, which reports a
  // device added to a line since, and so must look for one).
  bool expect_backup_counts = false;
};

// The whole run of restore or drift: DIR and the options read, the manifest
// read, the lines (--port or the manifest's) scanned and worked in parallel,
// every device of the lines matched with its file, those in the backup but
// on no line listed; the outcomes on stdout (or --json). Returns the exit
// status: 0 when every outcome is good, kExitRefused when only refusals
// spoiled it, otherwise kExitFailed.
int RunOverBackup(const BackupCommand& spec, int argc, char** argv);

}  // namespace velmora::cli
