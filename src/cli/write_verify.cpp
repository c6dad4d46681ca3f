/*
 * Reports the end of a write-all to one device from the session's transfer sequence. The job is
 * either a plain WriteAllJob or a ProvenWriteAllJob that holds one and reads the device back;
 * WriteOf finds the write in either. ReportWriteAll first reports values clamped on the wire, then
 * either the failure's reason or the success. Verify differences go to stdout as JSON or text, and
 * the account of what happened goes to stderr.
 */
#include "cli/write_verify.h"

#include <cstdio>

#include "cli/cli_environment.h"
#include "cli/json_reports.h"
#include "model/record_comparison.h"
#include "protocol/proven_write_all_job.h"
#include "protocol/transfer_sequence.h"
#include "protocol/write_all_job.h"

namespace velmora::cli {

namespace {

// The proven job is tested first because it holds its write rather than being one; any other job
// gives null.
const protocol::WriteAllJob* WriteOf(const protocol::SequenceJob* job) {
  if (const auto* proven = dynamic_cast<const protocol::ProvenWriteAllJob*>(job)) return &proven->write_all();
  return dynamic_cast<const protocol::WriteAllJob*>(job);
}

}  // namespace

bool ReportWriteAll(FlowSession& session, const DeviceRecord& device, bool ok, const std::string& what,
                    const std::string& source, bool json) {
  const std::string& code_page = session.settings().config_code_page;
  const protocol::TransferSequence& sequence = session.flows().sequence();
  const auto* proven = dynamic_cast<const protocol::ProvenWriteAllJob*>(sequence.job());
  // Clamped values are reported before `ok` is looked at, so they are reported whether or not the
  // write succeeded.
  if (const protocol::WriteAllJob* write = WriteOf(sequence.job()); write && write->fitted_values() > 0)
    std::fprintf(Err(),
                 "velmora-cli: %d value%s did not fit %s field%s on the wire and went out as the nearest "
                 "value the field carries (the device now holds that)\n",
                 write->fitted_values(), write->fitted_values() == 1 ? "" : "s",
                 write->fitted_values() == 1 ? "its" : "their", write->fitted_values() == 1 ? "" : "s");
  if (!ok) {
    switch (sequence.failure()) {
      case protocol::SequenceFailure::kDeviceStoppedAnswering:
        std::fprintf(Err(), "velmora-cli: %s\n", protocol::kDeviceStoppedAnsweringText.data());
        break;
      case protocol::SequenceFailure::kReadBackFailed:
        std::fprintf(Err(), "velmora-cli: verify: reading device %u back failed; what it holds is unknown\n",
                     device.address);
        break;
      case protocol::SequenceFailure::kReadBackDiffers: {
        const auto& differences = proven->differences();
        if (json)
          std::fprintf(Out(), "%s\n", VerifyJson(device, code_page, differences).c_str());
        else
          for (const ParameterDifference& d : differences) std::fprintf(Out(), "%s\n", DifferenceText(d, 1).c_str());
        // The differences are flushed before the summary on stderr, so both streams come out in
        // order on a shared terminal.
        std::fflush(Out());
        std::fprintf(Err(),
                     "velmora-cli: verify: device %u differs from %s in %zu parameter%s, still after one "
                     "rewrite at design timing\n",
                     device.address, source.c_str(), differences.size(), differences.size() == 1 ? "" : "s");
        break;
      }
      case protocol::SequenceFailure::kAddressConflict:
        break;  // the session has said so, with the remedy
      default:
        std::fprintf(Err(), "velmora-cli: the write to device %u was interrupted\n", device.address);
        break;
    }
    return false;
  }
  // Without a proven job nothing was read back, which is the --no-verify case this message names.
  if (!proven) {
    std::fprintf(Err(), "wrote %s to device %u (%s); not read back (--no-verify)\n", what.c_str(), device.address,
                 session.Shown(device).c_str());
    return true;
  }
  if (json) {
    // A verified write still prints a JSON record, with no differences, so a script gets one
    // record per device.
    std::fprintf(Out(), "%s\n", VerifyJson(device, code_page, {}).c_str());
    std::fflush(Out());
  }
  std::fprintf(Err(), "wrote %s to device %u (%s)\n", what.c_str(), device.address, session.Shown(device).c_str());
  std::fprintf(Err(), "verified: device %u holds every parameter written", device.address);
  // Values that differed after the first write and were rewritten are counted in the same
  // sentence, which the newline below ends.
  if (!proven->first_differences().empty())
    std::fprintf(Err(), " (%zu differed after the first write and were rewritten at design timing)",
                 proven->first_differences().size());
  std::fprintf(Err(), "\n");
  return true;
}

}  // namespace velmora::cli
