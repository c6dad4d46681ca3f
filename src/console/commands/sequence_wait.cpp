/*
 * Runs a transfer sequence behind a modal wait dialog and turns how it ended into an Outcome. Run
 * opens the dialog, and inside the dialog's start callback resets the progress counters, records
 * the dialog and only then calls `start`. While the dialog is up, OnProgress updates done/total
 * from the window's reports. Once the dialog closes, the dialog pointer and callback are cleared,
 * so percent() is empty again.
 */
#include "console/commands/sequence_wait.h"

#include <utility>

#include "model/texts.h"
#include "platform/ui/window.h"
#include "protocol/transfer_sequence.h"
#include "console/services/page_context.h"
#include "console/dialogs/wait_dialog.h"

namespace velmora::console {

using namespace ui;

SequenceWait::SequenceWait(PageContext& context, protocol::TransferSequence& sequence)
    : ctx_(context), sequence_(sequence) {}

void SequenceWait::OnProgress(protocol::SequenceKind, int done, int total) {
  // Kept so that `on_percent_` is called only when the shown number actually changes, not on every
  // report.
  const std::optional<int> before = percent();
  done_ = done;
  total_ = total;
  if (on_percent_ && dialog_ && percent() != before) on_percent_(*percent());
}

std::optional<int> SequenceWait::percent() const {
  if (!dialog_) return std::nullopt;
  return protocol::SequencePercent(done_, total_);
}

std::string SequenceWait::CancelledWriteText() const {
  return ctx_.Text(texts::kWriteCancelled);
}

SequenceWait::Outcome SequenceWait::Run(const std::string& text, const std::function<void()>& start) {
  return Run(text, start, {});
}

SequenceWait::Outcome SequenceWait::Run(const std::string& text, const std::function<void()>& start,
                                        std::function<void(int)> on_percent) {
  on_percent_ = std::move(on_percent);
  const HWND parent = ctx_.Window().GetHWND();
  const WaitRequest request{
      .title = ctx_.Text(texts::kCaptionSynchronize),
      .text = text,
      .done = [this] { return sequence_.done(); },
      .progress = [this] { return percent(); },
      .cancel = WaitRequest::Cancel{[this] { sequence_.Cancel(); }, ctx_.Text(texts::kCancel),
                                    ctx_.Text(texts::kCancelling)},
  };
  // Counters are reset and `dialog_` set before `start`, so the first progress report the sequence
  // sends already reaches the bar.
  const std::optional<int> result = RunWaitDialog(parent, request, [&](WaitDialog& dialog) {
    done_ = 0;
    total_ = 0;
    dialog_ = &dialog;
    start();
  });
  dialog_ = nullptr;
  on_percent_ = {};
  // Checked in order: dialog never shown, program quitting (negative result or window gone),
  // success, failure, then cancellation.
  if (!result) return Outcome::kNotShown;
  if (*result < 0 || !IsWindow(parent)) return Outcome::kQuitting;
  if (!sequence_.failed()) return Outcome::kSucceeded;
  if (!sequence_.cancelled()) return Outcome::kFailed;
  if (sequence_.job() && sequence_.job()->kind() == protocol::SequenceKind::kWriteAll)
    ctx_.MessageBox(CancelledWriteText(), ctx_.Text(texts::kWarning), MB_OK | MB_ICONWARNING);
  return Outcome::kCancelled;
}

}  // namespace velmora::console
