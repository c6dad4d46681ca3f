#include "cli/write_verify.h"

#include <cstdio>

#include "cli/command.h"
#include "cli/json_reports.h"
#include "model/record_comparison.h"
#include "protocol/read_back_job.h"
#include "protocol/transfer_sequence.h"

namespace velmora::cli {

int VerifyWrite(FlowSession& session, const DeviceRecord& device, bool json) {
  auto& sequence = session.flows().sequence();
  sequence.Start(protocol::kWriteAllPreDelayMs, device,
                 std::make_unique<protocol::ReadBackJob>(session.settings(), device));
  if (!session.WaitForSequence("Verifying...")) {
    std::fprintf(stderr, "velmora-cli: verify: reading device %u back failed; what it holds is unknown\n",
                 device.address);
    return kExitFailed;
  }
  const auto* job = dynamic_cast<const protocol::ReadBackJob*>(sequence.job());
  if (!job) return kExitFailed;
  const auto differences = CompareWrittenParameters(device, job->read_back());
  if (json)
    std::printf("%s\n", VerifyJson(device, session.settings().config_code_page, differences).c_str());
  else
    for (const ParameterDifference& d : differences) std::printf("%s\n", DifferenceText(d, 1).c_str());
  std::fflush(stdout);
  if (!differences.empty()) {
    std::fprintf(stderr, "velmora-cli: verify: device %u differs from the file in %zu parameter%s\n",
                 device.address, differences.size(), differences.size() == 1 ? "" : "s");
    return kExitFailed;
  }
  std::fprintf(stderr, "verified: device %u holds every parameter written\n", device.address);
  return kExitOk;
}

}  // namespace velmora::cli
