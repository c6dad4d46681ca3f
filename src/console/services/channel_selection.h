#pragma once
// Which channel of each side the pages show, per device: SelectChannel from any
// control of a channel family, the channel lists' images, and the visibility of
// the channel rows the current device has.
//
// User-interface thread only.

#include <map>
#include <string>
#include <utility>

#include "platform/ui/ui_types.h"

namespace velmora {
class DeviceRecord;
}  // namespace velmora

namespace velmora::console {

class NotifyTable;
class PageContext;
class PageRefreshTable;

class ChannelSelector {
 public:
  // Control name (family member 0..7) -> (side, channel).
  static const std::map<std::string, std::pair<int, int>>& FamilyTable();

  ChannelSelector(PageContext& context, const PageRefreshTable& refresh);
  // The channel lists' "itemclick" and "headerclick", the gain controls' "setfocus".
  void Bind(NotifyTable& table);

  // The sender's channel becomes its side's selected channel of the current
  // device; the list shows it and the side's pages are refreshed for it.
  void SelectChannel(ui::TNotifyUI& msg);
  // The channel lists show the device's selected channels.
  void ShowSelection(const DeviceRecord& device);
  // Shows exactly the channel rows, filler rows and matrix cells the current
  // device has, and its selected channels; with devices but none selected, asks
  // for a selection instead.
  void UpdateChannelVisibility();
  // Every page for the current device, its selected channels and crosspoint.
  // While the device's settings have not been read the values are greyed: the
  // record then holds the console's defaults (and the banner says so), never
  // what another device showed before.
  void RefreshAllPages();

 private:
  void SetListImage(int side, int channel, bool selected);
  void GreyValuesUnlessRead(const DeviceRecord& device);

  PageContext& ctx_;
  const PageRefreshTable& refresh_;
};

}  // namespace velmora::console
