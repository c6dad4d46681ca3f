/*
 * Runs the modal wait window. Both constructors reduce the done test to one optional callable. At
 * windowinit a 100 ms timer starts and the caption is set. Each tick either adds to the elapsed
 * time or, once past the minimum, polls the done test and closes with result 2. The progress bar
 * cycles on every tick, and Escape is passed to the parent.
 */
#include "ui/wait_dialog.h"

#include "platform/ui/basic_controls.h"

namespace velmora {

using namespace ui;

WaitDialog::WaitDialog(int minimum_ms, std::string text, const std::uint8_t* done)
    : WaitDialog(minimum_ms, std::move(text), done ? DoneCheck([done] { return *done != 0; }) : DoneCheck()) {}

WaitDialog::WaitDialog(int minimum_ms, std::string text, DoneCheck done)
    : text_(std::move(text)), minimum_ms_(minimum_ms), done_(std::move(done)) {}

void WaitDialog::Notify(TNotifyUI& msg) {
  WindowImplBase::Notify(msg);
  if (msg.sType == "windowinit") {
    SetTimer(kTickTimer, kTickMs);
    if (CControlUI* title = GetPaintManager().FindControl("title_label")) title->SetText(text_);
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
  // Strictly greater: with a minimum of 300 the count reaches 100, 200, 300 and then 400, so the
  // fifth tick is the first that may close, about 500 ms in.
  if (elapsed_ms_ > minimum_ms_) {
    if (!done_ || done_()) {
      KillTimer(kTickTimer);
      Close(kClosedResult);
    }
    // While the flag is clear the dialog waits; elapsed stays where it is.
  } else {
    elapsed_ms_ += kTickMs;
  }
  // An endless activity indicator: the bar runs up and starts again.
  if (auto* bar = dynamic_cast<CProgressUI*>(GetPaintManager().FindControl("progress"))) {
    bar->SetValue(progress_);
    ++progress_;
    if (progress_ > bar->GetMaxValue()) progress_ = bar->GetMinValue();
  }
}

LRESULT WaitDialog::OnChar(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) {
  // The character is reposted only while the parent window exists; handled stays false so the base
  // class still processes every character.
  if (wparam == VK_ESCAPE && IsWindow(GetParentHWND()))
    ui::PostMessage(GetParentHWND(), msg, wparam, lparam);
  handled = false;
  return 0;
}

}  // namespace velmora
