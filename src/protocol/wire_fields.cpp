/*
 * Clamps each write field's value into the span its frame can carry and a read can bring back,
 * with the threshold spans shifted by the settings' offsets.
 */
#include "protocol/wire_fields.h"

#include <algorithm>
#include <limits>

#include "model/device_record.h"

namespace velmora::protocol {

namespace {

constexpr std::int64_t kU8 = 0xFF;
constexpr std::int64_t kU16 = 0xFFFF;
constexpr std::int64_t kS16Min = -32768;
constexpr std::int64_t kS16Max = 32767;

// Spans are worked out in 64 bits and narrowed to int32 by clamping, so an extreme offset from the
// settings cannot wrap the bounds.
WireRange Range(std::int64_t lo, std::int64_t hi) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return {static_cast<std::int32_t>(std::clamp(lo, kMin, kMax)),
          static_cast<std::int32_t>(std::clamp(hi, kMin, kMax))};
}

}  // namespace

std::int32_t WireRange::Fit(std::int64_t value) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, min, max));
}

WireRange RangeOf(WireField field, const ProgramSettings& s) {
  const std::int64_t gate_offset = s.config_noisegate_offset;
  const std::int64_t limit_offset = s.config_limit_offset;
  const std::int64_t drc_offset = s.config_drc_offset;
  switch (field) {
    case WireField::kGain:  // g = gain / 10 + 2000 within s16
      // Solving for x gives x = (g - 2000) x 10, so g = -32768 gives -347680 and g = 32767 gives
      // 307670.
      return Range((kS16Min - 2000) * 10, (kS16Max - 2000) * 10);
    case WireField::kDelay:
    case WireField::kCompressorAttack:
    case WireField::kCompressorRelease:
      return Range(0, kU16);
    case WireField::kEqGain:
      return Range(-25600, kU16 - 25600);
    case WireField::kEqFrequency:
    case WireField::kFilterFrequency:
      return Range(kFrequencyMin, kFrequencyMax);
    case WireField::kEqQ:
      return Range(kEqQMin, kEqQMax);
    case WireField::kEqType:
    case WireField::kLimiterRelease:
    case WireField::kRouteLevel:
    case WireField::kPinkNoiseVolume:
      return Range(0, kU8);
    case WireField::kNoiseGateThreshold:  // value + offset + 200 in one byte
      // With offset 0, value + 200 must lie in 0..255, so the span is -200..55.
      return Range(-200 - gate_offset, kU8 - 200 - gate_offset);
    case WireField::kLimiterThreshold:  // the same byte, but read back as a signed one
      return Range(-128 - limit_offset, kU8 - 200 - limit_offset);
    case WireField::kFilterType:
      return Range(0, 15);
    case WireField::kFilterSlope:
      return Range(0, 7);
    case WireField::kCompressorThreshold:  // -value - 10 x offset in 0..32767
      // With offset 0, -value in 0..32767 gives -32767..0.
      return Range(-kS16Max - 10 * drc_offset, -10 * drc_offset);
    case WireField::kCompressorRatio:
      return Range(0, kU16 / 10);
  }
  // A value the switch does not name gets the span 0..0, so Fit sends 0.
  return Range(0, 0);
}

std::int32_t SentValue(WireField field, std::int64_t value, const ProgramSettings& settings) {
  const std::int32_t fitted = RangeOf(field, settings).Fit(value);
  // Integer division truncates toward zero: 12345 is sent as 12340 and -15 as -10.
  if (field == WireField::kGain) return fitted / 10 * 10;  // the field carries tenths of a dB
  return fitted;
}

}  // namespace velmora::protocol
