#include "model/record_comparison.h"

#include <algorithm>

#include "model/display_units.h"
#include "model/texts.h"

namespace velmora {

namespace {

using P = VerifiedParameter;

class Comparison {
 public:
  Comparison(const DeviceRecord& console, const DeviceRecord& device)
      : console_(console), device_(device) {}

  int Channels(int side) const {
    return static_cast<int>(std::min(ChannelsInTables(console_, side), ChannelsInTables(device_, side)));
  }
  int Bands(int side) const {
    return static_cast<int>(std::min<std::uint32_t>(console_.equalizer_band_count[static_cast<std::size_t>(side)],
                                                    static_cast<std::uint32_t>(kBands)));
  }

  // Compares `member` of both records, read through `get`, as `key` folds it.
  template <typename Get, typename Key>
  void Check(P parameter, int side, int channel, int index, Get get, Key key) {
    const std::int32_t a = static_cast<std::int32_t>(get(console_));
    const std::int32_t b = static_cast<std::int32_t>(get(device_));
    if (key(a) != key(b)) found_.push_back({parameter, side, channel, index, a, b});
  }
  template <typename Get>
  void Check(P parameter, int side, int channel, int index, Get get) {
    Check(parameter, side, channel, index, get, [](std::int32_t v) { return v; });
  }

  std::vector<ParameterDifference> Take() { return std::move(found_); }

