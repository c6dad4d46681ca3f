#pragma once
// How the pages show a stored value to the user: gains in dB with one
// decimal, delays in feet, centimetres or milliseconds. Pure arithmetic, so
// that the pages and the read-back comparison word values alike.

#include <cstdint>
#include <string>

namespace velmora {

// Delay display units, as the delay pages' unit boxes number them.
enum DelayUnit : int { kDelayFeet = 0, kDelayCentimetres = 1, kDelayMilliseconds = 2 };

inline constexpr double kFeetPerMs = 1.1154856;  // sound's travel in a millisecond
inline constexpr double kCentimetresPerMs = 34;
inline constexpr double kFeetPerCentimetre = 0.0328084;

// `value` printed with a printf format of one double ("%.2f", "%.3fms"...).
std::string FormatNumber(const char* format, double value);

// "%.1f" of gain / 100.
std::string GainText(std::int32_t gain);
// The overview's short text: "OFF", or the delay without rounding with its unit
// ("1.000ms", "34.00cm", "1.115ft").
std::string DelayOverviewText(std::int32_t samples, bool enabled, int unit);

}  // namespace velmora
