#include "console/pages/channel_units.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <charconv>
#include <system_error>

#include "model/device_record.h"
#include "model/number_text.h"

namespace velmora::console {

double ParseNumber(const std::string& text) {
  // from_chars, not strtod: the decimal point is "." whatever the user's locale.
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

int ParseLeadingInt(const std::string& text) {
  const DecimalValue parsed = StandardDecimal(text);
  return parsed.value;
}

double ClampGainDb(double db) {
  if (db >= 6) return 6;
  if (db <= -64) return -64;
  return db;
}

std::int32_t GainFromDb(double db) { return static_cast<std::int32_t>(ClampGainDb(db) * 100); }

std::int32_t SteppedGain(std::int32_t gain, int direction) {
  float x = static_cast<float>(gain) / 100.0f + (direction > 0 ? 0.1f : -0.1f);
  x = std::clamp(x, -64.0f, 6.0f);
  return static_cast<std::int32_t>(x * 100.0f);
}

std::int32_t DelaySamplesFromText(const std::string& text, int unit, std::int32_t lo, std::int32_t hi) {
  const double typed = ParseNumber(text);
  const double ms = unit == kDelayFeet          ? typed / kFeetPerMs
                    : unit == kDelayCentimetres ? typed / kCentimetresPerMs
                                                : typed;
  double samples = std::ceil(ms * kSamplesPerMs);
  samples = std::min(samples, static_cast<double>(hi));
  samples = std::max(samples, static_cast<double>(lo));
  return static_cast<std::int32_t>(samples);
}

std::string DelayEditText(std::int32_t samples, int unit) {
  const double ms = samples / kSamplesPerMs;
  if (unit == kDelayFeet)
    return FormatNumber("%.3f", std::ceil(ms * kCentimetresPerMs * kFeetPerCentimetre * 1000) / 1000);
  if (unit == kDelayCentimetres) return FormatNumber("%.2f", std::ceil(ms * kCentimetresPerMs * 100) / 100);
  return FormatNumber("%.3f", std::ceil(ms * 1000) / 1000);
}

}  // namespace velmora::console
