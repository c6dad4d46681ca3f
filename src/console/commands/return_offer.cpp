#include "console/commands/return_offer.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "model/device_list.h"
#include "model/sync_state.h"
#include "model/texts.h"
#include "platform/ui/ui_types.h"
#include "protocol/flows.h"
#include "protocol/proven_write_all_job.h"
#include "protocol/timer_request_id.h"
#include "protocol/transfer_sequence.h"
#include "console/commands/device_command_support.h"
#include "console/commands/sequence_wait.h"
#include "console/commands/write_verifier.h"
#include "console/pages/device_tree.h"
#include "console/services/page_context.h"
#include "console/services/sync_display.h"

namespace velmora::console {

void ReturnOffer::Offer(std::uint32_t address) {
  if (std::find(pending_.begin(), pending_.end(), address) == pending_.end()) pending_.push_back(address);
  Schedule(0);
}

void ReturnOffer::Schedule(int ms) {
  if (scheduled_) return;
  scheduled_ = true;
  if (ms == 0) {
    QTimer::singleShot(0, &lifetime_, [this] {
      scheduled_ = false;
      AskPending();
    });
    return;
  }
  // A look again waits on the clock the transfer it waits for runs on.
  if (!retry_)
    retry_ = ui::Clock().MakeTimer([this] {
      retry_->Stop();
      scheduled_ = false;
      AskPending();
    });
  retry_->Start(ms);
}

// A box of ours inside a running dialog's loop would stack on it, and a
// transfer's wait would end under it.
bool ReturnOffer::Busy() const {
  return asking_ || wait_.dialog() != nullptr || !flows_.sequence().done() ||
         QApplication::activeModalWidget() != nullptr;
}

void ReturnOffer::AskPending() {
  if (pending_.empty()) return;
  if (Busy()) {
    Schedule(kRetryMs);
    return;
  }
  asking_ = true;
  while (!pending_.empty()) {
    const std::uint32_t address = pending_.front();
    pending_.erase(pending_.begin());
    Ask(address);
  }
  asking_ = false;
}

void ReturnOffer::Ask(std::uint32_t address) {
  const DeviceRecord* device = FindDevice(ctx_.Devices(), address);
  // Read (or rescanned) meanwhile: nothing left to decide.
  if (!device || device->sync != SyncState::kUnknown) return;
  enum Answer { kWrite, kRead, kLater };
  ui::Question question;
  question.text = Fill(ctx_.Text(texts::kOfferOnReturn), {std::to_string(address)});
  question.caption = ctx_.Text(texts::kQuestion);
  question.answers = {ctx_.Text(texts::kAnswerWrite), ctx_.Text(texts::kAnswerRead), ctx_.Text(texts::kAnswerLater)};
  // Writing over the device, or over the console's values, is never what Return
  // or Escape does.
  question.default_answer = kLater;
  question.cancel_answer = kLater;
  const int answer = ctx_.Ask(question);
  if (answer == kWrite) WriteConsoleValues(address);
  else if (answer == kRead) tree_.ReadBehindWaitDialog(address);
  // Later: the device stays unknown; the banner says so and an edit asks first.
}

void ReturnOffer::WriteConsoleValues(std::uint32_t address) {
  DeviceRecord* device = FindDevice(ctx_.Devices(), address);
  if (!device) return;
  const std::string text = ctx_.Text(texts::kSynchronizingTo);
  SetTipLabel(ctx_, address, text);
  protocol::TransferSequence& sequence = flows_.sequence();
  // Proven whatever the verify option says: the offer promised a verified write.
  const SequenceWait::Outcome outcome = wait_.Run(text, [&] {
    sequence.Start(protocol::kWriteAllPreDelayMs, *device,
                   std::make_unique<protocol::ProvenWriteAllJob>(ctx_.Settings()));
  });
  if (outcome == SequenceWait::Outcome::kQuitting) return;
  ClearTipLabel(ctx_, address, text);
  // The proven write-all made it in sync if the read-back matched; otherwise it stays unknown.
  if (const DeviceRecord* written = FindDevice(ctx_.Devices(), address)) ShowSyncState(ctx_, *written);
}

}  // namespace velmora::console
