#pragma once
// DebugDialog: the serial monitor. A modeless, topmost window that shows the
// line's traffic the link engine collects, twice: as text or in hexadecimal (one
// frame per line), and decoded, one frame a line with its time, direction,
// device and command, made-up and garbled replies marked, filtered by device
// and command, paused at will and saved to a file. The button that opens it
// toggles it; closing it only hides it, and it keeps collecting while hidden.
// What it keeps is capped: the oldest whole lines (and decoded frames) go past
// the cap, so a day of traffic cannot grow the program's memory without bound.
//
// User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "platform/ui/window.h"
#include "protocol/frame_decoder.h"

namespace velmora {
class DeviceLink;
}  // namespace velmora

namespace velmora::console {


class DebugDialog : public ui::WindowImplBase {
 public:
  // Characters kept in the monitor; trimmed to three quarters when passed.
  static constexpr std::size_t kDefaultKeptChars = std::size_t{2} << 20;
  // Decoded frames kept; the oldest quarter goes when passed.
  static constexpr std::size_t kKeptFrames = 20000;
  // Received bytes that stay an unfinished frame this long are shown as garbled.
  static constexpr int kQuietLineMs = 500;

  explicit DebugDialog(std::size_t kept_chars = kDefaultKeptChars);

  std::string GetWindowClassName() const override { return "DebugDialog"; }
  std::string GetSkinFile() const override { return "view/DebugDialog.xml"; }
  void Notify(ui::TNotifyUI& msg) override;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam) override;
  void HostClosed() override { ShowWindow(false); }  // closing only hides it

  // Shows it (creating it on first use, centred on the screen) or hides it.
  bool Toggle();
  // The console's language: the texts and the decoded lines follow it.
  void SetLanguage(std::int32_t language);
  // The monitor's refresh: the engine's hex flag follows the check box, and the
  // text and frames collected since the last refresh are added.
  void Refresh(DeviceLink& engine);
  // Appends `text`, drops the oldest lines past the cap, scrolls to the end.
  void Append(const std::string& text);
  // Adds decoded frames; shown unless paused and not filtered out.
  void AddFrames(std::vector<protocol::DecodedFrame> frames);

  bool hex() const;
  bool paused() const;
  std::string text() const;
  std::string decoded_text() const;
  std::size_t kept_chars() const { return kept_; }
  const std::deque<protocol::DecodedFrame>& frames() const { return frames_; }
  const protocol::MonitorFilter& filter() const { return filter_; }
  // The decoded lines shown, with a line break after each: what Save writes.
  std::string ShownLines() const;
  // Writes the shown lines to a file the user picks; false when cancelled or failed.
  bool Save();

 private:
  void OnWindowInit();
  void Clear();
  void TrimOldestLines();
  void FillDeviceCombo();
  void FillCommandCombo();
  void TakeFilter();
  void ShowNewFrames();
  void ShowAllFrames();

  std::size_t cap_;
  std::size_t kept_ = 0;  // characters in the rich edit
  std::int32_t language_ = 1;
  protocol::FrameDecoder decoder_;
  std::deque<protocol::DecodedFrame> frames_;
  std::size_t shown_ = 0;  // frames_ before this index have been offered to the view
  std::set<int> addresses_;
  protocol::MonitorFilter filter_;
};

}  // namespace velmora::console
