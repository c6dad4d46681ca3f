// velmora-cli copy: the processing parameters of one device copied to others
// and written to each, one write-all per destination in ascending address
// order. The source is read first, and so is every destination: a write-all
// sends the whole record, and only a record read from its device keeps that
// device's matrix, which a copy must not change.
#include <cstdio>
#include <sstream>

#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/device_selector.h"
#include "cli/flow_command.h"
#include "cli/write_verify.h"
#include "model/copy_parameters.h"

namespace velmora::cli {

namespace {

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) items.push_back(item);
  return items;
}

bool Read(FlowSession& session, DeviceRecord& device) {
  if (IsInSync(device.sync)) return true;
  const bool ok = session.RunSequence(protocol::SequenceKind::kReadAll, device);
  device.sync = ok ? SyncState::kInSync : SyncState::kNotRead;  // only a complete read counts here
  if (!ok)
    std::fprintf(Err(), "Synchronize from device fail (device %u, %s)\n", device.address,
                 session.Shown(device).c_str());
  return ok;
}

}  // namespace

int RunCopy(int argc, char** argv) {
  const Command* self = FindCommand("copy");
  const ParseResult parsed = ParseArgs(argc, argv, 1, PacedScanOptions({{"from", "to"}, {}}));
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (!parsed.args.positionals.empty()) return UsageError(self, "copy takes no file");
  if (parsed.args.value("device")) return UsageError(self, "name the devices with --from and --to");
  const auto from = parsed.args.value("from");
  const auto to = parsed.args.value("to");
  if (!from || from->empty()) return UsageError(self, "--from ADDRESS|CHIPID|NAME is required");
  if (!to || SplitList(*to).empty()) return UsageError(self, "--to B[,C...] is required");

  int exit = kExitOk;
  auto line = OpenAndScan(self, parsed.args, exit);
  if (!line) return exit;
  FlowSession& session = *line->session;
  DeviceList& devices = session.devices();

  const std::string& code_page = session.settings().config_code_page;
  std::string error;
  const DeviceRecord* source = SelectDevice(devices, *from, true, code_page, error);
  std::vector<std::uint32_t> wanted;
  // Every device named counts: one the scan did not find is a copy not done,
  // and the exit status says so even when the others were written.
  std::size_t not_found = 0;
  for (const std::string& item : SplitList(*to)) {
    std::string missing;
    if (const DeviceRecord* r = SelectDevice(devices, item, true, code_page, missing)) {
      wanted.push_back(r->address);
    } else {
      std::fprintf(Err(), "velmora-cli: %s; left out\n", missing.c_str());
      ++not_found;
    }
  }
  // The refusals before anything is read or sent; the source counts as read
  // for now, as it will be before anything is written.
  const std::uint32_t source_address = source ? source->address : 0;
  {
    DeviceList probe = devices;
    if (DeviceRecord* s = FindDevice(probe, source_address)) s->sync = SyncState::kInSync;
    const CopyPlan plan = PlanCopy(probe, source_address, wanted);
    if (plan.refusal != CopyRefusal::kNone || plan.destinations.empty()) {
      if (!source && !error.empty()) std::fprintf(Err(), "velmora-cli: %s\n", error.c_str());
      const CopyRefusal refusal = plan.refusal != CopyRefusal::kNone ? plan.refusal : CopyRefusal::kNoValidTarget;
      std::fprintf(Err(), "velmora-cli: %s\n", CopyRefusalText(refusal, kLanguageEnglish).c_str());
      return kExitRefused;
    }
  }

  if (!Read(session, *FindDevice(devices, source_address))) return kExitFailed;
  const CopyPlan plan = PlanCopy(devices, source_address, wanted);
  if (plan.refusal != CopyRefusal::kNone) {  // cannot happen after a good read; kept honest
    std::fprintf(Err(), "velmora-cli: %s\n", CopyRefusalText(plan.refusal, kLanguageEnglish).c_str());
    return kExitRefused;
  }
  std::size_t copied = 0;
  const std::string source_name = session.Shown(*FindDevice(devices, source_address));
  for (std::uint32_t address : plan.destinations) {
    DeviceRecord& destination = *FindDevice(devices, address);
    if (!Read(session, destination)) {
      std::fprintf(Err(), "velmora-cli: device %u (%s) left unchanged\n", address, session.Shown(destination).c_str());
      continue;
    }
    CopyParameters(destination, *FindDevice(devices, source_address));
    const bool ok = session.RunSequence(protocol::SequenceKind::kWriteAll, destination);
    const std::string what = "device " + std::to_string(source_address) + " (" + source_name + ")";
    if (!ReportWriteAll(session, destination, ok, what, "the source")) {
      std::fprintf(Err(), "velmora-cli: the copy to device %u (%s) is not proven\n", address,
                   session.Shown(destination).c_str());
      continue;
    }
    ++copied;
    std::fprintf(Err(), "copied device %u (%s) to device %u (%s)\n", source_address, source_name.c_str(), address,
                 session.Shown(destination).c_str());
  }
  const std::size_t named = plan.destinations.size() + not_found;
  if (copied == named) return kExitOk;
  std::fprintf(Err(), "velmora-cli: copied to %zu of the %zu destination%s named\n", copied, named,
               named == 1 ? "" : "s");
  return kExitFailed;
}

}  // namespace velmora::cli
