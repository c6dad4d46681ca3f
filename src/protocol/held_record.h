#pragma once
// What a device holds once a record is written to it whole: every value
// fitted to the field that carries it (a parameter file can ask for a
// limiter threshold of 200 dB; the device then holds the most its field
// carries). A parameter set that has not been on the wire (a file, an offline
// device) is compared with a device this way, so that "no difference" means
// writing it would change nothing.

#include "model/device_record.h"
#include "model/program_settings.h"

namespace velmora::protocol {

// Fits `record` as a write-all would; the number of values that changed.
int HoldAsWrittenAll(DeviceRecord& record, const ProgramSettings& settings);

}  // namespace velmora::protocol
