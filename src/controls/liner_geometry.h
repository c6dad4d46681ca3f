#pragma once
// The numbers behind the dynamics curve control, free of widgets and painters: where
// the titles, scales and plot go, where the transfer curve and its handles lie, and
// what a drag, a key or a wheel notch makes of the threshold and the ratio.
//
// Coordinates are window pixels; all divisions are integer divisions, so that the
// drawing, the hit rectangles and the mouse mapping agree to the pixel.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace velmora::controls {

using ui::UiRect;

// Curve shapes, as the "type" attribute gives them.
inline constexpr int kLinerGate = 0;
inline constexpr int kLinerLimiter = 1;
inline constexpr int kLinerCompressor = 2;

// The values of one curve control, as its attributes and owner set them.
struct LinerSettings {
  int shape = kLinerGate;
  int x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  int x_value = 0, y_value = 0;  // the threshold point
  int ratio = 0, ratio_min = 0, ratio_max = 0;  // percent of the threshold's height
  int x_step = 1, y_step = 1;                   // per key press or wheel notch
  int x_scale_interval = 0, y_scale_interval = 0;
  double x_scale_zoom = 1.0, y_scale_zoom = 1.0;  // scale labels show value x zoom

  bool PointInRange() const {
    return x_min <= x_value && x_value <= x_max && y_min <= y_value && y_value <= y_max;
  }
  bool RatioInRange() const { return ratio_min <= ratio && ratio <= ratio_max; }
};

// The font's average character width and line height (height plus leading).
struct TextMetrics {
  int char_width = 0;
  int line_height = 0;
};

struct PixelPoint {
  int x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};

struct PixelLine {
  PixelPoint from, to;
  bool operator==(const PixelLine&) const = default;
};

struct ScaleLabel {
  UiRect rect;
  std::string text;
};

// Everything of one paint that does not depend on the threshold.
struct LinerFrame {
  UiRect plot;
  UiRect y_title, x_title;  // empty when there is no title
  std::vector<ScaleLabel> y_labels;  // right-aligned against the plot
  std::vector<ScaleLabel> x_labels;  // under their grid column
  std::vector<PixelLine> grid;       // grid colour
  std::vector<PixelLine> axes;       // the bottom and left edges, in white
};

// Lays out titles and scales inside `bounds`. `y_title_chars` is the length of the
// y title in characters (0: none); the x title only needs to exist.
LinerFrame LayOutLinerFrame(const UiRect& bounds, const LinerSettings& settings,
                            TextMetrics metrics, int y_title_chars, bool has_x_title);

// The transfer curve over `plot` and the places of its two handles.
struct LinerCurve {
  bool drawn = false;  // false: the point lies outside a range (or a range is empty)
  std::vector<PixelLine> segments;
  PixelPoint threshold;    // the threshold handle
  PixelPoint ratio_point;  // the ratio handle: the right end of the upper segment
};

LinerCurve TraceLinerCurve(const UiRect& plot, const LinerSettings& settings);

// The disabled curve: the straight 1:1 diagonal.
PixelLine LinerDiagonal(const UiRect& plot);

// The square around a handle at `centre`, for the font's metrics.
UiRect HandleBox(PixelPoint centre, TextMetrics metrics);

// The threshold a drag to (x, y) sets: a gate follows the mouse across, the other
// shapes follow it up and down. None when the mouse maps outside the axis' range or
// the plot has no extent along that axis.
std::optional<int> ThresholdFromDrag(const LinerSettings& settings, const UiRect& plot, int x,
                                     int y);

// The ratio a drag of the compressor's ratio handle to height `y` sets, or none
// (another shape, no plot, the threshold at the top so that every height means the
// same ratio, or a result outside the ratio range).
std::optional<int> RatioFromDrag(const LinerSettings& settings, const UiRect& plot, int y);

// The threshold one arrow key or wheel notch sets (`raise`: up, right, wheel up),
// or none when it would leave the axis' range.
std::optional<int> SteppedThreshold(const LinerSettings& settings, bool raise);

}  // namespace velmora::controls
