// velmora-cli drift: every device of a backup read again and compared with
// its file, parameter by parameter, with the comparison the console's write
// verification uses.
#include <cstdio>

#include "cli/backup_folder.h"
#include "cli/command.h"
#include "cli/json_text.h"
#include "model/record_comparison.h"

namespace velmora::cli {

namespace {

// The page of the console that shows the parameter.
const char* PageOf(VerifiedParameter p) {
  switch (p) {
    case VerifiedParameter::kGain:
    case VerifiedParameter::kMute:
    case VerifiedParameter::kPolarity: return "channel";
    case VerifiedParameter::kDelay:
    case VerifiedParameter::kDelayEnable: return "delay";
    case VerifiedParameter::kEqEnable:
    case VerifiedParameter::kEqFrequency:
    case VerifiedParameter::kEqGain:
    case VerifiedParameter::kEqQ:
    case VerifiedParameter::kEqType: return "EQ";
    case VerifiedParameter::kNoiseGateEnable:
    case VerifiedParameter::kNoiseGateThreshold:
    case VerifiedParameter::kNoiseGateReleaseLevel: return "noise gate";
    case VerifiedParameter::kFilterEnable:
    case VerifiedParameter::kFilterFrequency:
    case VerifiedParameter::kFilterShape: return "filters";
    case VerifiedParameter::kCompressorEnable:
    case VerifiedParameter::kCompressorThreshold:
    case VerifiedParameter::kCompressorAttack:
    case VerifiedParameter::kCompressorRelease:
    case VerifiedParameter::kCompressorRatio: return "compressor";
    case VerifiedParameter::kLimiterEnable:
    case VerifiedParameter::kLimiterThreshold:
    case VerifiedParameter::kLimiterRelease: return "limiter";
    case VerifiedParameter::kRouteEnable:
    case VerifiedParameter::kRouteLevel: return "matrix";
  }
  return "";
}

DeviceOutcome Outcome(const FleetLine& line, const DeviceRecord& device, std::string status, std::string detail) {
  DeviceOutcome o;
  o.line = line.port;
  o.address = device.address;
  o.chip_id = device.ChipIdText();
  o.name = line.session->Shown(device);
  o.status = std::move(status);
  o.detail = std::move(detail);
  return o;
}

DeviceOutcome CheckDevice(FleetLine& line, DeviceRecord& device, CheckedFile& file) {
  switch (file.check) {
    case FileCheck::kOk: break;
    case FileCheck::kShapeDiffers: return Outcome(line, device, "differs", file.reason);
    case FileCheck::kNotInBackup:
    case FileCheck::kIncomplete:
    case FileCheck::kUnreadable: return Outcome(line, device, "failed", file.reason);
  }
  if (!line.session->RunSequence(protocol::SequenceKind::kReadAll, device))
    return Outcome(line, device, "failed",
                   line.session->port_lost() ? "the line went away during the read"
                                             : "the read did not finish: the device stopped answering");
  device.sync = SyncState::kInSync;
  const std::vector<ParameterDifference> differences = CompareWrittenParameters(file.record, device);
  if (differences.empty()) return Outcome(line, device, "same", file.entry->file);
  DeviceOutcome o = Outcome(line, device, "differs",
                            std::to_string(differences.size()) + " parameter" + (differences.size() == 1 ? "" : "s") +
                                " differ from " + file.entry->file + " (\"console\" is the backup file)");
  JsonArray list;
  for (const ParameterDifference& d : differences) {
    const std::string text = DifferenceText(d, 1);
    o.lines.push_back("[" + std::string(PageOf(d.parameter)) + "] " + text);
    list.Add(JsonObject()
                 .Add("page", JsonString(PageOf(d.parameter)))
                 .Add("channel", JsonString(ChannelName(d.side, d.channel)))
                 .Add("index", JsonInt(d.index))
                 .Add("text", JsonString(text))
                 .Add("file", JsonInt(d.console))
                 .Add("device", JsonInt(d.device))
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
