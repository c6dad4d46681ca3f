#pragma once
// The one way a page changes a device parameter, and the step rule of edit boxes.
//
// An edit: take the current device (none while devices exist: "Please select a
// device !" and nothing else; an empty list edits the offline placeholder),
// store the value clamped to its range, refresh what shows it, arm the deferred
// write(s) with their delay, or send them at once. The device's sync state
// decides first (sync_transitions.h): a device whose settings were not read
// (or are unknown since it came back) is asked about, "Read it now?", and the
// edit is dropped either way (a frame is built from the whole record, so it
// would carry values the device was never read for); a device off the line
// keeps the edit in its record, marked "changes not sent", and nothing is
// queued; a device in address conflict takes nothing; an offline device keeps
// the edit in its record and is marked unsaved (it has no line). Every handler that changes a
// device goes through EditCurrentDevice, and nothing else arms a write; a
// handler that only changes what the page shows (a selection) leaves `write`
// empty. A page handler says only what differs:
//
//   EditCurrentDevice(ctx, {
//       .store = [&](DeviceRecord& d) { return StoreClamped(d.gain[side][ch], value, -6400, 600); },
//       .refresh = [&](DeviceRecord& d) { RefreshHomeStrip(side); },
//       .write = [&](const DeviceRecord& d) { return TimerRequestId::Write(133, d.address, side, ch); }});
//
// User-interface thread only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "model/device_record.h"
#include "platform/ui/ui_types.h"
#include "protocol/timer_request_id.h"

namespace velmora::console {

class PageContext;

// The current device, or nullptr after telling the user to select one.
DeviceRecord* DeviceToEdit(PageContext& ctx);

// The frames one edit writes: usually one; a side's "all" box or a band reset
// writes several, and an input page's pass filter none.
struct EditWrites {
  EditWrites() = default;
  EditWrites(const protocol::TimerRequestId& id) : ids{id} {}  // NOLINT: one write reads as its id
  EditWrites(std::vector<protocol::TimerRequestId> many) : ids(std::move(many)) {}
  std::vector<protocol::TimerRequestId> ids;
};

// ParameterEdit::write_ms for writes that go out now rather than armed (the EQ
// graph's drag, so that the device follows the hand).
inline constexpr int kWriteAtOnce = -1;

struct ParameterEdit {
  // Stores the new value; returns whether it changed (no change: no write).
  std::function<bool(DeviceRecord&)> store;
  // Shows the value again (runs whether or not it changed).
  std::function<void(DeviceRecord&)> refresh;
  // The writes of the change, for this device.
  std::function<EditWrites(const DeviceRecord&)> write;
  // The delay the writes are armed with, or kWriteAtOnce.
  int write_ms = protocol::kDeferredWriteMs;
  // False for an edit whose frame carries only what it sets (a device's name),
  // so it needs no read of the device first.
  bool needs_read = true;
  // False for the undo and redo themselves: every other stored change is a
  // step of the device's edit history (edit_history_command.h), or joins the
  // last one while the same control keeps changing in one gesture.
  bool takes_step = true;
};

// The device edited, or nullptr when there was none to edit.
DeviceRecord* EditCurrentDevice(PageContext& ctx, const ParameterEdit& edit);
// The same edit of a device named by its own control (the tree's name edits),
// whatever the selection.
void EditDevice(PageContext& ctx, DeviceRecord& device, const ParameterEdit& edit);

// field = value clamped to lo..hi; true when the field changed.
template <class Field, class Value>
bool StoreClamped(Field& field, Value value, Field lo, Field hi) {
  const Field clamped = static_cast<Field>(std::clamp<Value>(value, static_cast<Value>(lo), static_cast<Value>(hi)));
  if (field == clamped) return false;
  field = clamped;
  return true;
}

// "scroll" and "direction" on edit boxes: one step per notification, but not
// within 50 ms of the last one accepted (the difference of the time stamps,
// taken unsigned). Each handler keeps its own gate.
class StepGate {
 public:
  static constexpr std::uint32_t kQuietMs = 50;
  // True when the notification is accepted (and remembered).
  bool Accept(const ui::TNotifyUI& msg);
  // +1 for wParam 0, 38 (up) and 39 (right); -1 for anything else.
  static int Direction(ui::WPARAM wparam);

 private:
  bool accepted_any_ = false;
  std::uint32_t last_ = 0;
};

}  // namespace velmora::console
