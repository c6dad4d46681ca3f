/*
 * Runs the Option menu's copy between devices: OnCopyMenu refuses an empty list, lets CopyDialog
 * pick a source and destinations, then hands them to Copy. Copy asks PlanCopy for a refusal and
 * the destination order; for each destination it reads the device first when it is not in sync
 * (ReadFirst), copies the source's parameters into its record and starts a write-all, each step
 * behind Wait. Wait runs the wait hook when one is given, otherwise the transfer SequenceWait. A
 * stop from any wait ends the whole copy, and the pages are refreshed only when the loop runs to
 * its end.
 */
#include "console/commands/copy_command.h"

#include "model/copy_parameters.h"
#include "model/texts.h"
#include "platform/ui/modal_dialog.h"
#include "platform/ui/window.h"
#include "protocol/flows.h"
#include "console/services/control_names.h"
#include "console/dialogs/copy_dialog.h"
#include "console/commands/device_command_support.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/commands/sequence_wait.h"

namespace velmora::console {

using namespace ui;

CopyCommand::CopyCommand(PageContext& context, protocol::Flows& flows, SequenceWait& transfer_wait, Hooks hooks)
    : ctx_(context), flows_(flows), transfer_wait_(transfer_wait), hooks_(std::move(hooks)) {}

void CopyCommand::Bind(NotifyTable& table) {
  table.Bind("itemclick", names::kMenuItemDeviceCopy, [this](TNotifyUI&) { OnCopyMenu(); });
}

void CopyCommand::OnCopyMenu() {
  // An empty list is refused with the copy's own no-device text, before any dialog opens.
  if (ctx_.Devices().empty()) {
    ShowTip(ctx_, CopyRefusalText(CopyRefusal::kNoDevice, ctx_.Settings().language), MB_ICONINFORMATION);
    return;
  }
  const DeviceRecord* selected = ctx_.CurrentDevice();
  // The dialog starts on the selected device's address, or on -1 when none is selected.
  CopyDialog dialog(ctx_.Devices(), ctx_.Settings().language, ctx_.Settings().config_code_page,
                    selected ? static_cast<std::int32_t>(selected->address) : -1);
  // Any result other than kConfirmed ends the command without copying.
  if (RunModal(dialog, ctx_.Window().GetHWND(), ctx_.Text(texts::kCaptionSetting)) != CopyDialog::kConfirmed) return;
  Copy(dialog.source(), dialog.destinations());
}

void CopyCommand::Copy(std::int32_t source, const std::set<std::int32_t>& destinations) {
  // The std::set hands its addresses over sorted and without duplicates, so {3, 1} becomes {1, 3}.
  const std::vector<std::uint32_t> wanted(destinations.begin(), destinations.end());
  // From here the loop follows plan.destinations, not the dialog's set.
  const CopyPlan plan = PlanCopy(ctx_.Devices(), static_cast<std::uint32_t>(source), wanted);
  if (plan.refusal != CopyRefusal::kNone) {
    ShowTip(ctx_, CopyRefusalText(plan.refusal, ctx_.Settings().language), MB_ICONINFORMATION);
    return;
  }
  const auto from = static_cast<std::uint32_t>(source);
  const std::string text = ctx_.Text(texts::kSynchronizingTo);
  for (std::uint32_t address : plan.destinations) {
    // Records are looked up again at each step: nothing is kept across a modal run.
    const DeviceRecord* destination = FindDevice(ctx_.Devices(), address);
    if (!destination) continue;
    if (!IsInSync(destination->sync)) {
      const ReadResult read = ReadFirst(address);
      if (read == ReadResult::kStopped) return;
      // The read's own failure message tells the user; this device is left alone.
      if (read == ReadResult::kFailed) continue;
    }
    DeviceRecord* to = FindDevice(ctx_.Devices(), address);
    const DeviceRecord* source_record = FindDevice(ctx_.Devices(), from);
    // When the destination or the source has gone during the read's wait, the rest of the copy is
    // dropped as well.
    if (!to || !source_record) return;
    SetTipLabel(ctx_, address, text);
    // The record changes only once its write can be watched.
    const bool waited = Wait(text, [&] {
      CopyParameters(*to, *source_record);
      // Stops the meter poll, clears the done flag; one tick before the first batch.
      flows_.sequence().Start(protocol::kWriteAllPreDelayMs, protocol::SequenceKind::kWriteAll, *to);
    });
    ClearTipLabel(ctx_, address, text);
    if (!waited) return;  // cancelled, the program is quitting, or no dialog could be shown
  }
  // Pages show the current device, which may be one just written, so they are redrawn only when
  // one is selected.
  if (ctx_.CurrentDevice() && hooks_.refresh_pages) hooks_.refresh_pages();
}

bool CopyCommand::Wait(const std::string& text, const std::function<void()>& start) {
  // With a hook no dialog is shown: the write starts at once and the hook's false stops the copy.
  if (hooks_.wait) {
    start();
    return hooks_.wait(text);
  }
  // A cancel ends the whole copy, not only this destination.
  const SequenceWait::Outcome outcome = transfer_wait_.Run(text, start);
  // kFailed still counts as waited, so the loop goes on to the next destination; in ReadFirst the
  // sequence's failed() then tells the two apart.
  return outcome == SequenceWait::Outcome::kSucceeded || outcome == SequenceWait::Outcome::kFailed;
}

CopyCommand::ReadResult CopyCommand::ReadFirst(std::uint32_t address) {
  DeviceRecord* device = FindDevice(ctx_.Devices(), address);
  if (!device) return ReadResult::kFailed;
  const std::string text = ctx_.Text(texts::kSynchronizing);
  SetTipLabel(ctx_, address, text);
  const bool waited = Wait(text, [&] {
    flows_.sequence().Start(protocol::kSyncPreDelayMs, protocol::SequenceKind::kReadAll, *device);
  });
  // Cleared outright, unlike the write's label, which ClearTipLabel clears only if unchanged.
  SetTipLabel(ctx_, address, "");
  if (!waited) return ReadResult::kStopped;
  // The wait ended, but the read did not complete: the record keeps its sync state.
  if (flows_.sequence().failed()) return ReadResult::kFailed;
  // Only a read that completed marks the record in sync, which keeps the next copy from reading it
  // again.
  if (DeviceRecord* read = FindDevice(ctx_.Devices(), address)) read->sync = SyncState::kInSync;
  return ReadResult::kRead;
}

}  // namespace velmora::console
