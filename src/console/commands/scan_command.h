#pragma once
// Discovery as the window runs it: the scan button's question, the start of a
// scan (the list, the tree and the per-device state emptied, ScanBegin sent twice
// with a pause after each) and the wait dialog, then the meter poll.
//
// User-interface thread only.

#include <cstdint>
#include <functional>

namespace velmora::protocol {
class Flows;
}

namespace velmora::console {

class ChannelSelector;
class DeviceTree;
class NotifyTable;
class PageContext;

class ScanCommand {
 public:
  ScanCommand(PageContext& context, protocol::Flows& flows, DeviceTree& tree, ChannelSelector& channels,
              std::function<bool()> port_open);
  void Bind(NotifyTable& table);

  void OnScanButton();
  void StartScan();
  // The scan's countdown ran out or Escape ended it.
  void Finish();

  // Clear while a scan runs; the scan's wait dialog closes once it is set.
  std::uint8_t& finished() { return finished_; }

 private:
  PageContext& ctx_;
  protocol::Flows& flows_;
  DeviceTree& tree_;
  ChannelSelector& channels_;
  std::function<bool()> port_open_;
  std::uint8_t finished_ = 1;
};

}  // namespace velmora::console
