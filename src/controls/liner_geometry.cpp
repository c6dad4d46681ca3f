#include "controls/liner_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora::controls {
namespace {

std::string ScaleText(int value, double zoom) {
  return std::to_string(static_cast<long long>(std::trunc(value * zoom)));
}

int Chars(const std::string& text) { return static_cast<int>(text.size()); }

// a * b / c in 64 bits, truncated toward zero as the integer drawing expects.
int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
  return static_cast<int>(a * b / c);
}

}  // namespace

LinerFrame LayOutLinerFrame(const UiRect& bounds, const LinerSettings& s, TextMetrics metrics,
                            int y_title_chars, bool has_x_title) {
  const int cw = metrics.char_width, lh = metrics.line_height;
  LinerFrame frame;
  UiRect& p = frame.plot;
  p = bounds;

  if (y_title_chars > 0) {
    p.top = bounds.top + (3 * lh) / 2;
    p.bottom = bounds.bottom - (3 * lh) / 2;
    frame.y_title = {bounds.left + cw, p.top - lh, bounds.left + (y_title_chars + 1) * cw, p.top};
  }
  if (has_x_title) frame.x_title = {bounds.left, p.bottom, bounds.right, p.bottom + lh};

  if (!(s.x_min < s.x_max && s.y_min < s.y_max && s.x_scale_interval > 0 &&
        s.y_scale_interval > 0))
    return frame;

  // The label column is as wide as the longest label of either axis, so that no
  // label reaches out of the control.
  const int widest =
      std::max({Chars(ScaleText(s.x_min, s.x_scale_zoom)), Chars(ScaleText(s.x_max, s.x_scale_zoom)),
                Chars(ScaleText(s.y_min, s.y_scale_zoom)), Chars(ScaleText(s.y_max, s.y_scale_zoom))});
  p.left += (widest + 1) * cw;
  p.right -= 2 * cw;
  p.top += lh / 2;
  p.bottom -= lh;

  const int sx = MulDiv(p.right - p.left, s.x_scale_interval, s.x_max - s.x_min);
  const int sy = MulDiv(s.y_scale_interval, p.bottom - p.top, s.y_max - s.y_min);

  // Both extents are cut to whole grid steps first, so that the rows end on the
  // last column and the columns on the last row.
  if (sx > 0) p.right = p.left + ((p.right - p.left) / sx) * sx;
  if (sy > 0) p.bottom = p.top + ((p.bottom - p.top) / sy) * sy;
  if (sy > 0) {
    int value = s.y_max;
    for (int y = p.top; y <= p.bottom; y += sy, value -= s.y_scale_interval) {
      // Half a character clear of the axis, so that no digit touches it.
      frame.y_labels.push_back({{bounds.left, y - lh / 2, p.left - cw / 2, y + lh / 2},
                                ScaleText(value, s.y_scale_zoom)});
      frame.grid.push_back({{p.left, y}, {p.right, y}});
    }
    frame.axes.push_back({{p.left, p.bottom}, {p.right, p.bottom}});
  }
  if (sx > 0) {
    int value = s.x_min;
    for (int x = p.left; x <= p.right; x += sx, value += s.x_scale_interval) {
      std::string text = ScaleText(value, s.x_scale_zoom);
      frame.grid.push_back({{x, p.top}, {x, p.bottom}});
      // Where both scales meet at the same value the corner is labelled once.
      if (x == p.left && !frame.y_labels.empty() && frame.y_labels.back().text == text) continue;
      const int half = Chars(text) * cw / 2;
      frame.x_labels.push_back({{x - half, p.bottom, x + half, p.bottom + lh}, std::move(text)});
    }
    frame.axes.push_back({{p.left, p.top}, {p.left, p.bottom}});
  }
  return frame;
}

LinerCurve TraceLinerCurve(const UiRect& p, const LinerSettings& s) {
  LinerCurve curve;
  // An empty range has no pixel for any value; a layout that forgot its ranges
  // shows its scales' frame and nothing else.
  if (!s.PointInRange() || s.x_min >= s.x_max || s.y_min >= s.y_max) return curve;
  curve.drawn = true;
  const int px = MulDiv(s.x_value - s.x_min, p.right - p.left, s.x_max - s.x_min) + p.left;
  const int py = MulDiv(s.y_max - s.y_value, p.bottom - p.top, s.y_max - s.y_min) + p.top;
  curve.threshold = {px, py};
  int top = p.top;
  switch (s.shape) {
    case kLinerGate:
      curve.segments = {{{px, p.bottom}, {px, py}}, {{px, py}, {p.right, p.top}}};
      break;
    case kLinerLimiter:
      curve.segments = {{{p.left, p.bottom}, {px, py}}, {{px, py}, {p.right, py}}};
      break;
    case kLinerCompressor:
      curve.segments = {{{p.left, p.bottom}, {px, py}}};
      if (s.RatioInRange()) {
        top = p.top + MulDiv(py - p.top, s.ratio, 100);
        curve.segments.push_back({{px, py}, {p.right, top}});
      }
      break;
    default:
      break;
  }
  curve.ratio_point = {p.right, top};
  return curve;
}

PixelLine LinerDiagonal(const UiRect& p) { return {{p.left, p.bottom}, {p.right, p.top}}; }

UiRect HandleBox(PixelPoint c, TextMetrics metrics) {
  const int r = std::max(metrics.line_height, metrics.char_width) / 2;
  return {c.x - r, c.y - r, c.x + r, c.y + r};
}

std::optional<int> ThresholdFromDrag(const LinerSettings& s, const UiRect& p, int x, int y) {
  int value;
  if (s.shape == kLinerGate) {
    if (p.right == p.left) return std::nullopt;
    value = s.x_min + MulDiv(x - p.left, s.x_max - s.x_min, p.right - p.left);
    if (value < s.x_min || value > s.x_max) return std::nullopt;
  } else {
    if (p.bottom == p.top) return std::nullopt;
    value = s.y_max - MulDiv(y - p.top, s.y_max - s.y_min, p.bottom - p.top);
    if (value < s.y_min || value > s.y_max) return std::nullopt;
  }
  return value;
}

std::optional<int> RatioFromDrag(const LinerSettings& s, const UiRect& p, int y) {
  if (s.shape != kLinerCompressor || p.bottom == p.top || s.y_max <= s.y_min)
    return std::nullopt;
  // The threshold's depth below the top of the plot; the ratio is the share of it
  // the handle sits at. At the top (depth 0) the handle cannot say anything.
  const int depth = MulDiv(p.bottom - p.top, s.y_max - s.y_value, s.y_max - s.y_min);
  if (depth == 0) return std::nullopt;
  const int ratio = MulDiv(y - p.top, 100, depth);
  if (ratio < s.ratio_min || ratio > s.ratio_max) return std::nullopt;
  return ratio;
}

std::optional<int> SteppedThreshold(const LinerSettings& s, bool raise) {
  const bool gate = s.shape == kLinerGate;
  const std::int64_t step = gate ? s.x_step : s.y_step;
  const std::int64_t value = (gate ? s.x_value : s.y_value) + (raise ? step : -step);
  const int low = gate ? s.x_min : s.y_min, high = gate ? s.x_max : s.y_max;
  if (value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace velmora::controls
