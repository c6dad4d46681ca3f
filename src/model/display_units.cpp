/*
 * Turns stored integers into display text: hundredths of a dB to one decimal, and samples to
 * milliseconds, centimetres or feet.
 */
#include "model/display_units.h"

#include <cstdio>

#include "model/device_record.h"

namespace velmora {

std::string FormatNumber(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string GainText(std::int32_t gain) { return FormatNumber("%.1f", gain / 100.0); }

std::string DelayOverviewText(std::int32_t samples, bool enabled, int unit) {
  if (!enabled) return "OFF";
  const double ms = samples / kSamplesPerMs;
  // 441 samples give 10 ms, shown as "10.000ms", "340.00cm" or "11.155ft"; any unit other than
  // feet or centimetres reads as milliseconds.
  if (unit == kDelayFeet) return FormatNumber("%.3fft", ms * kCentimetresPerMs * kFeetPerCentimetre);
  if (unit == kDelayCentimetres) return FormatNumber("%.2fcm", ms * kCentimetresPerMs);
  return FormatNumber("%.3fms", ms);
}

}  // namespace velmora
