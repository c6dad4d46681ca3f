/*
 * Fits records as a whole write-all would and compares parameter sets through those fitted copies.
 * HoldAsWrittenAll runs every batch's holding step over one record. CompareAsWritten fits copies
 * of both records, finds the differences there, then reports each side's unfitted values.
 */
#include "protocol/held_record.h"

#include "protocol/write_all_job.h"

namespace velmora::protocol {

int HoldAsWrittenAll(DeviceRecord& record, const ProgramSettings& settings) {
  int held = 0;
  for (int batch = 0; batch < WriteAllBatchCount(record); ++batch) WriteAllBatchHeld(record, settings, batch, held);
  return held;
}

std::vector<ParameterDifference> CompareAsWritten(const DeviceRecord& first, const DeviceRecord& second,
                                                  const ProgramSettings& settings) {
  // Copies, so the caller's records keep their own unfitted values.
  DeviceRecord a = first, b = second;
  HoldAsWrittenAll(a, settings);
  HoldAsWrittenAll(b, settings);
  std::vector<ParameterDifference> differences = CompareWrittenParameters(a, b);
  for (ParameterDifference& d : differences) {
    d.first = ParameterValue(first, d);
    d.second = ParameterValue(second, d);
  }
  return differences;
}

}  // namespace velmora::protocol
