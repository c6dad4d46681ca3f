/*
 * Converts between the text the user types or reads and the stored integers: gains in hundredths
 * of a dB, delays in samples. Typed delays go through one exact integer fraction per unit.
 * Edit-box text is computed back in double precision from the floating-point factors, and the
 * static_asserts tie the two sets of factors together.
 */
#include "console/pages/channel_units.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "model/device_record.h"
#include "model/number_text.h"

namespace velmora::console {

int ParseLeadingInt(const std::string& text) {
  const DecimalValue parsed = StandardDecimal(text);
  return parsed.value;
}

std::int32_t GainFromText(const std::string& text) {
  // The truncated hundredths are clamped as a 64-bit value before the narrowing cast, so an
  // overlong typed number cannot wrap; "-2.345" stores -234.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(TruncatedDecimal(text, 2), kGainMin, kGainMax));
}

std::int32_t SteppedGain(std::int32_t gain, int direction) {
  float x = static_cast<float>(gain) / 100.0f + (direction > 0 ? 0.1f : -0.1f);
  x = std::clamp(x, -64.0f, 6.0f);
  return static_cast<std::int32_t>(x * 100.0f);
}

namespace {

// The units' factors as exact fractions: samples per millisecond (kSamplesPerMs),
// centimetres and feet per millisecond (kCentimetresPerMs, kFeetPerMs).
constexpr std::int64_t kSamplesPerMsNum = 441, kSamplesPerMsDen = 10;
constexpr std::int64_t kCentimetresPerMsNum = 34;
constexpr std::int64_t kFeetPerMsNum = 11154856, kFeetPerMsDen = 10000000;
// These checks fail the build if an exact fraction differs from the floating-point factor that
// DelayEditText uses.
static_assert(static_cast<double>(kSamplesPerMsNum) / kSamplesPerMsDen == kSamplesPerMs);
static_assert(static_cast<double>(kCentimetresPerMsNum) == kCentimetresPerMs);
static_assert(static_cast<double>(kFeetPerMsNum) / kFeetPerMsDen == kFeetPerMs);

}  // namespace

std::int32_t DelaySamplesFromText(const std::string& text, int unit, std::int32_t lo, std::int32_t hi) {
  const std::optional<TypedDecimal> typed = ParseTypedDecimal(text);
  std::int64_t samples = 0;
  if (typed) {
    // samples = ceiling(typed / (unit per ms) x samples per ms), in one fraction.
    if (unit == kDelayFeet)
      samples = CeilingTimes(*typed, kSamplesPerMsNum * kFeetPerMsDen, kSamplesPerMsDen * kFeetPerMsNum);
    else if (unit == kDelayCentimetres)
      samples = CeilingTimes(*typed, kSamplesPerMsNum, kSamplesPerMsDen * kCentimetresPerMsNum);
    else
      samples = CeilingTimes(*typed, kSamplesPerMsNum, kSamplesPerMsDen);
  }
  // Text that is no number leaves 0, which the clamp lifts to lo when lo is above 0, and with lo
  // above hi the result is lo. 17 cm gives ceiling(17 x 441 / 340) = ceiling(22.05) = 23 samples.
  samples = std::min<std::int64_t>(samples, hi);
  samples = std::max<std::int64_t>(samples, lo);
  return static_cast<std::int32_t>(samples);
}

std::string DelayEditText(std::int32_t samples, int unit) {
  // 45 samples is 45 / 44.1 = 1.0204 ms, shown as 1.021 ms, or as 1.0204 x 34 x 100 = 3469.39
  // rounded up to 34.70 cm.
  const double ms = samples / kSamplesPerMs;
  if (unit == kDelayFeet)
    return FormatNumber("%.3f", std::ceil(ms * kCentimetresPerMs * kFeetPerCentimetre * 1000) / 1000);
  if (unit == kDelayCentimetres) return FormatNumber("%.2f", std::ceil(ms * kCentimetresPerMs * 100) / 100);
  return FormatNumber("%.3f", std::ceil(ms * 1000) / 1000);
}

}  // namespace velmora::console
