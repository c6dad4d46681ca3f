#pragma once
// What a write-all is checked with: the console's record against the one read
// back from the device afterwards, every parameter that a write-all sends and
// a full read brings back, worded for the technician by page and channel
// ("OUT 3 limiter threshold: console -10 dB, device -12 dB").
//
// Left out because a device does not report them: its name and preset names
// (a write-all does not send them either), the noise gates' attack and release
// times, the input side's pass filters, and the identity, levels and current
// preset. A crosspoint's level is compared only where both routes are on: a
// route switched off carries no level, and a route on one side only is one
// difference (the route). So the comparison lists the same whichever record
// comes first.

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
  std::int32_t first = 0;   // the first side's value: the console's record, a write's own record
  std::int32_t second = 0;  // the second side's value: the device's read-back, the other file

  bool operator==(const ParameterDifference&) const = default;
};

// Every difference, in page order (channel pages, delays, equalisers, noise
// gates, pass filters, compressors, limiters, matrix), channel by channel.
// Channels and bands are those both records have (channel counts and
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

// Two parameter sets side by side (the Compare dialog, `velmora-cli diff`, the
// drift check) use the same comparison, the console's record as the first
// side. What they add: the page a difference is on, its words with the sides'
// own names, and one side's value taken into the other record.

// The pages of the window, in the order CompareWrittenParameters lists them.
enum class ComparedPage {
  kChannel,  // gain, mute, polarity (the input and output pages)
  kDelay,
  kEqualizer,
  kNoiseGate,
  kPassFilter,
  kCompressor,
  kLimiter,
  kMatrix,
};
inline constexpr int kComparedPages = 8;

ComparedPage PageOf(VerifiedParameter parameter);
// "Delay": the page's name in the console's language, for a filter or a heading.
std::string PageName(ComparedPage page, std::int32_t language);
// "delay", "eq", "matrix": the page in machine-read output (--json).
const char* PageKey(ComparedPage page);
// "eq_gain", "route_level": the parameter in machine-read output.
const char* ParameterKey(VerifiedParameter parameter);

// DifferenceText with the sides named ("stage.ini", "1  Stage left") in place
// of "console" and "device":
// "OUT 3 limiter threshold: stage.ini -10 dB, 1  Stage left -12 dB".
std::string DifferenceText(const ParameterDifference& difference, std::int32_t language,
                           const std::string& first_name, const std::string& second_name);

// The parameter a difference names, as `record` holds it (the value
// CompareWrittenParameters puts in `console` or `device`).
std::int32_t ParameterValue(const DeviceRecord& record, const ParameterDifference& place);
// Stores `value` into that parameter of `record`; true when it changed. A
// pass filter's shape takes the packed type x 16 + slope; flags take 0 or not.
bool StoreParameterValue(DeviceRecord& record, const ParameterDifference& place, std::int32_t value);

}  // namespace velmora
