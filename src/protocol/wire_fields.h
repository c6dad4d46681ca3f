#pragma once
// What each numeric field of a parameter write carries, in the record's units:
// the values the frame can hold and a read of the device then brings back
// unchanged. A value outside goes out as the nearest end of its range, never
// as its low bits (5000 cut to one byte would set 136 on the device while the
// console kept showing 5000). The ranges follow the read's conversions too:
// a limiter threshold comes back as a signed byte, a frequency clamped to
// 20..20000, so a wider value would not survive the round trip.

#include <cstdint>

#include "model/program_settings.h"

namespace velmora::protocol {

enum class WireField {
  kGain,                  // WriteGains g(x) = x / 10 + 2000, s16; read in tenths
  kDelay,                 // WriteDelay u16
  kEqGain,                // WriteEqBand gain + 25600, u16
  kEqFrequency,           // WriteEqBand u16; the read clamps to 20..20000
  kEqQ,                   // WriteEqBand u16; the read clamps to 50..12800
  kEqType,                // WriteEqBand type code, one byte
  kNoiseGateThreshold,    // WriteNoiseGate start and release: value + offset + 200, one byte
  kFilterFrequency,       // WriteHighPass / WriteLowPass u16; the read clamps to 20..20000
  kFilterType,            // the shape byte's high nibble
  kFilterSlope,           // three bits of the shape byte
  kLimiterThreshold,      // WriteLimiter value + offset + 200, one byte; read back as a signed byte
  kLimiterRelease,        // WriteLimiter, one byte (the read carries two)
  kCompressorAttack,      // WriteCompressor u16
  kCompressorRelease,     // WriteCompressor u16
  kCompressorThreshold,   // WriteCompressor s16 = -value - 10 x offset; read back as a magnitude
  kCompressorRatio,       // WriteCompressor ratio x 10, u16
  kRouteLevel,            // WriteMatrixRow, one byte (the read carries two)
  kPinkNoiseVolume,       // PinkNoise, one byte (a setting)
};

inline constexpr WireField kAllWireFields[] = {
    WireField::kGain,           WireField::kDelay,           WireField::kEqGain,
    WireField::kEqFrequency,    WireField::kEqQ,             WireField::kEqType,
    WireField::kNoiseGateThreshold, WireField::kFilterFrequency, WireField::kFilterType,
    WireField::kFilterSlope,    WireField::kLimiterThreshold, WireField::kLimiterRelease,
    WireField::kCompressorAttack, WireField::kCompressorRelease, WireField::kCompressorThreshold,
    WireField::kCompressorRatio, WireField::kRouteLevel,     WireField::kPinkNoiseVolume,
};

struct WireRange {
  std::int32_t min = 0;
  std::int32_t max = 0;
  // The value the field carries for `value`: the nearest end when outside.
  std::int32_t Fit(std::int64_t value) const;
  bool Holds(std::int64_t value) const { return value >= min && value <= max; }
};

// The range of a field; the thresholds' depend on the settings' offsets.
WireRange RangeOf(WireField field, const ProgramSettings& settings);

// The value the device holds after a write of `value`: fitted to the range,
// and for the channel gain to the tenths of a dB the field travels in.
std::int32_t SentValue(WireField field, std::int64_t value, const ProgramSettings& settings);

}  // namespace velmora::protocol
