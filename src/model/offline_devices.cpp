/*
 * Makes the record of a new design and finds the offline device that owns a given record.
 */
#include "model/offline_devices.h"

#include <optional>

namespace velmora {

DeviceRecord NewDesignRecord(std::uint32_t inputs, std::uint32_t outputs, std::string_view name) {
  DeviceRecord record(0, std::nullopt, inputs, outputs, name);
  SetStraightThroughRouting(record);
  return record;
}

OfflineDevice* FindOffline(OfflineDeviceList& list, const DeviceRecord* record) {
  for (auto& device : list) {
    // Compared by address, not by content, so a copy of a record is never found.
    if (&device.record == record) return &device;
  }
  return nullptr;
}

}  // namespace velmora
