// velmora-cli diff: two parameter sets side by side, each a parameter file or
// a device on the line (read whole first), with the comparison the verify
// report and the console's Compare dialog use. Like diff(1): 0 the same, 1
// different, 2 trouble, so that a script tells a difference from a failure.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_environment.h"
#include "cli/cli_settings.h"
#include "cli/command.h"
#include "cli/flow_command.h"
#include "cli/json_reports.h"
#include "cli/json_text.h"
#include "model/parameter_file_record.h"
#include "model/program_settings.h"
#include "model/record_comparison.h"
#include "model/texts.h"
#include "protocol/held_record.h"

namespace velmora::cli {

namespace {

constexpr int kExitSame = kExitOk;
constexpr int kExitDiffer = 1;
constexpr int kExitTrouble = 2;  // bad arguments share it, as with diff(1)

struct Side {
  std::string file;                    // a parameter file, or empty
  std::optional<std::string> device;   // --device CHIPID|NAME
  std::optional<long> address;         // --address N
  DeviceRecord record{0, std::nullopt, kChannels, kChannels, ""};
  std::string name;  // how the lines name it
  std::string json;  // {"file":...} or {"device":...}
};

// The record of a parameter file, of the file's own channel counts; nothing
// after saying why on stderr.
bool LoadFile(Side& side) {
  ParameterFileRecord file = ReadParameterFileRecord(side.file);
  if (!file.record) {
    std::fprintf(Err(), "velmora-cli: cannot read %s: %s\n", side.file.c_str(), file.error.c_str());
    return false;
  }
  side.record = *file.record;
  const ParameterFileRead& read = file.read;
  // What the file lacks is compared as the defaults it was loaded with: say so.
  if (read.missing_values > 0)
    std::fprintf(Err(), "velmora-cli: %s lacks %zu of %zu values; they are compared as their defaults\n",
                 side.file.c_str(), read.missing_values, read.expected_values);
  for (const BadValue& bad : read.bad_values)
    std::fprintf(Err(), "velmora-cli: %s: %s\n", side.file.c_str(), DescribeBadValue(bad).c_str());
  if (read.clamped_values > 0)
    std::fprintf(Err(), "velmora-cli: %zu values in %s were out of range and are compared clamped\n",
                 read.clamped_values, side.file.c_str());
  // Compared as the wire carries it: say what that changes.
  DeviceRecord held = side.record;
  if (const int count = protocol::HoldAsWrittenAll(held, CliProgramSettings()); count > 0)
    std::fprintf(Err(), "velmora-cli: %s: %d value%s beyond what the wire carries, compared as a device holds %s "
                 "once written\n", side.file.c_str(), count, count == 1 ? "" : "s", count == 1 ? "it" : "them");
  side.name = side.file;
  side.json = JsonObject().Add("file", JsonString(side.file)).Text();
  return true;
}

// The device's whole record, read from it; false after saying why.
bool ReadDevice(FlowSession& session, Side& side) {
  if (side.device) session.set_device_selector(*side.device);
  DeviceRecord* device = session.DeviceAt(side.device ? 0 : *side.address);
  if (!device) return false;
  if (!session.RunSequence(protocol::SequenceKind::kReadAll, *device)) {
    std::fprintf(Err(), "Synchronize from device fail (device %u, %s)\n", device->address,
                 session.Shown(*device).c_str());
    return false;
  }
  device->sync = SyncState::kInSync;
  side.record = *device;
  side.name = "device " + std::to_string(device->address) + " (" + session.Shown(*device) + ")";
  side.json = JsonObject().Add("device", DeviceJson(*device, session.settings().config_code_page)).Text();
  return true;
}

std::string Counts(const DeviceRecord& r) {
  return std::to_string(r.channel_count[kSideInput]) + " x " + std::to_string(r.channel_count[kSideOutput]);
}

std::string DiffJson(const Side& a, const Side& b, bool same_channels,
                     const std::vector<ParameterDifference>& differences) {
  JsonArray list;
  for (const ParameterDifference& d : differences)
    list.Add(JsonObject()
                 .Add("page", JsonString(PageKey(PageOf(d.parameter))))
                 .Add("parameter", JsonString(ParameterKey(d.parameter)))
                 .Add("channel", JsonString(ChannelName(d.side, d.channel)))
                 .Add("index", JsonInt(d.index))
                 .Add("text", JsonString(DifferenceText(d, kLanguageEnglish, "A", "B")))
                 .Add("a", JsonInt(d.first))
                 .Add("b", JsonInt(d.second))
                 .Text());
  return JsonObject()
      .Add("a", a.json)
      .Add("b", b.json)
      .Add("same", JsonBool(same_channels && differences.empty()))
      .Add("same_channels", JsonBool(same_channels))
      .Add("count", JsonInt(static_cast<long long>(differences.size())))
      .Add("differences", list.Text())
      .Text();
}

}  // namespace

int RunDiff(int argc, char** argv) {
  const Command* self = FindCommand("diff");
  KnownOptions known = PacedScanOptions({{"address"}, {"json"}});
  const ParseResult parsed = ParseArgs(argc, argv, 1, known);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  const Args& args = parsed.args;

  // Devices first, in the order given, then files.
  std::vector<Side> sides;
  auto repeated = [&](const char* option) {
    const auto found = args.repeated.find(option);
    return found == args.repeated.end() ? std::vector<std::string>{} : found->second;
  };
  for (const std::string& device : repeated("device")) {
    if (device.empty()) return UsageError(self, "--device names a chip id or a name");
    sides.emplace_back().device = device;
  }
  for (const std::string& text : repeated("address")) {
    const auto address = ParseNumber(text, 1, 255);
    if (!address) return UsageError(self, "--address is a device address 1..255, not '" + text + "'");
    sides.emplace_back().address = *address;
  }
  for (const std::string& file : args.positionals) sides.emplace_back().file = file;
  if (sides.size() != 2)
    return UsageError(self, "give two sides: two files, a --device and a file, or two --device");
  const bool any_device = sides[0].file.empty() || sides[1].file.empty();
  if (any_device && !args.value("port")) return UsageError(self, "--port P is needed to read a device");
  if (!any_device && args.value("port")) return UsageError(self, "--port is for --device or --address");
  if (!any_device && args.value("expect")) return UsageError(self, "--expect is for --device or --address");

  // Files first: a file that cannot be read costs no scan.
  for (Side& side : sides)
    if (!side.file.empty() && !LoadFile(side)) return kExitTrouble;
  if (any_device) {
    int exit = kExitOk;
    auto line = OpenAndScan(self, args, exit);
    if (!line) return exit == kExitFailed ? kExitTrouble : exit;  // usage and Ctrl-C keep theirs
    for (Side& side : sides)
      if (side.file.empty() && !ReadDevice(*line->session, side)) return kExitTrouble;
  }

  const Side& a = sides[0];
  const Side& b = sides[1];
  const bool same_channels = a.record.channel_count == b.record.channel_count;
  const std::vector<ParameterDifference> differences =
      protocol::CompareAsWritten(a.record, b.record, CliProgramSettings());
  if (!same_channels)
    std::fprintf(Err(), "velmora-cli: %s has %s channels, %s has %s: only the channels both have are compared\n",
                 a.name.c_str(), Counts(a.record).c_str(), b.name.c_str(), Counts(b.record).c_str());
  if (args.has("json")) {
    std::fprintf(Out(), "%s\n", DiffJson(a, b, same_channels, differences).c_str());
  } else {
    for (const ParameterDifference& d : differences)
      std::fprintf(Out(), "%s\n", DifferenceText(d, kLanguageEnglish, a.name, b.name).c_str());
  }
  std::fflush(Out());
  if (differences.empty())
    std::fprintf(Err(), "%s and %s: no difference%s\n", a.name.c_str(), b.name.c_str(),
                 same_channels ? "" : " in the channels both have");
  else
    std::fprintf(Err(), "%s and %s differ in %zu parameter%s\n", a.name.c_str(), b.name.c_str(),
                 differences.size(), differences.size() == 1 ? "" : "s");
  return same_channels && differences.empty() ? kExitSame : kExitDiffer;
}

}  // namespace velmora::cli
