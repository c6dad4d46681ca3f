/*
 * Shows a modal progress window over an upload that it watches only through the functions in an
 * UploadWatch; Of binds those functions to a DeviceLink. On windowinit it sets the caption and the
 * Cancel button and starts kProgressTimer. Each timer tick calls Tick, which shows the percentage
 * while running() is true; once it is false, Tick kills the timer, shows the result and closes.
 * The Cancel button, Escape and the host's close all go through AskToCancel. The flags asking_ and
 * cancel_requested_ are shared with Tick: while the question is open Tick does nothing, and after
 * a cancel the question is not asked again.
 */
#include "console/dialogs/firmware_update_dialog.h"

#include "link/device_link.h"
#include "model/firmware_target.h"
#include "model/texts.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"

namespace velmora::console {

using namespace ui;

// Every lambda captures link by reference, so the link must outlive the watch and the dialog that
// holds it.
UploadWatch UploadWatch::Of(DeviceLink& link, UploadKind kind) {
  return {kind,
          [&link] { return link.IsUploading(); },
          [&link] { return link.upload_blocks_sent(); },
          [&link] { return link.upload_file_size(); },
          [&link] { return link.upload_result(); },
          [&link] { link.CancelUpload(); }};
}

FirmwareUpdateDialog::FirmwareUpdateDialog(UploadWatch watch, std::int32_t language)
    : watch_(std::move(watch)), language_(language) {}

namespace {
constexpr char kCancelButton[] = "button_cancel";
constexpr char kCaption[] = "label_caption";
}  // namespace

void FirmwareUpdateDialog::Notify(TNotifyUI& msg) {
  WindowImplBase::Notify(msg);
  if (msg.sType == "click" && msg.pSender && msg.pSender->GetName() == kCancelButton) {
    AskToCancel();
    return;
  }
  if (msg.sType != "windowinit") return;
  if (CControlUI* caption = GetPaintManager().FindControl(kCaption))
    caption->SetText(Text(language_, watch_.kind == UploadKind::kParameters ? texts::kImportParameter
                                                                                : texts::kFirmwareUpdate));
  if (CControlUI* button = GetPaintManager().FindControl(kCancelButton)) {
    button->SetText(Text(language_, texts::kCancel));
    // A watch without a cancel function leaves the button disabled, and AskToCancel then returns
    // at once.
    button->SetEnabled(static_cast<bool>(watch_.cancel));
  }
  // Polling begins only after the window is initialised; from here on HandleMessage passes each
  // tick to Tick.
  SetTimer(kProgressTimer, kProgressMs);
}

void FirmwareUpdateDialog::AskToCancel() {
  // A second click while the question is open, or any click after a cancel or once the upload has
  // stopped, does nothing.
  if (asking_ || cancel_requested_ || !watch_.cancel || !watch_.running()) return;
  asking_ = true;
  const bool parameters = watch_.kind == UploadKind::kParameters;
  const bool confirmed =
      UiMessageBox(GetHWND(), Text(language_, parameters ? texts::kAskCancelImport : texts::kAskCancelUpdate),
                   Text(language_, texts::kComfirm), MB_OKCANCEL | MB_ICONWARNING) == IDOK;
  asking_ = false;
  // An upload that ended while the question was open has its own result.
  if (!confirmed || !watch_.running()) return;
  cancel_requested_ = true;
  watch_.cancel();
  if (CControlUI* button = GetPaintManager().FindControl(kCancelButton)) button->SetEnabled(false);
  if (CControlUI* caption = GetPaintManager().FindControl(kCaption))
    caption->SetText(Text(language_, texts::kCancelling));
}

// Escape goes to the same question as the Cancel button and is marked handled, so the base class
// never sees it.
LRESULT FirmwareUpdateDialog::OnChar(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) {
  if (wparam == VK_ESCAPE) {
    AskToCancel();
    handled = true;
    return 0;
  }
  return WindowImplBase::OnChar(msg, wparam, lparam, handled);
}

LRESULT FirmwareUpdateDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) {
    GetPaintManager().SetForceUseSharedRes(true);  // looks like the main window
  } else if (msg == WM_TIMER && wparam == kProgressTimer) {
    Tick();
    return 0;
  }
  return WindowImplBase::HandleMessage(msg, wparam, lparam);
}

void FirmwareUpdateDialog::Tick() {
  // While the question is open, the timer keeps running but the tick is skipped, so the result box
  // waits until the question is answered.
  if (asking_) return;
  if (watch_.running()) {
    const int percent = UploadPercent(watch_.blocks_sent(), watch_.file_size());
    if (auto* bar = dynamic_cast<CProgressUI*>(GetPaintManager().FindControl("update_progress"))) {
      bar->SetText(std::to_string(percent) + "%");
      bar->SetValue(percent);
    }
    return;
  }
  // The timer is killed before the modal result box, so later ticks cannot show it a second time.
  // A result of 0 gets the information icon, anything else the warning icon.
  KillTimer(kProgressTimer);
  UiMessageBox(GetHWND(), UploadResultText(watch_.kind == UploadKind::kParameters, watch_.result(), language_),
               Text(language_, texts::kFinish),
               MB_OK | (watch_.result() == 0 ? MB_ICONINFORMATION : MB_ICONWARNING));
  // The dialog closes with IDOK whatever the upload's result was.
  Close(IDOK);
}

}  // namespace velmora::console
