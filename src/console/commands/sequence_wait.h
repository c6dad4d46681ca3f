#pragma once
// A transfer sequence (a read or a write of a whole device, about 30 s for
// 8 x 8) behind the "Synchronize" wait dialog. The bar shows the percentage of
// the work done, from the progress the sequence reports; Cancel (or Escape)
// ends the sequence at its next tick. A cancelled read leaves the record as it
// was before the read; a cancelled write-all is told plainly, because the
// device then holds a mix of old and new values.
//
// The window passes FlowOwner::OnSequenceProgress on to OnProgress. A
// failure's message stays with the caller (it knows what failed).
//
// User-interface thread only.

#include <functional>
#include <optional>
#include <string>

#include "protocol/flow_owner.h"
#include "console/services/transfer_wait.h"

namespace velmora::protocol {
class TransferSequence;
}

namespace velmora::console {

class PageContext;
class WaitDialog;

class SequenceWait : public TransferWait {
 public:
  using Outcome = TransferWait::Outcome;

  SequenceWait(PageContext& context, protocol::TransferSequence& sequence);

  // TransferWait: a cancelled write-all's message comes here, once the dialog
  // has closed.
  Outcome Run(const std::string& text, const std::function<void()>& start) override;
  // The same, and `on_percent` hears each new percentage the bar shows, so
  // that a status line can show the same number.
  Outcome Run(const std::string& text, const std::function<void()>& start, std::function<void(int)> on_percent);

  // From the window: what the sequence reports.
  void OnProgress(protocol::SequenceKind kind, int done, int total);
  // The percentage shown; nothing while no sequence runs behind the dialog.
  std::optional<int> percent() const;
  // The dialog while it is up (tests look at it), else nullptr.
  WaitDialog* dialog() const { return dialog_; }

  // What a cancelled write-all says.
  std::string CancelledWriteText() const;

 private:
  PageContext& ctx_;
  protocol::TransferSequence& sequence_;
  WaitDialog* dialog_ = nullptr;
  int done_ = 0;
  int total_ = 0;
  std::function<void(int)> on_percent_;
};

}  // namespace velmora::console
