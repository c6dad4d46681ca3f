#pragma once
// What the console remembers per device besides its record: the selected
// channels, which pages were open and where the detail view was scrolled, the
// matrix's selected crosspoint and the EQ pages' own state. One entry per device
// address, made when the device is found (address 0, the offline placeholder, at
// start-up) and dropped with it. A page that needs more per-device state adds a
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
  DeviceState& Create(std::uint32_t address) { return states_[address] = DeviceState{}; }
  void Drop(std::uint32_t address) { states_.erase(address); }
  // Every device's state goes (a new scan); the placeholder's is made again.
  void Reset() {
    states_.clear();
    Create(0);
  }
  // The entry, made on first use.
  DeviceState& At(std::uint32_t address) { return states_[address]; }
  bool Has(std::uint32_t address) const { return states_.count(address) > 0; }
  std::size_t size() const { return states_.size(); }

 private:
  std::map<std::uint32_t, DeviceState> states_;
};

}  // namespace velmora::console
