#pragma once
// What velmora-cli says when a write-all has ended. By default a write-all is
// proven (protocol/proven_write_all_job.h): read back, what differs rewritten
// once at design timing and read back again; --no-verify writes without it
// and says that the write was not read back.

#include <string>

#include "cli/flow_session.h"
#include "model/device_record.h"

namespace velmora::cli {

// Reports the write-all that just ended on `device` (`ok`: it did not fail):
// values sent as the nearest their fields carry, then the outcome on stderr;
// the parameters that still differ, one line each on stdout ("OUT 3 limiter
// threshold: console -10 dB, device -12 dB"). `what` names what was written
// ("set.ini", "device 1 (DSP-1)"), `source` what the device is compared with
// ("the file", "the source"). True only for a write proven by its read-back,
// or a finished write when verification is off. With `json` the verify
// report goes to stdout as one JSON document instead (VerifyJson).
bool ReportWriteAll(FlowSession& session, const DeviceRecord& device, bool ok, const std::string& what,
                    const std::string& source, bool json = false);

}  // namespace velmora::cli
