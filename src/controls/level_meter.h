#pragma once
// LevelMeterUI: the energy page's bar, a slider the user cannot move, drawn as a
// vertical row of segments lit from the bottom up to its value. The value and
// the range are tenths of a dB (the bar's maximum is 0 dB); segments are green
// up to -12 dB, yellow up to -3 dB and red above, unlit ones a dim shade of
// their colour. A peak mark holds the highest value for kPeakHoldMs before it
// follows the level down, and the bar's top lights red for kClipHoldMs after a
// reading at full scale, so that a short overload is still seen a moment later.

#include <cstdint>

#include "platform/ui/basic_controls.h"

namespace velmora::controls {

class LevelMeterUI : public ui::CSliderUI {
 public:
  std::string GetClass() const override { return "LevelMeterUI"; }
  bool IsFocusable() const override { return false; }
  // Not draggable: a meter only shows.
  void DoEvent(ui::TEventUI& event) override { CControlUI::DoEvent(event); }

  static ui::ARGB ZoneColor(double level_db);
  static constexpr std::uint32_t kPeakHoldMs = 1500;
  static constexpr std::uint32_t kClipHoldMs = 2000;

  // A new reading at `now_ms` (a monotonic clock): the value, the peak and the clip mark.
  void ShowLevel(int value, std::uint32_t now_ms);
  int peak() const { return peak_; }
  // Whether a full-scale reading came within kClipHoldMs of `now_ms`.
  bool Clipped(std::uint32_t now_ms) const { return clipped_ && now_ms - clip_at_ < kClipHoldMs; }

 protected:
  void PaintStatusImage(QPainter& painter) override;

 private:
  int peak_ = -100000;
  std::uint32_t peak_at_ = 0;
  bool clipped_ = false;
  std::uint32_t clip_at_ = 0;
  std::uint32_t now_ = 0;
};

}  // namespace velmora::controls
