#pragma once
// The device tree: one node per device found (built from the style attributes
// of treenode_device), selection (the first one reads the device behind the
// wait dialog, later ones switch the pages to it), the synchronise button,
// renaming, deleting, the hide switch, the device-count badge and the online
// marks.
//
// User-interface thread only.

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/ui_types.h"
#include "protocol/flow_owner.h"
#include "console/services/device_state.h"

namespace velmora::protocol {
class Flows;
}

namespace velmora {
class DeviceRecord;
struct OfflineDevice;
}  // namespace velmora

namespace velmora::console {

class ChannelSelector;
class Navigation;
class NotifyTable;
class PageContext;
class TransferWait;

class DeviceTree {
 public:
  DeviceTree(PageContext& context, NotifyTable& table, Navigation& navigation, ChannelSelector& channels,
             protocol::Flows& flows, TransferWait& wait);
  void Bind();

  // A device found by the scan: fresh per-device state and its node.
  void OnDeviceFound(const DeviceRecord& record);
  // The node of address n + 1; `name` is the device's name as the line carries it.
  void AddDeviceNode(const std::string& name, int n);
  // Every node, record and per-device state of the line goes (a new scan);
  // the offline devices stay.
  void Clear();

  // Offline devices: their nodes come after the devices on the line, each with
  // its own mark, the file's name (a star while it holds changes not saved) and
  // a close button.
  void AddOfflineNode(const OfflineDevice& device);
  // The node shows the device again (its name, its unsaved mark).
  void ShowOfflineNode(const OfflineDevice& device);
  // The node and the device's per-device state go (the record is the caller's).
  void RemoveOfflineNode(std::uint32_t id);
  // Selects the node of the device (the pages switch to it).
  void SelectOfflineNode(std::uint32_t id);
  // Called with the id when a node's close button is clicked.
  void SetOfflineCloseHandler(std::function<void(std::uint32_t)> handler) { close_offline_ = std::move(handler); }
  // The badge beside the panel's title: the number of devices, or nothing.
  void ShowDeviceCount(bool shown);

  // The meter poll's verdict on one device, and every device at once when the
  // port has gone. True when the device has just come back and its record may
  // no longer be its own (now kUnknown): the window offers what to do.
  bool SetOnline(std::uint32_t address, bool online);
  void ShowAllOffline();

  // The transfer sequence has ended: the pages show what was read; a failure is
  // told once the wait dialog has closed.
  void OnSequenceEnded(protocol::SequenceKind kind, bool failed);
  // The device missed replies in fast mode; said once the sequence has ended
  // (after the wait dialog).
  void OnFastModeFallback(protocol::SequenceKind kind, const DeviceRecord& device);

  // Reads the device behind the "Synchronize" wait dialog, with its progress and
  // Cancel; false when the dialog could not be shown (the device stays
  // unsynchronised) or the program quits. Only a read that ended without a
  // miss makes the device in sync; a failed one leaves it not read, a
  // cancelled one as it was (its record too).
  bool ReadBehindWaitDialog(std::uint32_t address);
  // The same with another tip text and start (a factory reset recalls preset 0
  // first and waits longer); `mark_synchronized` false: a cancelled read
  // leaves the device not read (its record no longer tells what it holds).
  struct WaitedRead {
    std::string tips;
    std::function<void(const DeviceRecord&)> start;
    bool mark_synchronized = true;
  };
  bool ReadBehindWaitDialog(std::uint32_t address, const WaitedRead& read);

  // Handlers.
  void OnTreeItemSelect(ui::TNotifyUI& msg);
  void OnSyncButton(ui::TNotifyUI& msg);
  void OnDeviceNameReturn(ui::TNotifyUI& msg);
  void OnDeviceNameKillFocus(ui::TNotifyUI& msg);
  // The hint over the list: no devices yet, or how many the Hide switch hides;
  // in the console's language.
  void ShowListHint();
  // edit_device_name_<n> "setfocus": selects the device of the row.
  void OnDeviceNameSetFocus(ui::TNotifyUI& msg);
  void OnHideDeviceList(ui::TNotifyUI& msg);
  void OnDeleteButton(const std::string& node_name);

 private:
  DeviceRecord* DeviceOfControl(const std::string& name);
  void RemoveDevice(int position);
  void SaveShownDevice();
  // The offline nodes go back after the devices on the line (a device found
  // later is added at the end); the selection stays where it was.
  void KeepOfflineNodesLast();
  // Device nodes only (the offline ones follow them).
  int DeviceNodeCount() const;
  std::string DisplayName(const DeviceRecord& device) const;
  void ShowFallbackNotice();

  PageContext& ctx_;
  NotifyTable& table_;
  Navigation& navigation_;
  ChannelSelector& channels_;
  // The warning for a failed sequence.
  std::string FailureText() const;

  protocol::Flows& flows_;
  TransferWait& wait_;
  QObject lifetime_;  // queued work of this page is dropped with it
  std::optional<DeviceKey> shown_device_;  // the device whose view state is live
  std::function<void(std::uint32_t)> close_offline_;
  bool count_shown_ = false;        // the badge shows the count
  bool sync_dialog_open_ = false;   // a failure message waits for the dialog to close
  bool sync_failure_pending_ = false;
  std::string fallback_notice_pending_;
};

}  // namespace velmora::console
