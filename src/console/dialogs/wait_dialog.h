#pragma once
// WaitDialog: the small modal window shown while a long device operation runs. Its
// modal loop keeps the main window's timers going, which is how the operation
// progresses; it closes itself once the operation's done flag is set, and never
// before its minimum time. Escape goes on to the parent window, where it ends a scan.
//
// Optional extras for operations that take long (a read or write of a whole
// device takes about 30 s): the share of the work done in place of the endless
// activity bar, and a Cancel button (Escape does the same) that asks the
// operation to stop. While it is up, the other windows take no input, but the
// main window can still be closed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/window.h"

namespace velmora::console {

class WaitDialog : public ui::WindowImplBase {
 public:
  // `done` is the caller's flag (the scan-finished or transfer-done byte), or
  // nullptr to close after the minimum time whatever happens.
  WaitDialog(int minimum_ms, std::string text, const std::uint8_t* done);
  // The same with the operation's own done test (nothing: the minimum time only).
  using DoneCheck = std::function<bool()>;
  WaitDialog(int minimum_ms, std::string text, DoneCheck done);

  // The percentage of the work done (0..100), read at every tick; nothing while
  // it is not known yet. Without it the bar is an endless activity indicator.
  using ProgressCheck = std::function<std::optional<int>()>;
  void SetProgress(ProgressCheck progress) { progress_check_ = std::move(progress); }
  // A short text shown beside the bar in place of the percentage (a scan: the
  // devices found and the time it is known to take), read at every tick.
  using DetailCheck = std::function<std::string()>;
  void SetDetail(DetailCheck detail) { detail_check_ = std::move(detail); }
  // Shows the Cancel button (with `button_text`); the button and Escape call
  // `cancel` once, the title then reads `cancelling_text`, and the dialog still
  // closes on the done flag (the operation ends at its next step).
  void SetCancel(std::function<void()> cancel, std::string button_text, std::string cancelling_text);
  // What the Cancel button and Escape do; nothing without SetCancel, or twice.
  void RequestCancel();
  bool cancel_requested() const { return cancel_requested_; }
  bool has_cancel() const { return static_cast<bool>(cancel_); }

  std::string GetWindowClassName() const override { return "WaitDialog"; }
  std::string GetSkinFile() const override { return "view/WaitDialog.xml"; }

  void Notify(ui::TNotifyUI& msg) override;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam) override;
  ui::LRESULT OnChar(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam, bool& handled) override;

  static constexpr std::uint32_t kTickTimer = 1;
  static constexpr int kTickMs = 100;
  static constexpr int kClosedResult = 2;

 private:
  void Tick();
  void ShowProgress();

  std::string text_;
  std::int32_t minimum_ms_;
  DoneCheck done_;
  std::int32_t elapsed_ms_ = 0;
  std::int32_t progress_ = 0;

  ProgressCheck progress_check_;
  DetailCheck detail_check_;
  std::function<void()> cancel_;
  std::string cancel_text_;
  std::string cancelling_text_;
  bool cancel_requested_ = false;
};

// What a wait shows and when it ends; the optional extras as WaitDialog has them.
struct WaitRequest {
  std::string title = "Synchronize";  // the window's title: texts::kCaptionSynchronize in the console's language
  std::string text{};
  WaitDialog::DoneCheck done{};  // nothing: the minimum time only
  int minimum_ms = 100;
  WaitDialog::ProgressCheck progress{};
  WaitDialog::DetailCheck detail{};
  struct Cancel {
    std::function<void()> request;
    std::string button_text;
    std::string cancelling_text;
  };
  std::optional<Cancel> cancel{};
};

// Shows a wait dialog over `parent` and waits until it closes, as
// ui::RunModal does; `shown` gets the dialog once it is up (start the operation
// there). The dialog's result, or nothing when it could not be shown.
std::optional<int> RunWaitDialog(ui::HWND parent, const WaitRequest& request,
                                 const std::function<void(WaitDialog&)>& shown = {});

}  // namespace velmora::console
