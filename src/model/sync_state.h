#pragma once
// How far the console's record of a device can be trusted: one state per
// device, kept in its record, that the window, the commands and the CLI all
// take their decisions from.
//
//   kNotRead          found by a scan, settings never read (or the read failed
//                     or was cancelled): the record holds the console's
//                     defaults, and a frame built from it would overwrite the
//                     device's other channels. Edits ask for a read first.
//   kInSync           read (or written and proven) since it was last on the
//                     line: edits go out as they are made.
//   kChangesNotSent   edited while off the line: the edits are kept in the
//                     record and nothing is queued for the device.
//   kUnknown          came back after being off the line: it may have been
//                     power-cycled or changed by another console. Edits ask
//                     first, as for kNotRead.
//   kAddressConflict  two devices answer its address: nothing is sent to it
//                     until the line is scanned again.
//   kOffline          not a device on the line but a set of parameters opened
//                     from a file or made new (an offline device): edits stay
//                     in the record, nothing ever goes to the wire.

#include <cstdint>
#include <string>

namespace velmora {

enum class SyncState : std::uint8_t {
  kNotRead,
  kInSync,
  kChangesNotSent,
  kUnknown,
  kAddressConflict,
  kOffline,
};

// The record holds what the device holds (as far as the console can tell).
inline bool IsInSync(SyncState state) { return state == SyncState::kInSync; }

// An edit may be sent to the device as it is made.
inline bool EditsGoOut(SyncState state) { return state == SyncState::kInSync; }

// An edit must first ask to read the device (its record is not the device's).
inline bool EditNeedsRead(SyncState state) {
  return state == SyncState::kNotRead || state == SyncState::kUnknown;
}

// An edit is kept in the record and not sent (the device is off the line, or
// already holds edits not sent).
inline bool EditsKept(SyncState state) { return state == SyncState::kChangesNotSent; }

// The record is an offline device's: it has no address and no line.
inline bool IsOffline(SyncState state) { return state == SyncState::kOffline; }

// The state's name in the console's language (language 0 Chinese, else English).
std::string SyncStateText(SyncState state, std::int32_t language);
// What the state means for device `number` and what to do, as the banner over
// the pages says it; empty for kInSync.
std::string SyncStateBannerText(SyncState state, std::uint32_t number, std::int32_t language);

// What the window and the CLI say of a device in kAddressConflict: what is
// wrong and the remedy (scan the line again). `name` as the UI shows it.
std::string AddressConflictText(std::int32_t language, const std::string& name, std::uint32_t address);

}  // namespace velmora
