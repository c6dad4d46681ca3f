#pragma once
// FirmwareUpdateDialog: the modal window over an upload on the link engine's
// upload thread (firmware, or a parameter image). Every 200 ms it shows the
// share of the image sent; once the upload has ended it says how it went in a
// message box captioned "Finish" and closes. Its Cancel button (and Escape)
// asks first what a cancel leaves, then has the upload stop between two blocks
// and tell the device (DeviceLink::CancelUpload); the result box then says what the
// upload really ended with: a cancel, or success when the EOT was already out.
//
// User-interface thread only; it reads the upload's state through atomics.

#include <cstdint>
#include <functional>
#include <string>

#include "link/ymodem.h"
#include "platform/ui/window.h"

namespace velmora {
class DeviceLink;
}  // namespace velmora

namespace velmora::console {


// What the dialog watches of an upload.
struct UploadWatch {
  UploadKind kind = UploadKind::kFirmware;
  std::function<bool()> running;               // the pause flag
  std::function<std::uint32_t()> blocks_sent;  // 1024-byte blocks
  std::function<std::uint32_t()> file_size;
  std::function<int()> result;                 // upload_result, once it has ended
  std::function<void()> cancel;                // stops it safely; any time

  static UploadWatch Of(DeviceLink& link, UploadKind kind);
};

class FirmwareUpdateDialog : public ui::WindowImplBase {
 public:
  FirmwareUpdateDialog(UploadWatch watch, std::int32_t language);

  std::string GetWindowClassName() const override { return "FirmwareUpdateDialog"; }
  std::string GetSkinFile() const override { return "view/FirmwareUpdateDialog.xml"; }

  void Notify(ui::TNotifyUI& msg) override;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam) override;

  // One tick of the progress timer: the percentage while the upload runs,
  // else the result box and the end of the dialog.
  void Tick();
  // The Cancel button: the question, then the cancel if it is answered OK and
  // the upload still runs.
  void AskToCancel();
  bool cancel_requested() const { return cancel_requested_; }

  static constexpr std::uint32_t kProgressTimer = 1;
  static constexpr int kProgressMs = 200;

 private:
  ui::LRESULT OnChar(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam, bool& handled) override;
  // The window manager's close is a Cancel too: without its dialog the upload
  // would go on unwatched and its result unsaid.
  void HostClosed() override { AskToCancel(); }

  UploadWatch watch_;
  std::int32_t language_;
  bool asking_ = false;  // the question is open: the result waits for its answer
  bool cancel_requested_ = false;
};

}  // namespace velmora::console
