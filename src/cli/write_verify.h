#pragma once
// write --verify: after a write-all, read the device back into a record of its
// own and compare it with what was written.

#include "cli/flow_session.h"
#include "model/device_record.h"

namespace velmora::cli {

// Reads `device` back and prints every difference on stdout, one line each
// ("OUT 3 limiter threshold: console -10 dB, device -12 dB"); the outcome goes
// to stderr. kExitOk when the device holds what was written, kExitFailed when
// anything differs or the read-back failed. With `json` the differences go
// to stdout as one JSON document instead (VerifyJson).
int VerifyWrite(FlowSession& session, const DeviceRecord& device, bool json = false);

}  // namespace velmora::cli
