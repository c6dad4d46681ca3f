#pragma once
// The channel pages' conversions between what the user types or reads and what
// the record stores: gains in 0.01 dB, delays in samples (kSamplesPerMs per
// millisecond) shown in feet, centimetres or milliseconds. Kept apart from the
// handlers so that their rounding can be checked as a table.

#include <cstdint>
#include <string>

#include "model/display_units.h"

namespace velmora::console {

// Typed text is read as the decimal digits it is written with (ParseTypedDecimal),
// so that what the user typed is what the rule below is applied to: 2.3 dB is
// 230 hundredths, not the 229 of 2.3 x 100 in binary floating point.

// The leading decimal integer of a text ("150%" is 150); no digits read as 0.
int ParseLeadingInt(const std::string& text);

// A typed gain in dB: hundredths truncated toward zero, clamped to -6400..600
// (0.29 stores 29; text that is no number stores 0).
std::int32_t GainFromText(const std::string& text);
// One 0.1 dB step up (+1) or down (-1) from the stored gain, in single
// precision as the console always has, clamped to -64..6.
std::int32_t SteppedGain(std::int32_t gain, int direction);

// A typed delay in `unit` to samples: the ceiling of the milliseconds times
// kSamplesPerMs, clamped to lo..hi (upper bound first). 1 ms is 45 samples,
// 34 cm is 45, 1.1154856 ft is 45.
std::int32_t DelaySamplesFromText(const std::string& text, int unit, std::int32_t lo, std::int32_t hi);
// The delay edit box's text: rounded up to 0.001 ft, 0.01 cm or 0.001 ms.
std::string DelayEditText(std::int32_t samples, int unit);

}  // namespace velmora::console
