#include "console/commands/sequence_wait.h"

#include <QtGlobal>

#include "model/texts.h"
#include "platform/ui/window.h"
#include "protocol/transfer_sequence.h"
#include "console/window/page_context.h"
#include "console/dialogs/wait_dialog.h"

namespace velmora::console {

using namespace ui;

SequenceWait::SequenceWait(PageContext& context, protocol::TransferSequence& sequence)
    : ctx_(context), sequence_(sequence) {}

void SequenceWait::OnProgress(protocol::SequenceKind, int done, int total) {
  done_ = done;
  total_ = total;
}

std::optional<int> SequenceWait::percent() const {
  if (!dialog_) return std::nullopt;
  return protocol::SequencePercent(done_, total_);
}

std::string SequenceWait::CancelledWriteText() const {
  return ctx_.Text(texts::kWriteCancelled);
}

SequenceWait::Outcome SequenceWait::Run(const std::string& text, const std::function<void()>& start) {
  const HWND parent = ctx_.Window().GetHWND();
  WaitDialog dialog(100, text, [this] { return sequence_.done(); });
  dialog.SetProgress([this] { return percent(); });
  dialog.SetCancel([this] { sequence_.Cancel(); }, ctx_.Text(texts::kCancel), ctx_.Text(texts::kCancelling));
  if (!dialog.Create(parent, "Synchronize", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE)) {
    qWarning("velmora: the wait dialog could not be shown: %s", dialog.GetLayoutError().c_str());
    return Outcome::kNotShown;
  }
  dialog.CenterWindow();
  done_ = 0;
  total_ = 0;
  dialog_ = &dialog;
  start();
  const int result = dialog.ShowModal();
  dialog_ = nullptr;
  if (result < 0 || !IsWindow(parent)) return Outcome::kQuitting;
  if (!sequence_.failed()) return Outcome::kSucceeded;
  if (!sequence_.cancelled()) return Outcome::kFailed;
  if (sequence_.job() && sequence_.job()->kind() == protocol::SequenceKind::kWriteAll)
    ctx_.MessageBox(CancelledWriteText(), ctx_.Text(texts::kWarning), MB_OK | MB_ICONWARNING);
  return Outcome::kCancelled;
}

}  // namespace velmora::console
