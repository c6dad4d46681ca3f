#include "console/services/page_edit.h"

#include <optional>

#include "model/edit_history.h"
#include "model/sync_state.h"
#include "console/services/edit_history_notes.h"
#include "console/services/page_context.h"
#include "console/services/sync_display.h"
#include "console/services/sync_transitions.h"

namespace velmora::console {

DeviceRecord* DeviceToEdit(PageContext& ctx) {
  DeviceRecord* device = ctx.CurrentDevice();
  if (!device && !ctx.Devices().empty())
    ctx.MessageBox(ctx.Text(texts::kPleaseSelectADevice), ctx.Text(texts::kComfirm),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
  return device;
}

DeviceRecord* EditCurrentDevice(PageContext& ctx, const ParameterEdit& edit) {
  DeviceRecord* device = DeviceToEdit(ctx);
  if (device) EditDevice(ctx, *device, edit);
  return device;
}

namespace {

// Asks to read a device whose record is not its own; the edit is not applied
// either way. The controls show the record again (after a read, the device's).
void AskToRead(PageContext& ctx, DeviceRecord& device, const ParameterEdit& edit) {
  // A drag goes on notifying while the question is up: one question at a time.
  static bool asking = false;
  if (asking) return;
  const std::uint32_t address = device.address;
  const std::string question = Fill(ctx.Text(texts::kEditNeedsRead), {std::to_string(address)});
  asking = true;
  const int answer = ctx.MessageBox(question, ctx.Text(texts::kQuestion), ui::MB_OKCANCEL | ui::MB_ICONQUESTION);
  asking = false;
  if (answer == ui::IDOK) {
    ctx.ReadDevice(address);  // its end refreshes every page
    return;
  }
  if (edit.refresh) edit.refresh(device);
}

}  // namespace

void EditDevice(PageContext& ctx, DeviceRecord& device, const ParameterEdit& edit) {
  // An offline device has no line: the edit stays in its record, which then
  // differs from its file.
  const bool offline = IsOffline(device.sync);
  // An edit that writes nothing (a selection) changes nothing on any device.
  const EditRoute route =
      edit.write && !offline ? RouteEdit(device, ctx.StateOf(device).line, edit.needs_read) : EditRoute::kSend;
  switch (route) {
    case EditRoute::kAskRead:
      AskToRead(ctx, device, edit);
      return;
    case EditRoute::kRefuse:
      ctx.MessageBox(SyncStateBannerText(device.sync, device.address, ctx.Settings().language),
                     ctx.Text(texts::kWarning), ui::MB_OK | ui::MB_ICONWARNING);
      if (edit.refresh) edit.refresh(device);
      return;
    case EditRoute::kKeep:
    case EditRoute::kSend:
      break;
  }
  // The record before the edit, for the history's step: only an edit that writes changes a device.
  EditHistories* histories = edit.takes_step && edit.write ? ctx.Histories() : nullptr;
  std::optional<DeviceRecord> before;
  if (histories) before = device;
  const bool changed = edit.store ? edit.store(device) : true;
  if (edit.refresh) edit.refresh(device);
  if (!changed || !edit.write) return;
  if (histories) {
    EditKey key;
    for (const protocol::TimerRequestId& id : edit.write(device).ids) key.push_back(id.Pack());
    histories->For(OwnerOf(ctx, device)).NoteEdit(*before, device, key, EditMomentNow());
  }
  if (offline) {
    OfflineDevice* file = FindOffline(ctx.OfflineDevices(), &device);
    if (file && !file->unsaved) {
      file->unsaved = true;
      ShowSyncState(ctx, device);
    }
    return;
  }
  if (route == EditRoute::kKeep) {
    // Kept for when the device is back: the offer then writes the record.
    if (device.sync != SyncState::kChangesNotSent) {
      device.sync = SyncState::kChangesNotSent;
      ShowSyncState(ctx, device);
    }
    return;
  }
  for (const protocol::TimerRequestId& id : edit.write(device).ids) {
    if (edit.write_ms == kWriteAtOnce)
      ctx.WriteNow(id);
    else
      ctx.ArmWrite(id, edit.write_ms);
  }
}

bool StepGate::Accept(const ui::TNotifyUI& msg) {
  if (accepted_any_ && static_cast<std::uint32_t>(msg.dwTimestamp - last_) <= kQuietMs) return false;
  accepted_any_ = true;
  last_ = msg.dwTimestamp;
  return true;
}

int StepGate::Direction(ui::WPARAM wparam) {
  return wparam == 0 || wparam == ui::VK_UP || wparam == ui::VK_RIGHT ? 1 : -1;
}

}  // namespace velmora::console
