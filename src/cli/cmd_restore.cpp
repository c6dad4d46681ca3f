// velmora-cli restore: each device found on the lines gets the file of its
// chip id from a backup folder, written whole and proven by a read-back.
#include <cstdio>

#include "cli/backup_folder.h"
#include "cli/command.h"
#include "model/record_comparison.h"
#include "protocol/proven_write_all_job.h"
#include "protocol/transfer_sequence.h"
#include "protocol/write_all_job.h"

namespace velmora::cli {

namespace {

// The per-device step that RunOverBackup calls. A file that failed its check never reaches the
// device: a shape mismatch or missing parameters come back as "refused", and a file absent from
// the backup or unreadable comes back as "failed". Each of these notes that nothing was written.
DeviceOutcome RestoreDevice(FleetLine& line, DeviceRecord& device, CheckedFile& file) {
  switch (file.check) {
    case FileCheck::kOk: break;
    case FileCheck::kShapeDiffers:
    case FileCheck::kIncomplete: return OutcomeOf(line, device, "refused", file.reason + "; nothing was written");
    case FileCheck::kNotInBackup:
    case FileCheck::kUnreadable: return OutcomeOf(line, device, "failed", file.reason + "; nothing was written");
  }
  FlowSession& session = *line.session;
  // The record the file holds replaces the device's whole record, so the write-all that follows
  // sends the file's values.
  device = file.record;
  const bool ok = session.RunSequence(protocol::SequenceKind::kWriteAll, device);
  const protocol::TransferSequence& sequence = session.flows().sequence();
  // With read-back the job is a ProvenWriteAllJob that wraps the write; under --no-verify it is a
  // plain WriteAllJob. Either way the count of fitted values comes from the inner write.
  const auto* proven = dynamic_cast<const protocol::ProvenWriteAllJob*>(sequence.job());
  const protocol::WriteAllJob* write =
      proven ? &proven->write_all() : dynamic_cast<const protocol::WriteAllJob*>(sequence.job());
  // What a field on the wire cannot carry goes out as the nearest value it does.
  const std::string fitted = write && write->fitted_values() > 0
                                 ? "; " + std::to_string(write->fitted_values()) +
                                       " values went out as the nearest their fields carry"
                                 : "";
  if (ok) {
    device.sync = SyncState::kInSync;
    // No proven job means no read-back happened, so success is reported as written only.
    if (!proven)
      return OutcomeOf(line, device, "restored", file.entry->file + " written; not read back (--no-verify)" + fitted);
    std::string detail = file.entry->file + " written and verified" + fitted;
    // Differences after the first write do not fail the restore; they were rewritten, and only
    // their count is added to the detail.
    if (!proven->first_differences().empty())
      detail += " (" + std::to_string(proven->first_differences().size()) +
                " differed after the first write and were rewritten at design timing)";
    return OutcomeOf(line, device, "restored", detail);
  }
  // After a failed write the device may hold part of the file, so its state is marked unknown
  // rather than in sync.
  device.sync = SyncState::kUnknown;
  // A lost line is reported before any failure the sequence recorded.
  if (session.port_lost())
    return OutcomeOf(line, device, "failed", "the line went away during the write; the device holds a mix of old and new values");
  switch (sequence.failure()) {
    case protocol::SequenceFailure::kReadBackFailed:
      return OutcomeOf(line, device, "failed", "reading the device back failed; what it holds is unknown");
    case protocol::SequenceFailure::kReadBackDiffers: {
      DeviceOutcome o = OutcomeOf(line, device, "failed",
                                std::to_string(proven->differences().size()) +
                                    " parameters still differ after one rewrite at design timing");
      // Each parameter that still differs adds one line under the outcome.
      for (const ParameterDifference& d : proven->differences()) o.lines.push_back(DifferenceText(d, 1));
      return o;
    }
    default: break;
  }
  // Every other failure of the sequence is reported as a device that stopped answering.
  return OutcomeOf(line, device, "failed", "the device stopped answering; it holds a mix of old and new values");
}

}  // namespace

// Restore's entry point: RestoreDevice is the per-device step, --no-verify is the only extra
// option, and the scan counts expected per line are taken from the backup.
int RunRestore(int argc, char** argv) {
  return RunOverBackup({FindCommand("restore"), "restore", &RestoreDevice, {"restored", "not in the backup"},
                        KnownOptions{{}, {"no-verify"}}, /*expect_backup_counts=*/true},
                       argc, argv);
}

}  // namespace velmora::cli
