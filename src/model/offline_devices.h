#pragma once
// Offline devices: parameter sets the technician works on without a device,
// opened from a parameter file or made new, listed in the tree after the
// devices on the line. Their records have address 0 and the state kOffline,
// so every edit stays in the record and nothing reaches the wire.
//
// A std::list, so that a record keeps its address while others are opened and
// closed (pages, dialogs and histories hold on to it).

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "model/device_record.h"

namespace velmora {

struct OfflineDevice {
  DeviceRecord record;
  // The file it was opened from or last saved to; empty for a new one.
  std::string path;
  // Edited since it was opened or saved.
  bool unsaved = false;
  // Given when it is opened, never reused while the console runs: what
  // anything kept per device (the edit history) knows it by.
  std::uint32_t id = 0;
};

using OfflineDeviceList = std::list<OfflineDevice>;

// The record of a new design (File > New): the record's defaults, and the
// matrix straight through, as the matrix page's Reset leaves it, so that a new
// design sent to a device passes sound (IN A to OUT 1, IN B to OUT 2, ...).
DeviceRecord NewDesignRecord(std::uint32_t inputs, std::uint32_t outputs, std::string_view name);

// The offline device whose record this is; nullptr for a device on the line.
OfflineDevice* FindOffline(OfflineDeviceList& list, const DeviceRecord* record);

}  // namespace velmora
