#pragma once
// The one way a page changes a device parameter, and the step rule of edit boxes.
//
// An edit: take the current device (none while devices exist: "Please select a
// device !" and nothing else; an empty list edits the offline placeholder),
// store the value clamped to its range, refresh what shows it, arm the deferred
// write. A page handler says only what differs:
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

#include "model/device_record.h"
#include "platform/ui/ui_types.h"
#include "protocol/timer_request_id.h"

namespace velmora::console {

class PageContext;

// The current device, or nullptr after telling the user to select one.
DeviceRecord* DeviceToEdit(PageContext& ctx);

struct ParameterEdit {
  // Stores the new value; returns whether it changed (no change: no write).
  std::function<bool(DeviceRecord&)> store;
  // Shows the value again (runs whether or not it changed).
  std::function<void(DeviceRecord&)> refresh;
  // The TimerRequestId of the write, for this device.
  std::function<protocol::TimerRequestId(const DeviceRecord&)> write;
};

// The device edited, or nullptr when there was none to edit.
DeviceRecord* EditCurrentDevice(PageContext& ctx, const ParameterEdit& edit);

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
