// velmora-cli drift: every device of a backup read again and compared with
// its file, parameter by parameter, with the console's Compare: both sides as
// a write leaves them, so that a value the file holds and no frame carries (a
// limiter release of 5000 ms) is no drift once the device was restored.
#include <cstdio>

#include "cli/backup_folder.h"
#include "cli/command.h"
#include "cli/json_text.h"
#include "model/record_comparison.h"
#include "protocol/held_record.h"

namespace velmora::cli {

namespace {

DeviceOutcome CheckDevice(FleetLine& line, DeviceRecord& device, CheckedFile& file) {
  switch (file.check) {
    case FileCheck::kOk: break;
    case FileCheck::kShapeDiffers: return OutcomeOf(line, device, "differs", file.reason);
    case FileCheck::kNotInBackup:
    case FileCheck::kIncomplete:
    case FileCheck::kUnreadable: return OutcomeOf(line, device, "failed", file.reason);
  }
  if (!line.session->RunSequence(protocol::SequenceKind::kReadAll, device))
    return OutcomeOf(line, device, "failed",
                   line.session->port_lost() ? "the line went away during the read"
                                             : "the read did not finish: the device stopped answering");
  device.sync = SyncState::kInSync;
  const std::vector<ParameterDifference> differences =
      protocol::CompareAsWritten(file.record, device, line.session->settings());
  if (differences.empty()) return OutcomeOf(line, device, "same", file.entry->file);
  DeviceOutcome o = OutcomeOf(line, device, "differs",
                            std::to_string(differences.size()) + " parameter" + (differences.size() == 1 ? "" : "s") +
                                " differ from " + file.entry->file);
  JsonArray list;
  for (const ParameterDifference& d : differences) {
    const std::string text = DifferenceText(d, kLanguageEnglish, "file", "device");
    o.lines.push_back("[" + PageName(PageOf(d.parameter), kLanguageEnglish) + "] " + text);
    list.Add(JsonObject()
                 .Add("page", JsonString(PageKey(PageOf(d.parameter))))
                 .Add("channel", JsonString(ChannelName(d.side, d.channel)))
                 .Add("index", JsonInt(d.index))
                 .Add("text", JsonString(text))
                 .Add("file", JsonInt(d.first))
                 .Add("device", JsonInt(d.second))
                 .Text());
  }
  o.differences_json = list.Text();
  return o;
}

}  // namespace

int RunDrift(int argc, char** argv) {
  // A device on a line that the backup does not hold has changed the venue too.
  return RunOverBackup({FindCommand("drift"), "drift", &CheckDevice, {"same"}, KnownOptions{}}, argc, argv);
}

}  // namespace velmora::cli
