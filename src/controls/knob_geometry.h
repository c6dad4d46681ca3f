#pragma once
// The numbers behind the knob control, free of widgets and painters: the linear
// mapping between the knob's angle and its value, the texts it shows, and the turn
// a drag around its centre makes.

#include <optional>
#include <string>

namespace velmora::controls {

// The angle range (degrees) and the value range the knob maps between.
struct KnobRange {
  double angle_min = 0.0, angle_max = 360.0;
  double value_min = 0.0, value_max = 100.0;
};

// The angle that shows value `v`: the ends for values at or beyond them.
double KnobAngleForValue(const KnobRange& range, double v);
// The value the angle stands for. A knob without an angle range shows its minimum.
double KnobValueForAngle(const KnobRange& range, double angle);
// `angle` kept within angle_min..angle_max.
double ClampKnobAngle(const KnobRange& range, double angle);

// The value as shown at the top: one decimal, and never "-0.0".
std::string KnobValueText(double value);
// A range end as shown in a bottom corner: no decimals.
std::string KnobLimitText(double value);

// The turn, in degrees, of a drag from `last` to `next` around `centre`: positive
// when the pointer goes clockwise on the screen (y grows downwards), so the knob
// follows the hand. None when either point is the centre itself.
std::optional<double> KnobDragTurn(int centre_x, int centre_y, int last_x, int last_y,
                                   int next_x, int next_y);

}  // namespace velmora::controls