 private:
  const DeviceRecord& console_;
  const DeviceRecord& device_;
  std::vector<ParameterDifference> found_;
};

std::size_t U(int i) { return static_cast<std::size_t>(i); }

// Channel gains travel in tenths of a dB, truncated toward zero.
std::int32_t Tenths(std::int32_t gain) { return gain / 10; }
// An output file can bring a peaking band as 0.
std::int32_t BandShape(std::int32_t type) { return type == 0 ? kEqPeaking : type; }

void CompareChannelPages(Comparison& c) {
  for (int side : {kSideInput, kSideOutput})
    for (int ch = 0; ch < c.Channels(side); ++ch) {
      c.Check(P::kGain, side, ch, 0, [&](const DeviceRecord& r) { return r.gain[U(side)][U(ch)]; }, Tenths);
      c.Check(P::kMute, side, ch, 0, [&](const DeviceRecord& r) { return r.mute[U(side)][U(ch)]; });
      c.Check(P::kPolarity, side, ch, 0, [&](const DeviceRecord& r) { return r.polarity[U(side)][U(ch)]; });
    }
}

void CompareDelays(Comparison& c) {
  for (int side : {kSideInput, kSideOutput})
    for (int ch = 0; ch < c.Channels(side); ++ch) {
      c.Check(P::kDelayEnable, side, ch, 0, [&](const DeviceRecord& r) { return r.delay_enable[U(side)][U(ch)]; });
      c.Check(P::kDelay, side, ch, 0, [&](const DeviceRecord& r) { return r.delay[U(side)][U(ch)]; });
    }
}

void CompareEqualisers(Comparison& c) {
  for (int side : {kSideInput, kSideOutput})
    for (int ch = 0; ch < c.Channels(side); ++ch)
      for (int b = 0; b < c.Bands(side); ++b) {
        c.Check(P::kEqEnable, side, ch, b, [&](const DeviceRecord& r) { return r.EqualizerEnable(side, ch, b); });
        c.Check(P::kEqType, side, ch, b, [&](const DeviceRecord& r) { return r.EqualizerType(side, ch, b); }, BandShape);
        c.Check(P::kEqFrequency, side, ch, b, [&](const DeviceRecord& r) { return r.EqualizerFrequence(side, ch, b); });
        c.Check(P::kEqGain, side, ch, b, [&](const DeviceRecord& r) { return r.EqualizerGain(side, ch, b); });
        c.Check(P::kEqQ, side, ch, b, [&](const DeviceRecord& r) { return r.EqualizerQ(side, ch, b); });
      }
}

void CompareNoiseGates(Comparison& c) {
  for (int ch = 0; ch < c.Channels(kSideInput); ++ch) {
    c.Check(P::kNoiseGateEnable, kSideInput, ch, 0, [&](const DeviceRecord& r) { return r.noise_gate_enable[U(ch)]; });
    c.Check(P::kNoiseGateThreshold, kSideInput, ch, 0, [&](const DeviceRecord& r) { return r.noise_gate_start_gate[U(ch)]; });
    c.Check(P::kNoiseGateReleaseLevel, kSideInput, ch, 0, [&](const DeviceRecord& r) { return r.noise_gate_release_gate[U(ch)]; });
  }
}

void CompareFilters(Comparison& c) {
  for (int ch = 0; ch < c.Channels(kSideOutput); ++ch)
    for (int f : {kHighPass, kLowPass}) {
      c.Check(P::kFilterEnable, kSideOutput, ch, f, [&](const DeviceRecord& r) { return r.FilterEnable(kSideOutput, ch, f); });
      c.Check(P::kFilterFrequency, kSideOutput, ch, f, [&](const DeviceRecord& r) { return r.FilterFrequence(kSideOutput, ch, f); });
      c.Check(P::kFilterShape, kSideOutput, ch, f, [&](const DeviceRecord& r) {
        return r.FilterType(kSideOutput, ch, f) * 16 + r.FilterSlope(kSideOutput, ch, f);
      });
    }
}

void CompareDynamics(Comparison& c) {
  for (int ch = 0; ch < c.Channels(kSideOutput); ++ch) {
    const int s = kSideOutput;
    c.Check(P::kCompressorEnable, s, ch, 0, [&](const DeviceRecord& r) { return r.compressor_enable[U(ch)]; });
    c.Check(P::kCompressorThreshold, s, ch, 0, [&](const DeviceRecord& r) { return r.compressor_start_gate[U(ch)]; });
    c.Check(P::kCompressorAttack, s, ch, 0, [&](const DeviceRecord& r) { return r.compressor_start_time[U(ch)]; });
    c.Check(P::kCompressorRelease, s, ch, 0, [&](const DeviceRecord& r) { return r.compressor_release_time[U(ch)]; });
    c.Check(P::kCompressorRatio, s, ch, 0, [&](const DeviceRecord& r) { return r.compressor_ratio[U(ch)]; });
  }
  for (int ch = 0; ch < c.Channels(kSideOutput); ++ch) {
    const int s = kSideOutput;
    c.Check(P::kLimiterEnable, s, ch, 0, [&](const DeviceRecord& r) { return r.limit_enable[U(ch)]; });
    c.Check(P::kLimiterThreshold, s, ch, 0, [&](const DeviceRecord& r) { return r.limit_start_gate[U(ch)]; });
    c.Check(P::kLimiterRelease, s, ch, 0, [&](const DeviceRecord& r) { return r.limit_release_time[U(ch)]; });
  }
}

void CompareMatrix(Comparison& c, const DeviceRecord& console) {
  for (int in = 0; in < c.Channels(kSideInput); ++in)
    for (int out = 0; out < c.Channels(kSideOutput); ++out) {
      c.Check(P::kRouteEnable, kSideInput, in, out, [&](const DeviceRecord& r) { return r.router_enable[U(in)][U(out)]; });
      if (console.router_enable[U(in)][U(out)])
        c.Check(P::kRouteLevel, kSideInput, in, out, [&](const DeviceRecord& r) { return r.router[U(in)][U(out)]; });
    }
}

// Words ------------------------------------------------------------------

std::string Number(std::int32_t value) { return std::to_string(value); }

TextPair ParameterWords(P p) {
  switch (p) {
    case P::kGain: return texts::kParameterGain;
    case P::kMute: return texts::kParameterMute;
    case P::kPolarity: return texts::kParameterPolarity;
    case P::kDelay: return texts::kParameterDelay;
    case P::kDelayEnable: return texts::kParameterDelayEnable;
    case P::kEqEnable: return texts::kParameterEqEnable;
    case P::kEqFrequency: return texts::kParameterEqFrequency;
    case P::kEqGain: return texts::kParameterEqGain;
    case P::kEqQ: return texts::kParameterEqQ;
    case P::kEqType: return texts::kParameterEqType;
    case P::kNoiseGateEnable: return texts::kParameterNoiseGateEnable;
    case P::kNoiseGateThreshold: return texts::kParameterNoiseGateThreshold;
    case P::kNoiseGateReleaseLevel: return texts::kParameterNoiseGateReleaseLevel;
    case P::kFilterEnable: return texts::kParameterFilterEnable;
    case P::kFilterFrequency: return texts::kParameterFilterFrequency;
    case P::kFilterShape: return texts::kParameterFilterShape;
    case P::kCompressorEnable: return texts::kParameterCompressorEnable;
    case P::kCompressorThreshold: return texts::kParameterCompressorThreshold;
    case P::kCompressorAttack: return texts::kParameterCompressorAttack;
    case P::kCompressorRelease: return texts::kParameterCompressorRelease;
    case P::kCompressorRatio: return texts::kParameterCompressorRatio;
    case P::kLimiterEnable: return texts::kParameterLimiterEnable;
    case P::kLimiterThreshold: return texts::kParameterLimiterThreshold;
    case P::kLimiterRelease: return texts::kParameterLimiterRelease;
    case P::kRouteEnable: return texts::kParameterRouteEnable;
    case P::kRouteLevel: return texts::kParameterRouteLevel;
  }
  return {"", ""};
}

// The selector's caption of a pass filter's type and slope, as the layout
// words it ("BW 12 dB/oct", "LR 24 dB/oct").
std::string FilterShapeText(std::int32_t packed) {
  const std::int32_t type = packed / 16, slope = packed % 16;
  const bool listed = std::any_of(kFilterShapes.begin(), kFilterShapes.end(),
                                  [&](const FilterShape& s) { return s.type == type && s.slope == slope; });
  if (!listed) return "type " + Number(type) + " slope " + Number(slope);
  static constexpr const char* kFamilies[] = {"BW", "BL", "LR"};
  return std::string(kFamilies[type]) + " " + Number((slope + 1) * 6) + " dB/oct";
}

std::string BandShapeText(std::int32_t type, bool english) {
  switch (BandShape(type)) {
    case kEqPeaking: return Text(english, texts::kBandPeak);
    case kEqLowShelf: return Text(english, texts::kBandLowShelf);
    case kEqHighShelf: return Text(english, texts::kBandHighShelf);
    default: return Fill(Text(english, texts::kBandType), {Number(type)});
  }
}

std::string ValueText(P p, std::int32_t v, bool english) {
  const std::string on = Text(english, texts::kValueOn), off = Text(english, texts::kValueOff);
  switch (p) {
    case P::kMute:
    case P::kDelayEnable:
    case P::kEqEnable:
    case P::kNoiseGateEnable:
    case P::kFilterEnable:
    case P::kCompressorEnable:
    case P::kLimiterEnable:
    case P::kRouteEnable:
      return v ? on : off;
    case P::kPolarity:
      return Text(english, v ? texts::kValueInverted : texts::kValueNormal);
    case P::kGain: return GainText(v) + " dB";
    case P::kDelay: return DelayOverviewText(v, true, kDelayMilliseconds);
    case P::kEqGain: return FormatNumber("%.1f dB", v / 100.0);
    case P::kEqQ: return FormatNumber("%.1f", v / 100.0);
    case P::kEqType: return BandShapeText(v, english);
    case P::kEqFrequency:
    case P::kFilterFrequency: return Number(v) + " Hz";
    case P::kFilterShape: return FilterShapeText(v);
    case P::kCompressorThreshold: return FormatNumber("%.1f dB", v / 10.0);
    case P::kNoiseGateThreshold:
    case P::kNoiseGateReleaseLevel:
    case P::kLimiterThreshold: return Number(v) + " dB";
    case P::kCompressorAttack:
    case P::kCompressorRelease:
    case P::kLimiterRelease: return Number(v) + " ms";
    case P::kCompressorRatio:
    case P::kRouteLevel: return Number(v);
  }
  return Number(v);
}

// What the line says before the parameter's own words: the channel, and the
// band or filter where there is one.
std::string Place(const ParameterDifference& d, bool english) {
  switch (d.parameter) {
    case P::kEqEnable:
    case P::kEqFrequency:
    case P::kEqGain:
    case P::kEqQ:
    case P::kEqType:
      return ChannelName(d.side, d.channel) + Fill(Text(english, texts::kPlaceEqBand), {Number(d.index + 1)});
    case P::kFilterEnable:
    case P::kFilterFrequency:
    case P::kFilterShape:
      return ChannelName(d.side, d.channel) +
             Text(english, d.index == kHighPass ? texts::kPlaceHighPass : texts::kPlaceLowPass);
    case P::kRouteEnable:
    case P::kRouteLevel:
      return ChannelName(kSideInput, d.channel) + " - " + ChannelName(kSideOutput, d.index) + " ";
    default:
      return ChannelName(d.side, d.channel) + " ";
  }
}

}  // namespace

std::vector<ParameterDifference> CompareWrittenParameters(const DeviceRecord& console,
                                                          const DeviceRecord& device) {
  Comparison c(console, device);
  CompareChannelPages(c);
  CompareDelays(c);
  CompareEqualisers(c);
  CompareNoiseGates(c);
  CompareFilters(c);
  CompareDynamics(c);
  CompareMatrix(c, console);
  return c.Take();
}

std::string ChannelName(int side, int channel) {
  return side == kSideInput ? std::string("IN ") + static_cast<char>('A' + channel)
                            : "OUT " + Number(channel + 1);
}

std::string DifferenceText(const ParameterDifference& d, std::int32_t language) {
  const bool english = language != 0;
  const std::string console = ValueText(d.parameter, d.console, english);
  const std::string device = ValueText(d.parameter, d.device, english);
  return Place(d, english) + Fill(Text(language, texts::kDifference),
                                  {Text(language, ParameterWords(d.parameter)), console, device});
}

}  // namespace velmora
