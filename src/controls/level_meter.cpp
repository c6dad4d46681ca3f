#include "controls/level_meter.h"

#include <algorithm>

namespace velmora::controls {

using namespace ui;

ARGB LevelMeterUI::ZoneColor(double level_db) {
  if (level_db > -3.0) return 0xFFF0524F;   // red
  if (level_db > -12.0) return 0xFFF5C84C;  // yellow
  return 0xFF03C171;                        // green
}

void LevelMeterUI::ShowLevel(int value, std::uint32_t now_ms) {
  now_ = now_ms;
  SetValue(value);
  const int shown = GetValue();  // clamped to the range
  if (shown >= peak_ || now_ms - peak_at_ >= kPeakHoldMs) {
    peak_ = shown;
    peak_at_ = now_ms;
  }
  if (shown >= max_) {
    clipped_ = true;
    clip_at_ = now_ms;
  }
  Invalidate();
}

void LevelMeterUI::PaintStatusImage(QPainter& painter) {
  constexpr int kSegment = 3, kGap = 1;
  const int height = rect_.height();
  if (height < kSegment || max_ <= min_) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  const int segments = (height + kGap) / (kSegment + kGap);
  const double lit_fraction = Fraction();
  for (int s = 0; s < segments; ++s) {
    // The level at the segment's top edge decides its colour and whether it is lit.
    const double top_fraction = double(s + 1) / segments;
    const double level_db = (min_ + top_fraction * (max_ - min_)) / 10.0;
    const bool lit = lit_fraction > 0 && double(s) / segments < lit_fraction;
    QColor color = ToQColor(ZoneColor(level_db));
    if (!lit) color.setAlpha(38);
    const int bottom = rect_.bottom - s * (kSegment + kGap);
    painter.fillRect(QRect(rect_.left, bottom - kSegment, rect_.width(), kSegment), color);
  }
  // The peak mark: a bright line at the held value, above the floor.
  if (peak_ > min_) {
    const double fraction = double(peak_ - min_) / (max_ - min_);
    const int y = rect_.bottom - static_cast<int>(fraction * height);
    painter.fillRect(QRect(rect_.left, std::max(rect_.top, y - 2), rect_.width(), 2),
                     ToQColor(ZoneColor(peak_ / 10.0)).lighter(140));
  }
  // The clip mark: the top segment's place, solid red while a clip is held.
  if (Clipped(now_)) painter.fillRect(QRect(rect_.left, rect_.top - 1, rect_.width(), 4), ToQColor(0xFFFF3030));
  painter.restore();
}

}  // namespace velmora::controls
