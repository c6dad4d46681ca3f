#pragma once
// What the console remembers per device besides its record: the selected
// channels, which pages were open and where the detail view was scrolled, the
// matrix's selected crosspoint and the EQ pages' own state. One entry per device
// (DeviceKey: a device on the line by its address, address 0 the placeholder
// made at start-up, an offline device by its id, as all of them have address
// 0), made when the device is found or opened and dropped with it. A page that needs more per-device state adds a
// member here, so that it is made and dropped with the rest.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace velmora::console {

// What the per-device state is kept by: the address for the devices on the
// line and the placeholder (0), the offline device's id above every address.
using DeviceKey = std::uint64_t;
inline constexpr DeviceKey OfflineDeviceKey(std::uint32_t id) { return (DeviceKey{1} << 32) | id; }

// ChannelSelection: the selected input and output channel (0..7) of one device.
struct ChannelSelection {
  std::array<int, 2> channel{0, 0};  // index = side: 0 inputs, 1 outputs
  int input() const { return channel[0]; }
  int output() const { return channel[1]; }
};

// ViewState: the pages open (page name, and "window_home" for the home view, to
// whether it was visible) and the detail view's scroll position.
struct ViewState {
  std::map<std::string, bool> pages;
  std::optional<std::pair<int, int>> scroll;
};

// The EQ pages' state: the band the editor shows and the first band of the
// strip, per side and channel; the channel copied (+0x10000 for an output), -1 none.
struct EqPageState {
  std::array<std::array<int, 8>, 2> selected_band{};
  std::array<std::array<int, 8>, 2> strip_offset{};
  int copy_source = -1;
};

// Whether the device is on the line, as the meter poll saw it: one status
// reply lost to noise is not a device gone, so it takes kOfflineReadings
// no-answers in a row.
struct LinePresence {
  static constexpr int kOfflineReadings = 2;
  int missed = 0;         // no-answer readings in a row
  bool off_line = false;  // missed reached kOfflineReadings; an answer clears it
};

struct DeviceState {
  ChannelSelection channels;
  ViewState view;
  int crosspoint = 0;  // (input << 8) + output; IN A to OUT 1
  EqPageState eq;
  LinePresence line;
  // The notice about values read that no frame can write back unchanged was given.
  bool unwritable_notice_shown = false;
};

class DeviceStates {
 public:
  DeviceStates() { Create(0); }
  // A fresh entry (channels 0 and 0, crosspoint 0, no open pages, no scroll).
  DeviceState& Create(DeviceKey key) { return states_[key] = DeviceState{}; }
  void Drop(DeviceKey key) { states_.erase(key); }
  // Every line device's state goes (a new scan); the placeholder's is made
  // again. The offline devices are not on the line: theirs stay.
  void Reset() {
    std::erase_if(states_, [](const auto& entry) { return entry.first < OfflineDeviceKey(0); });
    Create(0);
  }
  // The entry, made on first use.
  DeviceState& At(DeviceKey key) { return states_[key]; }
  bool Has(DeviceKey key) const { return states_.count(key) > 0; }
  std::size_t size() const { return states_.size(); }

 private:
  std::map<DeviceKey, DeviceState> states_;
};

}  // namespace velmora::console
