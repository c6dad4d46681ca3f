#pragma once
// What a device holds once a record is written to it whole: every value
// fitted to the field that carries it. A parameter file can ask for a limiter
// threshold of 200 dB, and a device reports a limiter release of 5000 ms that
// no write can carry; a write leaves the most each field carries.
//
// Two parameter sets side by side (the Compare dialog, `velmora-cli diff`)
// are compared as the wire carries their values, as CompareWrittenParameters
// already compares gains in the tenths they travel in: "no difference" then
// means that writing either one to the device of the other changes nothing.
// The values listed are each side's own.

#include <vector>

#include "model/device_record.h"
#include "model/program_settings.h"
#include "model/record_comparison.h"

namespace velmora::protocol {

// Fits `record` as a write-all would; the number of values that changed.
int HoldAsWrittenAll(DeviceRecord& record, const ProgramSettings& settings);

// CompareWrittenParameters of both records as written, `console` and `device`
// of each difference the first and the second record's own values.
std::vector<ParameterDifference> CompareAsWritten(const DeviceRecord& first, const DeviceRecord& second,
                                                  const ProgramSettings& settings);

}  // namespace velmora::protocol
