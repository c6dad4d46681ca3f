/*
 * Shows a modal wait that polls its caller on a 100 ms timer. Tick advances the elapsed time until
 * the minimum has passed, then closes with kClosedResult as soon as the done test holds, and
 * ShowProgress redraws the bar on each tick. The Cancel button and Escape both go through
 * RequestCancel, which calls the caller's cancel once. RunWaitDialog builds the dialog from a
 * WaitRequest and runs it modally.
 */
#include "console/dialogs/wait_dialog.h"

#include <algorithm>

#include "platform/ui/basic_controls.h"
#include "platform/ui/modal_dialog.h"

namespace velmora::console {

using namespace ui;

namespace {
constexpr char kTitleLabel[] = "title_label";
constexpr char kProgressBar[] = "progress";
constexpr char kProgressLabel[] = "label_progress";
constexpr int kDetailWidth = 180;  // room for the detail text in place of "100%"
constexpr char kCancelButton[] = "button_cancel";
}  // namespace

// The byte is read afresh on every tick rather than copied; nullptr gives an empty check, so only
// the minimum time counts.
WaitDialog::WaitDialog(int minimum_ms, std::string text, const std::uint8_t* done)
    : WaitDialog(minimum_ms, std::move(text), done ? DoneCheck([done] { return *done != 0; }) : DoneCheck()) {}

WaitDialog::WaitDialog(int minimum_ms, std::string text, DoneCheck done)
    : text_(std::move(text)), minimum_ms_(minimum_ms), done_(std::move(done)) {
  // A wait may last half a minute: the main window must stay closable meanwhile.
  SetModality(Modality::kClosable);
}

void WaitDialog::SetCancel(std::function<void()> cancel, std::string button_text, std::string cancelling_text) {
  cancel_ = std::move(cancel);
  cancel_text_ = std::move(button_text);
  cancelling_text_ = std::move(cancelling_text);
}

void WaitDialog::RequestCancel() {
  if (!cancel_ || cancel_requested_) return;
  cancel_requested_ = true;
  // The flag is set before the title, the button and cancel_ are touched, so a second press or
  // Escape during the call does nothing.
  CPaintManagerUI& pm = GetPaintManager();
  if (CControlUI* title = pm.FindControl(kTitleLabel)) title->SetText(cancelling_text_);
  if (CControlUI* button = pm.FindControl(kCancelButton)) button->SetEnabled(false);
  cancel_();
}

void WaitDialog::Notify(TNotifyUI& msg) {
  WindowImplBase::Notify(msg);
  if (msg.sType == "windowinit") {
    // The timer starts only once the window is up; the progress label is shown only when a
    // percentage source was given.
    SetTimer(kTickTimer, kTickMs);
    CPaintManagerUI& pm = GetPaintManager();
    if (CControlUI* title = pm.FindControl(kTitleLabel)) title->SetText(text_);
    if (CControlUI* button = pm.FindControl(kCancelButton)) {
      button->SetVisible(static_cast<bool>(cancel_));
      if (cancel_) button->SetText(cancel_text_);
    }
    if (CControlUI* label = pm.FindControl(kProgressLabel)) {
      label->SetVisible(static_cast<bool>(progress_check_));
      if (detail_check_) label->SetFixedWidth(kDetailWidth);
    }
    if (progress_check_) ShowProgress();
  } else if (msg.sType == "click" && msg.pSender && msg.pSender->GetName() == kCancelButton) {
    RequestCancel();
  }
}

LRESULT WaitDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) {
    GetPaintManager().SetForceUseSharedRes(true);  // looks like the main window
  } else if (msg == WM_TIMER && wparam == kTickTimer) {
    Tick();
    return 0;
  }
  return WindowImplBase::HandleMessage(msg, wparam, lparam);
}

void WaitDialog::Tick() {
  // With the default 100 ms minimum, the first tick takes elapsed to 100 and the second to 200,
  // and the third is the first to test done, so the dialog closes about 300 ms after it appears at
  // the earliest.
  if (elapsed_ms_ > minimum_ms_) {
    if (!done_ || done_()) {
      KillTimer(kTickTimer);
      Close(kClosedResult);
    }
    // While the flag is clear the dialog waits; elapsed stays where it is.
  } else {
    elapsed_ms_ += kTickMs;
  }
  ShowProgress();
}

void WaitDialog::ShowProgress() {
  CPaintManagerUI& pm = GetPaintManager();
  auto* bar = dynamic_cast<CProgressUI*>(pm.FindControl(kProgressBar));
  // While the percentage is not known, this falls through to the endless indicator below.
  const std::optional<int> percent = progress_check_ ? progress_check_() : std::nullopt;
  if (percent) {
    const int shown = std::clamp(*percent, 0, 100);
    if (bar) {
      bar->SetMinValue(0);
      bar->SetMaxValue(100);
      bar->SetValue(shown);
    }
    if (CControlUI* label = pm.FindControl(kProgressLabel))
      label->SetText(detail_check_ ? detail_check_() : std::to_string(shown) + "%");
    return;
  }
  if (!bar) return;
  // An endless activity indicator: the bar runs up and starts again.
  bar->SetValue(progress_);
  ++progress_;
  // Wraps to the bar's minimum once it passes its maximum, whatever range the skin gives the bar.
  if (progress_ > bar->GetMaxValue()) progress_ = bar->GetMinValue();
}

LRESULT WaitDialog::OnChar(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) {
  if (wparam == VK_ESCAPE) {
    RequestCancel();
    // The same key goes on to the parent whether or not this dialog has a Cancel.
    if (IsWindow(GetParentHWND())) ui::PostMessage(GetParentHWND(), msg, wparam, lparam);
    handled = true;  // its Cancel button is pressed already
    return 0;
  }
  handled = false;
  return 0;
}

std::optional<int> RunWaitDialog(HWND parent, const WaitRequest& request,
                                 const std::function<void(WaitDialog&)>& shown) {
  WaitDialog dialog(request.minimum_ms, request.text, request.done);
  if (request.progress) dialog.SetProgress(request.progress);
  if (request.detail) dialog.SetDetail(request.detail);
  if (request.cancel)
    dialog.SetCancel(request.cancel->request, request.cancel->button_text, request.cancel->cancelling_text);
  // RunModal's result is returned as it is; `shown` runs once the dialog is up, which is where the
  // caller starts the work.
  return RunModal(dialog, parent, request.title, [&] {
    if (shown) shown(dialog);
  });
}

}  // namespace velmora::console
