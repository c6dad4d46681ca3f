/*
 * Shows each device's sync state in its tree node's status line and, for the current device, in
 * the banner over the pages. ShowSyncState handles one record. An offline device gets its own node
 * treatment. The placeholder (address 0) has no node. Any other record gets its status line filled
 * from the state, with colours. ShowAllSyncStates walks the online list, then the offline list,
 * then sets the banner once. A status line telling of work under way is left alone; only an empty
 * line or one showing a state name is overwritten.
 */
#include "console/services/sync_display.h"

#include <string>

#include "model/offline_devices.h"
#include "model/sync_state.h"
#include "model/wire_text.h"
#include "platform/ui/control.h"
#include "console/services/control_names.h"
#include "console/services/page_context.h"

namespace velmora::console {

namespace {

// A status line that shows a state's name in either language (and not a
// passing text such as "Verified").
bool ShowsStateName(const std::string& text) {
  if (text.empty()) return false;
  // Each state's text is checked in both languages (0 and 1), so a line written before a language
  // switch still counts as a state name and can be replaced.
  for (const SyncState state : {SyncState::kNotRead, SyncState::kInSync, SyncState::kChangesNotSent,
                                SyncState::kUnknown, SyncState::kAddressConflict, SyncState::kOffline})
    for (const std::int32_t language : {0, 1})
      if (text == SyncStateText(state, language)) return true;
  return false;
}

// An offline device's node: its name with a star while the record holds
// changes its file does not, and the state under it.
void ShowOfflineState(PageContext& ctx, const OfflineDevice& offline) {
  const int id = static_cast<int>(offline.id);
  // The name is decoded with the configured code page, the same way OfflineBannerText decodes it.
  const std::string name = DecodeWireText(offline.record.name, ctx.Settings().config_code_page);
  if (ui::CControlUI* mark = ctx.Find(names::Member(names::kOfflineMark, id))) mark->SetText(ctx.Text(texts::kOfflineMark));
  if (ui::CControlUI* close = ctx.Find(names::Member(names::kOfflineClose, id)))
    close->SetToolTip(ctx.Text(texts::kOfflineCloseTip));
  if (ui::CControlUI* label = ctx.Find(names::Member(names::kOfflineName, id)))
    label->SetText(offline.unsaved ? name + " *" : name);
  if (ui::CControlUI* line = ctx.Find(names::Member(names::kOfflineTips, id))) {
    // An unsaved offline device shows the unsaved text in the doubt colour; a saved one shows the
    // offline state in the offline colour.
    line->SetText(ctx.Text(offline.unsaved ? texts::kOfflineUnsaved : texts::kSyncOffline));
    line->SetToolTip(OfflineBannerText(ctx, offline.record));
    line->SetBkColor(0);
    line->SetTextColor(offline.unsaved ? kSyncDoubtText : kOfflineText);
  }
}

}  // namespace

std::string OfflineBannerText(PageContext& ctx, const DeviceRecord& device) {
  return Fill(ctx.Text(texts::kSyncBannerOffline), {DecodeWireText(device.name, ctx.Settings().config_code_page)});
}

void ShowSyncState(PageContext& ctx, const DeviceRecord& device) {
  // The lookup goes by the record's address in memory, and the return skips the online-node path,
  // which an offline device does not have.
  if (const OfflineDevice* offline = FindOffline(ctx.OfflineDevices(), &device)) {
    ShowOfflineState(ctx, *offline);
    if (ctx.CurrentDevice() == &device) ShowSyncBanner(ctx);
    return;
  }
  if (device.address == 0) return;  // the placeholder has no node
  // Nodes are numbered from zero and addresses from one, so address 1 maps to label_tips_0;
  // address 0 has already returned.
  if (ui::CControlUI* line = ctx.Find(names::Member(names::kLabelTips, static_cast<int>(device.address) - 1))) {
    if (IsInSync(device.sync)) {
      // Back in sync, only a state name is cleared; any other message on the line stays.
      if (ShowsStateName(line->GetText())) line->SetText("");
      line->SetBkColor(0);
    } else if (line->GetText().empty() || ShowsStateName(line->GetText())) {
      // A line telling of work under way ("Synchronize from device...") keeps
      // it: whoever wrote it puts the state back when the work ends.
      const bool blocked = device.sync == SyncState::kAddressConflict;
      line->SetText(SyncStateText(device.sync, ctx.Settings().language));
      line->SetToolTip(SyncStateBannerText(device.sync, device.address, ctx.Settings().language));
      // An address conflict gets the blocked colours; every other out-of-sync state gets the doubt
      // colours.
      line->SetBkColor(blocked ? kSyncBlockedBk : kSyncDoubtBk);
      line->SetTextColor(blocked ? kSyncBlockedText : kSyncDoubtText);
    }
  }
  if (ctx.CurrentDevice() == &device) ShowSyncBanner(ctx);
}

void ShowAllSyncStates(PageContext& ctx) {
  for (const DeviceRecord& device : ctx.Devices()) ShowSyncState(ctx, device);
  for (const OfflineDevice& device : ctx.OfflineDevices()) ShowOfflineState(ctx, device);
  ShowSyncBanner(ctx);
}

void ShowSyncBanner(PageContext& ctx) {
  ui::CControlUI* banner = ctx.Find(names::kSyncBanner);
  if (!banner) return;
  const DeviceRecord* device = ctx.CurrentDevice();
  // An offline current device always shows the banner, checked before the in-sync test that would
  // otherwise hide it.
  if (device && IsOffline(device->sync)) {
    banner->SetVisible(true);
    banner->SetText(OfflineBannerText(ctx, *device));
    banner->SetBkColor(kOfflineBk);
    banner->SetTextColor(kOfflineText);
    return;
  }
  const bool shown = device && device->address != 0 && !IsInSync(device->sync);
  banner->SetVisible(shown);
  // A hidden banner is also emptied, so it holds no stale text when it is shown again.
  if (!shown) {
    banner->SetText("");
    return;
  }
  const bool blocked = device->sync == SyncState::kAddressConflict;
  banner->SetText(SyncStateBannerText(device->sync, device->address, ctx.Settings().language));
  banner->SetBkColor(blocked ? kSyncBlockedBk : kSyncDoubtBk);
  banner->SetTextColor(blocked ? kSyncBlockedText : kSyncDoubtText);
}

}  // namespace velmora::console
