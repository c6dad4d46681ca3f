/*
 * Pure arithmetic for the knob: linear maps between angle and value, clamping, the shown texts,
 * and the signed turn of a drag around a centre.
 */
#include "controls/knob_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora::controls {

double KnobAngleForValue(const KnobRange& r, double v) {
  if (v >= r.value_max) return r.angle_max;
  if (v <= r.value_min) return r.angle_min;
  // Example: angles 0..270 over values 0..100 put the value 50 at 135 degrees.
  return r.angle_min + ((r.angle_max - r.angle_min) / (r.value_max - r.value_min)) * (v - r.value_min);
}

double KnobValueForAngle(const KnobRange& r, double angle) {
  // Equal angle ends would divide by zero below.
  if (r.angle_max == r.angle_min) return r.value_min;
  return ((r.value_max - r.value_min) / (r.angle_max - r.angle_min)) * (angle - r.angle_min) +
         r.value_min;
}

double ClampKnobAngle(const KnobRange& r, double angle) {
  // Not std::clamp: a layout may give the ends the wrong way round.
  return std::min(std::max(angle, r.angle_min), r.angle_max);
}

std::string KnobValueText(double value) {
  // Without this, -0.04 would print as "-0.0".
  if (value > -0.1 && value < 0.0) value = 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string KnobLimitText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

std::optional<double> KnobDragTurn(int cx, int cy, int last_x, int last_y, int next_x,
                                   int next_y) {
  const double ux = last_x - cx, uy = last_y - cy;
  const double wx = next_x - cx, wy = next_y - cy;
  const double lengths = std::hypot(ux, uy) * std::hypot(wx, wy);
  // The acos of the normalised dot product gives the unsigned angle in radians, and 180/pi turns
  // it into degrees. A point at the centre makes the lengths zero and the result NaN. Example:
  // centre (0,0), last (10,0), next (0,10) gives dot 0 and 90 degrees; the cross product is 100,
  // so the result is +90.
  const double turn = std::acos((ux * wx + uy * wy) / lengths) * (180.0 / std::acos(-1.0));
  if (!std::isfinite(turn)) return std::nullopt;
  // The cross product's sign tells the direction everywhere around the centre,
  // including across the horizontal through it.
  return ux * wy - uy * wx >= 0 ? turn : -turn;
}

}  // namespace velmora::controls
