#pragma once
// How a device's sync state (model/sync_state.h) follows the line and the
// user's edits, apart from the window that shows it:
//
//   off the line      nothing changes until it is edited; an edit is kept in
//                     the record and makes it kChangesNotSent (no write queued);
//   back on the line  a record the console vouched for (kInSync) or one that
//                     holds edits not sent becomes kUnknown, and the user gets
//                     one offer (write the console's values, read, or later);
//   an edit           goes out only for kInSync; kNotRead and kUnknown ask for a
//                     read first; kAddressConflict sends nothing.
//
// User-interface thread only.

#include "model/device_record.h"
#include "console/services/device_state.h"

namespace velmora::console {

// The meter poll's reading of a device. True when the device has just come
// back with a record that may no longer be its own: the record is now
// kUnknown and the offer is due.
bool NoteReading(DeviceRecord& device, LinePresence& presence, bool online);

// The record holds values read from the device (not the console's defaults
// of a device never read, nor the placeholder's or an offline device's).
bool HoldsDeviceValues(const DeviceRecord& device);

// What an edit of the device may do.
enum class EditRoute {
  kSend,     // store and send
  kKeep,     // store, mark kChangesNotSent, send nothing
  kAskRead,  // store nothing; ask to read the device first
  kRefuse,   // store nothing, send nothing (address conflict)
};
// `needs_read` false for an edit whose frame carries only what it sets (a
// device's name): it never asks for a read.
EditRoute RouteEdit(const DeviceRecord& device, const LinePresence& presence, bool needs_read);

}  // namespace velmora::console
