#pragma once
// The energy page: each channel's level of the current device as text and as a
// bar, from the meter poll's last reading, and the pink-noise buttons, which
// play into the device's selected input.
//
// User-interface thread only.

namespace velmora::console {

class NotifyTable;
class PageContext;
class PageRefreshTable;

class EnergyPage {
 public:
  explicit EnergyPage(PageContext& context) : ctx_(context) {}
  void Bind(NotifyTable& table, PageRefreshTable& refresh);

  void RefreshMeters();
  void OnPinkNoise(bool play);

 private:
  PageContext& ctx_;
};

}  // namespace velmora::console
