#pragma once
// DebugDialog: the serial monitor. A modeless, topmost window that shows the
// line's traffic the link engine collects, as text or in hexadecimal (one frame
// per line). The button that opens it toggles it; closing it only hides it, and
// it keeps collecting while hidden. What it keeps is capped: the oldest whole
// lines go once the text passes the cap, so a day of traffic cannot grow the
// program's memory without bound.
//
// User-interface thread only.

#include <cstddef>
#include <string>

#include "platform/ui/window.h"

namespace velmora {
class CUart;
}  // namespace velmora

namespace velmora::console {


class DebugDialog : public ui::WindowImplBase {
 public:
  // Characters kept in the monitor; trimmed to three quarters when passed.
  static constexpr std::size_t kDefaultKeptChars = std::size_t{2} << 20;

  explicit DebugDialog(std::size_t kept_chars = kDefaultKeptChars);

  std::string GetWindowClassName() const override { return "DebugDialog"; }
  std::string GetSkinFile() const override { return "view/DebugDialog.xml"; }
  void Notify(ui::TNotifyUI& msg) override;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam) override;
  void HostClosed() override { ShowWindow(false); }  // closing only hides it

  // Shows it (creating it on first use, centred on the screen) or hides it.
  bool Toggle();
  // The monitor's refresh: the engine's hex flag follows the check box, and the
  // text collected since the last refresh is appended.
  void Refresh(CUart& engine);
  // Appends `text`, drops the oldest lines past the cap, scrolls to the end.
  void Append(const std::string& text);

  bool hex() const;
  std::string text() const;
  std::size_t kept_chars() const { return kept_; }

 private:
  void Clear();
  void TrimOldestLines();

  std::size_t cap_;
  std::size_t kept_ = 0;  // characters in the rich edit
};

}  // namespace velmora::console
