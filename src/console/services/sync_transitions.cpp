#include "console/services/sync_transitions.h"

namespace velmora::console {

bool NoteReading(DeviceRecord& device, LinePresence& presence, bool online) {
  if (!online) {
    if (presence.missed < LinePresence::kOfflineReadings) ++presence.missed;
    if (presence.missed >= LinePresence::kOfflineReadings) presence.off_line = true;
    return false;
  }
  presence.missed = 0;
  if (!presence.off_line) return false;
  presence.off_line = false;
  // A device never read, already unknown, or in conflict stays as it is: there
  // is nothing of the console's to offer.
  if (device.sync != SyncState::kInSync && device.sync != SyncState::kChangesNotSent) return false;
  device.sync = SyncState::kUnknown;
  return true;
}

bool HoldsDeviceValues(const DeviceRecord& device) {
  return device.address != 0 && device.sync != SyncState::kNotRead && !IsOffline(device.sync);
}

EditRoute RouteEdit(const DeviceRecord& device, const LinePresence& presence, bool needs_read) {
  if (device.address == 0) return EditRoute::kSend;  // the placeholder: its writes find no device
  if (device.sync == SyncState::kAddressConflict) return EditRoute::kRefuse;
  if (needs_read && EditNeedsRead(device.sync)) return EditRoute::kAskRead;
  if (presence.off_line || EditsKept(device.sync)) return EditRoute::kKeep;
  return EditRoute::kSend;
}

}  // namespace velmora::console
