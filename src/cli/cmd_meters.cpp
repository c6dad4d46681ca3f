// velmora-cli meters: scan, then poll the level meters; each round prints
// every device's online state and its levels in dBv. A device that did not
// answer this round is offline and shows no levels: the last ones it sent are
// no reading of now.
#include <cstdio>
#include <string>

#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/flow_command.h"
#include "cli/json_reports.h"
#include "cli/json_text.h"
#include "protocol/meter_poll.h"

namespace velmora::cli {

namespace {

constexpr int kLevelDecimals = 1;

double Level(const DeviceRecord& r, int side, std::size_t channel, const ProgramSettings& settings) {
  return protocol::MeterLevelDb(r.energy[static_cast<std::size_t>(side)][channel], settings);
}

// "ROUND ADDRESS NAME STATE INPUTS OUTPUTS IN1..INn OUT1..OUTm", tab-separated,
// STATE online, offline or conflict (two devices answer the address); the
// level fields of a device that did not answer are empty, so that every line of a
// device has the same fields.
std::string TabLine(int round, const DeviceRecord& r, bool online, const FlowSession& session) {
  std::string line = std::to_string(round) + "\t" + std::to_string(r.address) + "\t" + session.Shown(r) + "\t" +
                     (online                                         ? "online"
                      : r.sync == SyncState::kAddressConflict ? "conflict"
                                                              : "offline");
  const std::size_t counts[2] = {ChannelsInTables(r, kSideInput), ChannelsInTables(r, kSideOutput)};
  line += "\t" + std::to_string(counts[0]) + "\t" + std::to_string(counts[1]);
  for (int side : {kSideInput, kSideOutput})
    for (std::size_t c = 0; c < counts[side]; ++c)
      line += "\t" + (online ? JsonFixed(Level(r, side, c, session.settings()), kLevelDecimals) : std::string());
  return line;
}

}  // namespace

int RunMeters(int argc, char** argv) {
  const Command* self = FindCommand("meters");
  const ParseResult parsed = ParseArgs(argc, argv, 1, PacedScanOptions({{"count"}, {"json"}}));
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (!parsed.args.positionals.empty()) return UsageError(self, "meters takes no file or bytes");
  long rounds = 0;
  if (const auto count = parsed.args.value("count")) {
    const auto value = ParseNumber(*count, 1, 1000000);
    if (!value) return UsageError(self, "--count is a number of rounds, not '" + *count + "'");
    rounds = *value;
  }
  const bool json = parsed.args.has("json");
  int exit = kExitOk;
  auto line = OpenAndScan(self, parsed.args, exit);
  if (!line) return exit;
  FlowSession& session = *line->session;
  if (session.devices().empty()) {
    std::fprintf(Err(), "velmora-cli: no device to poll\n");
    return kExitFailed;
  }
  int round = 0;
  session.RunMeters(static_cast<int>(rounds), [&](const DeviceList& devices, const std::vector<bool>& online) {
    ++round;
    if (json) {
      std::fprintf(Out(), "%s\n", MetersRoundJson(round, devices, online, session.settings()).c_str());
    } else {
      for (std::size_t i = 0; i < devices.size(); ++i)
        std::fprintf(Out(), "%s\n", TabLine(round, devices[i], online[i], session).c_str());
    }
    std::fflush(Out());
  });
  return kExitOk;
}

}  // namespace velmora::cli
