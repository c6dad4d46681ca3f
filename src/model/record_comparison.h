#pragma once
// What a write-all is checked with: the console's record against the one read
// back from the device afterwards, every parameter that a write-all sends and
// a full read brings back, worded for the technician by page and channel
// ("OUT 3 limiter threshold: console -10 dB, device -12 dB").
//
// Left out because a device does not report them: its name and preset names
// (a write-all does not send them either), the noise gates' attack and release
// times, the input side's pass filters, and the identity, levels and current
// preset. A crosspoint's level is compared only where the console's route is
// on: a route switched off carries no level to the device.

#include <cstdint>
#include <string>
#include <vector>

#include "model/device_record.h"

namespace velmora {

enum class VerifiedParameter {
  kGain,
  kMute,
  kPolarity,
  kDelay,
  kDelayEnable,
  kEqEnable,
  kEqFrequency,
  kEqGain,
  kEqQ,
  kEqType,
  kNoiseGateEnable,
  kNoiseGateThreshold,
  kNoiseGateReleaseLevel,
  kFilterEnable,
  kFilterFrequency,
  kFilterShape,  // type and slope as one choice: type x 16 + slope
  kCompressorEnable,
  kCompressorThreshold,
  kCompressorAttack,
  kCompressorRelease,
  kCompressorRatio,
  kLimiterEnable,
  kLimiterThreshold,
  kLimiterRelease,
  kRouteEnable,
  kRouteLevel,
};

struct ParameterDifference {
  VerifiedParameter parameter = VerifiedParameter::kGain;
  int side = kSideInput;  // the channel's side; a crosspoint's input is side 0
  int channel = 0;
  int index = 0;  // the band, the filter (0 high-pass, 1 low-pass) or the crosspoint's output
  std::int32_t console = 0;
  std::int32_t device = 0;

  bool operator==(const ParameterDifference&) const = default;
};

// Every difference, in page order (channel pages, delays, equalisers, noise
// gates, pass filters, compressors, limiters, matrix), channel by channel.
// Channels and bands are those of the console's record (its channel counts and
// equaliser band counts). Channel gains are compared in tenths of a dB, the
// resolution they travel in; a peaking band stored as 0 (from an output file)
// equals one stored as 1.
std::vector<ParameterDifference> CompareWrittenParameters(const DeviceRecord& console,
                                                          const DeviceRecord& device);

// One line for the technician, English when `language` is not 0:
// "OUT 3 limiter threshold: console -10 dB, device -12 dB",
// "IN A EQ band 5 gain: console 3.0 dB, device 0.0 dB",
// "IN B - OUT 1 matrix route: console on, device off".
std::string DifferenceText(const ParameterDifference& difference, std::int32_t language);

// "IN A" / "OUT 3": how the pages name a channel.
std::string ChannelName(int side, int channel);

}  // namespace velmora
