/*
 * Implements PageContext by forwarding each call to the window, its device lists or its parts. The
 * current device comes from the tree's selection: an offline node is matched by the id in its
 * name, and any other index goes to the shared lookup together with the placeholder.
 */
#include "console/window/window_context.h"

#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/window.h"
#include "protocol/deferred_writes.h"
#include "console/pages/device_tree.h"
#include "console/services/channel_selection.h"
#include "console/services/control_names.h"
#include "console/window/device_flows_host.h"
#include "console/window/window_parts.h"

namespace velmora::console {

DeviceRecord* WindowContext::CurrentDevice() {
  auto* tree = dynamic_cast<ui::CTreeViewUI*>(Find(names::kTreeView));
  // With no tree the index is -1, which is passed on to the lookup.
  const int selected = tree ? tree->GetCurSel() : -1;
  // An offline device's node names it by its id.
  if (ui::IListItemUI* item = tree ? tree->GetListItem(selected) : nullptr) {
    const std::string& name = item->AsControl()->GetName();
    if (names::MemberStem(name) == std::string(names::kOfflineNode)) {
      // A name without a number gives id 0, and an id with no matching offline device returns
      // nullptr, not the placeholder.
      const auto id = static_cast<std::uint32_t>(names::MemberNumber(name).value_or(0));
      for (OfflineDevice& device : parts_.offline_devices)
        if (device.id == id) return &device.record;
      return nullptr;
    }
  }
  // The root node is the tree's item 0 and the line's devices come first, so
  // the selected item's index is the device's 1-based position in the list.
  return ::velmora::CurrentDevice(parts_.devices, parts_.placeholder, selected);
}

ui::CControlUI* WindowContext::Find(const std::string& name) {
  return parts_.window.GetPaintManager().FindControl(name);
}

ui::CWindowWnd& WindowContext::Window() { return parts_.window; }

int WindowContext::MessageBox(const std::string& text, const std::string& caption, ui::UINT type) {
  return ui::UiMessageBox(parts_.window.GetHWND(), text, caption, type);
}

int WindowContext::Ask(const ui::Question& question) { return ui::UiAsk(parts_.window.GetHWND(), question); }

void WindowContext::ArmWrite(const protocol::TimerRequestId& id, int ms) {
  protocol::ArmDeferredWrite(parts_.flows, id, ms);
}

// Hands the packed id straight to the flows' timer handler, with no timer armed.
void WindowContext::WriteNow(const protocol::TimerRequestId& id) { parts_.flows.OnTimer(id.Pack()); }

bool WindowContext::ReadDevice(std::uint32_t address) {
  // Get looks the part up by class, so this works only once the parts have been made.
  return parts_.parts.Get<DeviceTree>().ReadBehindWaitDialog(address);
}

void WindowContext::SelectChannel(ui::TNotifyUI& msg) { parts_.parts.Get<ChannelSelector>().SelectChannel(msg); }

void WindowContext::RefreshAllPages() { parts_.parts.Get<ChannelSelector>().RefreshAllPages(); }

}  // namespace velmora::console
