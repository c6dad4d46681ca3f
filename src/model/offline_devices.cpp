#include "model/offline_devices.h"

namespace velmora {

OfflineDevice* FindOffline(OfflineDeviceList& list, const DeviceRecord* record) {
  for (auto& device : list) {
    if (&device.record == record) return &device;
  }
  return nullptr;
}

}  // namespace velmora
