#include "console/pages/device_tree.h"

#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <utility>

#include "console/services/page_edit.h"
#include "model/offline_devices.h"
#include "model/texts.h"
#include "model/wire_text.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/text_controls.h"
#include "platform/ui/window.h"
#include "protocol/fast_mode.h"
#include "protocol/flows.h"
#include "protocol/timer_request_id.h"
#include "console/services/channel_selection.h"
#include "console/services/control_names.h"
#include "console/services/language_texts.h"
#include "console/services/navigation.h"
#include "console/services/notify_table.h"
#include "controls/online_indicator.h"
#include "console/services/page_context.h"
#include "console/services/sync_display.h"
#include "console/services/sync_transitions.h"
#include "console/services/transfer_wait.h"

namespace velmora::console {

using namespace ui;
using namespace names;

DeviceTree::DeviceTree(PageContext& context, NotifyTable& table, Navigation& navigation,
                       ChannelSelector& channels, protocol::Flows& flows, TransferWait& wait)
    : ctx_(context), table_(table), navigation_(navigation), channels_(channels), flows_(flows), wait_(wait) {}

void DeviceTree::Bind() {
  table_.Bind("itemselect", kTreeView, [this](TNotifyUI& msg) { OnTreeItemSelect(msg); });
  table_.Bind("click", kButtonCircle, [this](TNotifyUI& msg) { OnSyncButton(msg); });
  table_.Bind("return", kEditDeviceName, [this](TNotifyUI& msg) { OnDeviceNameReturn(msg); });
  table_.Bind("killfocus", kEditDeviceName, [this](TNotifyUI& msg) { OnDeviceNameKillFocus(msg); });
  table_.Bind("setfocus", kEditDeviceName, [this](TNotifyUI& msg) { OnDeviceNameSetFocus(msg); });
  table_.Bind("selectchanged", kHideDeviceList, [this](TNotifyUI& msg) { OnHideDeviceList(msg); });
}

std::string DeviceTree::DisplayName(const DeviceRecord& device) const {
  return DecodeWireText(device.name, ctx_.Settings().config_code_page);
}

DeviceRecord* DeviceTree::DeviceOfControl(const std::string& name) {
  const std::optional<int> n = MemberNumber(name);
  if (!n) return nullptr;
  return FindDevice(ctx_.Devices(), static_cast<std::uint32_t>(*n + 1));
}

// --- Nodes ------------------------------------------------------------------------------

void DeviceTree::OnDeviceFound(const DeviceRecord& record) {
  ctx_.StateOf(record) = DeviceState{};
  AddDeviceNode(record.name, static_cast<int>(record.address) - 1);
  ShowSyncState(ctx_, record);
}

void DeviceTree::AddDeviceNode(const std::string& name, int n) {
  auto* root = ctx_.FindAs<CTreeNodeUI>(kTreeRoot);
  if (!root) return;
  auto style = [root](const char* attribute) {
    const char* list = root->GetCustomAttribute(attribute);
    return std::string(list ? list : "");
  };
  auto* node = new CTreeNodeUI;
  node->SetName(Member(kTreeRoot, n));
  if (auto* hide = ctx_.FindAs<CCheckBoxUI>(kHideDeviceList)) node->SetVisible(!hide->GetCheck());
  auto apply = [&](CControlUI* control, const char* attribute) {
    // A style that does not apply is a fault of the skin; say which one.
    if (!control->ApplyAttributeList(style(attribute)))
      qWarning("velmora: the device node style %s of %s is not a valid attribute list", attribute, kTreeRoot);
  };
  auto add = [&](CControlUI* child, const char* attribute) {
    apply(child, attribute);
    child->SetName(Member(child->GetName(), n));
    node->Add(child);
    return child;
  };
  add(new CLabelUI, "labelstyle")->SetText(std::to_string(n + 1));
  add(new CEditUI, "editstyle")->SetText(DecodeWireText(name, ctx_.Settings().config_code_page));
  add(new CLabelUI, "labeltipsstyle");
  add(new CLabelUI, "labelcirclestyle");
  add(new controls::OnlineIndicatorUI, "checkboxstyle");
  add(new CButtonUI, "buttoncirclestyle");
  CControlUI* remove = add(new CButtonUI, "buttondeletestyle");
  // The node goes after the click has been handled (the button is part of it),
  // and only while this page still exists.
  table_.Bind("click", remove->GetName(), [this, node_name = node->GetName()](TNotifyUI&) {
    QTimer::singleShot(0, &lifetime_, [this, node_name] { OnDeleteButton(node_name); });
  });
  apply(node, "treenodestyle");
  root->AddChildNode(node);
  KeepOfflineNodesLast();
  ApplyDeviceNodeTexts(ctx_, n);
  ShowListHint();
}

int DeviceTree::DeviceNodeCount() const {
  auto* root = ctx_.FindAs<CTreeNodeUI>(kTreeRoot);
  if (!root) return 0;
  int count = 0;
  for (int i = 0; i < root->GetCountChild(); ++i)
    if (MemberStem(root->GetChildNode(i)->GetName()) == std::string(kTreeRoot)) ++count;
  return count;
}

// --- Offline devices ------------------------------------------------------------------------

void DeviceTree::AddOfflineNode(const OfflineDevice& device) {
  auto* root = ctx_.FindAs<CTreeNodeUI>(kTreeRoot);
  if (!root) return;
  const int id = static_cast<int>(device.id);
  auto style = [root](const char* attribute) {
    const char* list = root->GetCustomAttribute(attribute);
    return std::string(list ? list : "");
  };
  auto* node = new CTreeNodeUI;
  node->ApplyAttributeList(style("treenodestyle"));
  node->SetName(Member(kOfflineNode, id));
  // The line devices' looks, under names of the offline family, so that no
  // handler of a line device takes them for one.
  auto add = [&](CControlUI* child, const std::string& attributes, const char* stem) {
    child->ApplyAttributeList(attributes);
    child->SetName(Member(stem, id));
    node->Add(child);
    return child;
  };
  CControlUI* mark = add(new CLabelUI, style("labelstyle"), kOfflineMark);
  mark->SetFixedWidth(40);
  mark->SetTextColor(0xFFFFD27A);
  mark->SetBkColor(0xFF3A3320);
  add(new CLabelUI, "height=\"24\" padding=\"0,6,0,0\" align=\"left\" textcolor=\"#FFE6E8EB\" endellipsis=\"true\"",
      kOfflineName);
  add(new CLabelUI, style("labeltipsstyle"), kOfflineTips);
  CControlUI* close = add(new CButtonUI, style("buttondeletestyle"), kOfflineClose);
  const std::uint32_t closing = device.id;
  table_.Bind("click", close->GetName(), [this, closing](TNotifyUI&) {
    // After the click has been handled: the button is part of the node.
    QTimer::singleShot(0, &lifetime_, [this, closing] {
      if (close_offline_) close_offline_(closing);
    });
  });
  if (auto* hide = ctx_.FindAs<CCheckBoxUI>(kHideDeviceList)) node->SetVisible(!hide->GetCheck());
  root->AddChildNode(node);
  ShowOfflineNode(device);
  ShowListHint();
}

void DeviceTree::ShowOfflineNode(const OfflineDevice& device) {
  const int id = static_cast<int>(device.id);
  if (CControlUI* name = ctx_.Find(Member(kOfflineName, id)))
    name->SetToolTip(device.path.empty() ? DisplayName(device.record) : device.path);
  ShowSyncState(ctx_, device.record);
}

void DeviceTree::RemoveOfflineNode(std::uint32_t id) {
  auto* root = ctx_.FindAs<CTreeNodeUI>(kTreeRoot);
  const DeviceKey key = OfflineDeviceKey(id);
  if (shown_device_ == key) shown_device_.reset();
  ctx_.States().Drop(key);
  if (!root) return;
  for (int i = 0; i < root->GetCountChild(); ++i) {
    CTreeNodeUI* node = root->GetChildNode(i);
    if (node->GetName() != Member(kOfflineNode, static_cast<int>(id))) continue;
    table_.Unbind("click", Member(kOfflineClose, static_cast<int>(id)));
    root->RemoveChildNode(node);
    break;
  }
  ShowListHint();
}

void DeviceTree::SelectOfflineNode(std::uint32_t id) {
  auto* tree = ctx_.FindAs<CTreeViewUI>(kTreeView);
  auto* node = ctx_.FindAs<CTreeNodeUI>(Member(kOfflineNode, static_cast<int>(id)));
  if (tree && node) tree->SelectItem(node->GetIndex(), true);
}

void DeviceTree::KeepOfflineNodesLast() {
  auto* root = ctx_.FindAs<CTreeNodeUI>(kTreeRoot);
  auto* tree = ctx_.FindAs<CTreeViewUI>(kTreeView);
  if (!root || !tree || ctx_.OfflineDevices().empty()) return;
  // Nothing out of place: no device node after an offline one.
  bool offline_seen = false, out_of_place = false;
  for (int i = 0; i < root->GetCountChild(); ++i) {
    const bool offline = MemberStem(root->GetChildNode(i)->GetName()) == std::string(kOfflineNode);
    if (!offline && offline_seen) out_of_place = true;
    offline_seen = offline_seen || offline;
  }
  if (!out_of_place) return;
  std::optional<std::uint32_t> selected;
  if (IListItemUI* item = tree->GetListItem(tree->GetCurSel()))
    if (MemberStem(item->AsControl()->GetName()) == std::string(kOfflineNode))
      if (const auto n = MemberNumber(item->AsControl()->GetName())) selected = static_cast<std::uint32_t>(*n);
  for (const OfflineDevice& device : ctx_.OfflineDevices()) {
    for (int i = 0; i < root->GetCountChild(); ++i) {
      CTreeNodeUI* node = root->GetChildNode(i);
      if (node->GetName() != Member(kOfflineNode, static_cast<int>(device.id))) continue;
      table_.Unbind("click", Member(kOfflineClose, static_cast<int>(device.id)));
      root->RemoveChildNode(node);
      break;
    }
  }
  // Made again at the end; the selection is put back without the pages'
  // switch (they already show that device).
  const std::optional<DeviceKey> shown = shown_device_;
  for (const OfflineDevice& device : ctx_.OfflineDevices()) {
    const DeviceKey key = OfflineDeviceKey(device.id);
    const DeviceState kept = ctx_.States().At(key);
    AddOfflineNode(device);
    ctx_.States().At(key) = kept;
  }
  shown_device_ = shown;
  if (selected) {
    if (auto* node = ctx_.FindAs<CTreeNodeUI>(Member(kOfflineNode, static_cast<int>(*selected))))
      tree->SelectItem(node->GetIndex(), true);
  }
}

void DeviceTree::ShowListHint() {
  CControlUI* hint = ctx_.Find(kDeviceHint);
  auto* root = ctx_.FindAs<CTreeNodeUI>(kTreeRoot);
  if (!hint || !root) return;
  auto* hide = ctx_.FindAs<CCheckBoxUI>(kHideDeviceList);
  const int nodes = DeviceNodeCount();
  // Hidden devices are said, so that the count over an empty list reads right.
  if (nodes > 0 && hide && hide->GetCheck()) {
    hint->SetText(Fill(ctx_.Text(texts::kDevicesHidden), {std::to_string(nodes)}));
    hint->SetVisible(true);
    return;
  }
  hint->SetText(ctx_.Text(texts::kNoDevicesHint));
  hint->SetVisible(nodes == 0);
}

void DeviceTree::Clear() {
  if (shown_device_ && *shown_device_ < OfflineDeviceKey(0)) shown_device_.reset();
  if (auto* root = ctx_.FindAs<CTreeNodeUI>(kTreeRoot)) {
    for (int i = root->GetCountChild() - 1; i >= 0; --i) {
      CTreeNodeUI* node = root->GetChildNode(i);
      if (MemberStem(node->GetName()) != std::string(kTreeRoot)) continue;  // an offline device stays
      if (const auto n = MemberNumber(node->GetName())) table_.Unbind("click", Member(kButtonDelete, *n));
      root->RemoveChildNode(node);
    }
  }
  ShowListHint();
  ShowDeviceCount(false);
}

void DeviceTree::ShowDeviceCount(bool shown) {
  count_shown_ = shown;
  CControlUI* badge = ctx_.Find(kDeviceCount);
  if (!badge) return;
  badge->SetText(shown ? std::to_string(ctx_.Devices().size()) : "");
  badge->SetBkColor(shown ? 0xFF243746 : 0);
}

void DeviceTree::OnDeleteButton(const std::string& node_name) {
  auto* root = ctx_.FindAs<CTreeNodeUI>(kTreeRoot);
  if (!root) return;
  // The nodes are in list order, so a node's position is its record's.
  for (int i = 0; i < root->GetCountChild() && static_cast<std::size_t>(i) < ctx_.Devices().size(); ++i) {
    if (root->GetChildNode(i)->GetName() != node_name) continue;
    const DeviceRecord& device = ctx_.Devices()[static_cast<std::size_t>(i)];
    const std::string question =
        Fill(ctx_.Text(texts::kRemoveDeviceQuestion), {std::to_string(device.address), DisplayName(device)});
    if (ctx_.MessageBox(question, ctx_.Text(texts::kQuestion), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    RemoveDevice(i);
    return;
  }
}

void DeviceTree::RemoveDevice(int position) {
  auto* root = ctx_.FindAs<CTreeNodeUI>(kTreeRoot);
  DeviceList& devices = ctx_.Devices();
  const DeviceRecord* current = ctx_.CurrentDevice();
  const std::uint32_t address = devices[static_cast<std::size_t>(position)].address;
  const bool was_current = current && current->address == address;
  devices.erase(devices.begin() + position);  // later records move down, keeping their addresses
  ctx_.States().Drop(address);  // its channels, view, crosspoint and EQ state
  if (shown_device_ == DeviceKey{address}) shown_device_.reset();
  if (devices.empty()) flows_.meters().Stop();
  if (root) {
    CTreeNodeUI* node = root->GetChildNode(position);
    table_.Unbind("click", Member(kButtonDelete, static_cast<int>(address) - 1));
    root->RemoveChildNode(node);
  }
  if (devices.empty())
    if (CControlUI* hint = ctx_.Find(kDeviceHint)) hint->SetVisible(true);
  if (count_shown_) ShowDeviceCount(true);
  // With the list empty the pages show the placeholder again.
  if (devices.empty() || was_current) {
    if (ctx_.CurrentDevice()) {
      channels_.RefreshAllPages();
      channels_.UpdateChannelVisibility();
    }
  }
}

// --- Selection and reading ---------------------------------------------------------------

void DeviceTree::SaveShownDevice() {
  if (!shown_device_) return;
  const bool exists =
      *shown_device_ >= OfflineDeviceKey(0)
          ? std::any_of(ctx_.OfflineDevices().begin(), ctx_.OfflineDevices().end(),
                        [this](const OfflineDevice& d) { return OfflineDeviceKey(d.id) == *shown_device_; })
          : FindDevice(ctx_.Devices(), static_cast<std::uint32_t>(*shown_device_)) != nullptr;
  if (exists) navigation_.SaveViewState(*shown_device_);
}

void DeviceTree::OnTreeItemSelect(TNotifyUI&) {
  auto* tree = ctx_.FindAs<CTreeViewUI>(kTreeView);
  if (!tree) return;
  IListItemUI* item = tree->GetListItem(tree->GetCurSel());
  if (!item) return;
  const std::string item_name = item->AsControl()->GetName();
  const std::optional<int> n = MemberNumber(item_name);
  if (!n) return;
  if (MemberStem(item_name) == std::string(kOfflineNode)) {
    // An offline device: nothing to read, its record is all there is.
    const DeviceKey key = OfflineDeviceKey(static_cast<std::uint32_t>(*n));
    if (shown_device_ == key) return;
    SaveShownDevice();
    navigation_.RestoreViewState(key);
    shown_device_ = key;
    channels_.RefreshAllPages();
    channels_.UpdateChannelVisibility();
    ShowSyncBanner(ctx_);
    return;
  }
  const auto address = static_cast<std::uint32_t>(*n + 1);
  DeviceRecord* device = FindDevice(ctx_.Devices(), address);
  if (!device) {
    if (ctx_.Find(kDevicePanel)) {
      SaveShownDevice();
      shown_device_.reset();
    }
    return;
  }
  SaveShownDevice();
  // Only a device never read is read by selecting it: one holding edits not
  // sent, or unknown since it came back, waits for the user's choice (the
  // banner says which), so that a click does not throw edits away.
  if (device->sync != SyncState::kNotRead) {
    navigation_.RestoreViewState(address);
    channels_.RefreshAllPages();
    channels_.UpdateChannelVisibility();
    shown_device_ = address;
    ShowSyncBanner(ctx_);
    return;
  }
  navigation_.ShowHomeView();
  // Nothing of the device shown before stays on the pages while this one is
  // read: they show its record, greyed as not read, and name it.
  channels_.RefreshAllPages();
  ShowSyncBanner(ctx_);
  if (!ReadBehindWaitDialog(address)) return;
  shown_device_ = address;
}

void DeviceTree::OnSyncButton(TNotifyUI& msg) {
  const std::optional<int> n = MemberNumber(msg.pSender->GetName());
  if (!n || *n < 0 || static_cast<std::size_t>(*n) >= ctx_.Devices().size()) return;
  const auto address = static_cast<std::uint32_t>(*n + 1);
  DeviceRecord* device = FindDevice(ctx_.Devices(), address);
  auto* tree = ctx_.FindAs<CTreeViewUI>(kTreeView);
  auto* node = ctx_.FindAs<CTreeNodeUI>(Member(kTreeRoot, *n));
  if (!device || !tree || !node) return;
  const bool selected = tree->GetCurSel() == node->GetIndex();
  if (IsInSync(device->sync)) {
    if (!selected) tree->SelectItem(node->GetIndex(), true);  // switches to it
    ReadBehindWaitDialog(address);
  } else if (!selected) {
    tree->SelectItem(node->GetIndex(), true);  // the selection reads it
  } else {
    ReadBehindWaitDialog(address);
  }
}

bool DeviceTree::ReadBehindWaitDialog(std::uint32_t address) {
  return ReadBehindWaitDialog(address, {ctx_.Text(texts::kSynchronizing),
                                        [this](const DeviceRecord& device) {
                                          flows_.sequence().Start(protocol::kSyncPreDelayMs,
                                                                  protocol::SequenceKind::kReadAll, device);
                                        },
                                        true});
}

bool DeviceTree::ReadBehindWaitDialog(std::uint32_t address, const WaitedRead& read) {
  DeviceRecord* device = FindDevice(ctx_.Devices(), address);
  if (!device) return false;
  const std::string tips = Member(kLabelTips, static_cast<int>(address) - 1);
  const std::string& text = read.tips;
  auto set_tips = [this, &tips](const std::string& value) {
    if (CControlUI* label = ctx_.Find(tips)) label->SetText(value);
  };
  set_tips(text);
  channels_.UpdateChannelVisibility();

  DeviceRecord& record = *device;
  sync_dialog_open_ = true;
  const TransferWait::Outcome outcome = wait_.Run(text, [&read, &record] { read.start(record); });
  sync_dialog_open_ = false;
  const bool failure_pending = std::exchange(sync_failure_pending_, false);
  switch (outcome) {
    case TransferWait::Outcome::kNotShown:
      // Without its dialog the read would run unwatched: nothing is read and the
      // device stays unsynchronised, so the next selection tries again.
      set_tips("");
      return false;
    case TransferWait::Outcome::kQuitting:
      return false;
    case TransferWait::Outcome::kCancelled:
      // The record is as it was before the read, and so is its state (a device
      // never read stays not read). After a factory reset it no longer tells
      // what the device holds: the next selection reads it.
      if (DeviceRecord* stale = FindDevice(ctx_.Devices(), address)) {
        if (!read.mark_synchronized) stale->sync = SyncState::kNotRead;
        set_tips("");
        ShowSyncState(ctx_, *stale);
      }
      return true;
    case TransferWait::Outcome::kSucceeded:
    case TransferWait::Outcome::kFailed:
      break;
  }
  // In sync only when every step was answered: a failed read leaves part of
  // the record the console's, and an edit would send that part.
  DeviceRecord* done = FindDevice(ctx_.Devices(), address);
  if (done) {
    // A device in an address conflict stays so until the line is scanned again.
    if (done->sync != SyncState::kAddressConflict)
      done->sync = outcome == TransferWait::Outcome::kSucceeded ? SyncState::kInSync : SyncState::kNotRead;
    if (CControlUI* edit = ctx_.Find(Member(kEditDeviceName, static_cast<int>(address) - 1)))
      edit->SetText(DisplayName(*done));
    // The pages were refreshed as the read ended, before this mark.
    if (ctx_.CurrentDevice() == done) channels_.RefreshAllPages();
  }
  set_tips("");
  if (done) ShowSyncState(ctx_, *done);
  ShowFallbackNotice();
  if (failure_pending) ctx_.MessageBox(FailureText(), ctx_.Text(texts::kWarning), MB_OK | MB_ICONWARNING);
  return true;
}

void DeviceTree::OnSequenceEnded(protocol::SequenceKind, bool failed) {
  if (ctx_.CurrentDevice()) {
    channels_.RefreshAllPages();
    channels_.UpdateChannelVisibility();
  }
  // Behind a wait dialog the messages come once the dialog has closed, so that
  // they are not hidden by it.
  if (!sync_dialog_open_) ShowFallbackNotice();
  // A cancel was asked for (or the window is closing): nothing to warn about.
  if (!failed || flows_.sequence().cancelled()) return;
  if (sync_dialog_open_) {
    sync_failure_pending_ = true;
    return;
  }
  ctx_.MessageBox(FailureText(), ctx_.Text(texts::kWarning), MB_OK | MB_ICONWARNING);
}

// Said when the sequence has ended: a message box here would run its own loop
// inside the sequence's tick while the sequence's timer keeps firing.
void DeviceTree::OnFastModeFallback(protocol::SequenceKind kind, const DeviceRecord& device) {
  fallback_notice_pending_ = protocol::FastModeFallbackText(ctx_.Settings().language, kind, DisplayName(device));
}

void DeviceTree::ShowFallbackNotice() {
  if (fallback_notice_pending_.empty()) return;
  const std::string notice = std::move(fallback_notice_pending_);
  fallback_notice_pending_.clear();
  ctx_.MessageBox(notice, ctx_.Text(texts::kTips), MB_OK | MB_ICONINFORMATION);
}

// A write-all that lost its device must not read like a failed read: what the
// device holds now is unknown, and the user has to know that.
std::string DeviceTree::FailureText() const {
  if (flows_.sequence().failure() == protocol::SequenceFailure::kDeviceStoppedAnswering)
    return ctx_.Text(texts::kDeviceStoppedAnswering);
  if (flows_.sequence().failure() == protocol::SequenceFailure::kAddressConflict)
    if (const DeviceRecord* device = FindDevice(ctx_.Devices(), flows_.sequence().device_address()))
      return AddressConflictText(ctx_.Settings().language, DisplayName(*device), device->address);
  return ctx_.Text(texts::kSynchronizeFailed);
}

// --- Names, hiding, online marks --------------------------------------------------------------

void DeviceTree::OnDeviceNameReturn(TNotifyUI& msg) {
  DeviceRecord* device = DeviceOfControl(msg.pSender->GetName());
  if (!device) return;
  const std::string& code_page = ctx_.Settings().config_code_page;
  const std::optional<std::string> bytes = EncodeWireText(msg.pSender->GetText(), code_page);
  // A refused name leaves the box at once: it would read as the device's name.
  const std::string box = msg.pSender->GetName();
  auto refuse = [&](const std::string& why) {
    ctx_.MessageBox(why, ctx_.Text(texts::kTips), MB_OK | MB_ICONINFORMATION);
    if (const DeviceRecord* d = DeviceOfControl(box))
      if (CControlUI* edit = ctx_.Find(box)) edit->SetText(DisplayName(*d));
  };
  if (!bytes) return refuse(Fill(ctx_.Text(texts::kNameNotInCodePage), {code_page}));
  if (bytes->size() > kDeviceNameMax) return refuse(ctx_.Text(texts::kDeviceNameTooLong));
  // The focus goes to the window; the edit's "killfocus" shows the stored name.
  EditDevice(ctx_, *device,
             {.store =
                  [&](DeviceRecord& d) {
                    d.name = *bytes;
                    return true;
                  },
              .refresh = [&](DeviceRecord&) {
                if (CPaintManagerUI* pm = msg.pSender->GetManager()) pm->SetFocus(nullptr);
              },
              .write =
                  [](const DeviceRecord& d) {
                    return protocol::TimerRequestId::DeviceName(static_cast<std::uint8_t>(d.address));
                  },
              .needs_read = false});
}

// The name box is part of its device's row: a click into it selects the device,
// as a click anywhere else on the row does.
void DeviceTree::OnDeviceNameSetFocus(TNotifyUI& msg) {
  const std::optional<int> n = MemberNumber(msg.pSender->GetName());
  auto* tree = ctx_.FindAs<CTreeViewUI>(kTreeView);
  if (!n || !tree) return;
  for (int i = 0; i < tree->GetListCount(); ++i) {
    IListItemUI* item = tree->GetListItem(i);
    if (!item || item->AsControl()->GetName() != Member(kTreeRoot, *n)) continue;
    if (tree->GetCurSel() != i) tree->SelectItem(i, true);
    return;
  }
}

void DeviceTree::OnDeviceNameKillFocus(TNotifyUI& msg) {
  if (const DeviceRecord* device = DeviceOfControl(msg.pSender->GetName()))
    msg.pSender->SetText(DisplayName(*device));
}

void DeviceTree::OnHideDeviceList(TNotifyUI& msg) {
  auto* box = dynamic_cast<CCheckBoxUI*>(msg.pSender);
  if (!box) return;
  // Every node follows the switch, both ways: unticked brings them all back.
  if (auto* root = ctx_.FindAs<CTreeNodeUI>(kTreeRoot))
    for (int i = 0; i < root->GetCountChild(); ++i) root->GetChildNode(i)->SetVisible(!box->GetCheck());
  ShowListHint();
  if (!box->GetCheck() || !ctx_.Find(kDevicePanel)) return;
  SaveShownDevice();
  shown_device_.reset();
}

bool DeviceTree::SetOnline(std::uint32_t address, bool online) {
  if (auto* mark = ctx_.FindAs<CCheckBoxUI>(Member(kConnectStatus, static_cast<int>(address) - 1)))
    if (mark->GetCheck() != online) mark->SetCheck(online);
  DeviceRecord* device = FindDevice(ctx_.Devices(), address);
  if (!device) return false;
  const bool back = NoteReading(*device, ctx_.StateOf(address).line, online);
  if (back) ShowSyncState(ctx_, *device);
  return back;
}

void DeviceTree::ShowAllOffline() {
  // Without a port no device is on the line: no second reading is needed.
  for (const DeviceRecord& device : ctx_.Devices()) {
    SetOnline(device.address, false);
    LinePresence& presence = ctx_.StateOf(device).line;
    presence.missed = LinePresence::kOfflineReadings;
    presence.off_line = true;
  }
}

}  // namespace velmora::console
