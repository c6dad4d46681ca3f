#include "protocol/held_record.h"

#include "protocol/write_all_job.h"

namespace velmora::protocol {

int HoldAsWrittenAll(DeviceRecord& record, const ProgramSettings& settings) {
  int held = 0;
  for (int batch = 0; batch < WriteAllBatchCount(record); ++batch) WriteAllBatchHeld(record, settings, batch, held);
  return held;
}

}  // namespace velmora::protocol
