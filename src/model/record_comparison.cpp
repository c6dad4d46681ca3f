/*
 * Compares two DeviceRecords parameter by parameter, collects each mismatch as a
 * ParameterDifference, and words those differences for the user. It can also read or store the
 * single parameter a difference names. CompareWrittenParameters runs the per-page comparisons over
 * one Comparison, which limits channels and bands to what both records hold and can fold values,
 * such as gains to tenths, before comparing. The text functions turn a difference into a place,
 * the parameter's words and both values. OnField, InTables and Store reach the field a difference
 * names, with a filter's type and slope packed into one number.
 */
#include "model/record_comparison.h"

#include <algorithm>
#include <type_traits>

#include "model/display_units.h"
#include "model/texts.h"

namespace velmora {

namespace {

using P = VerifiedParameter;

// Holds references to both records, so it must not outlive them. Differences gather in found_
// until Take moves them out.
class Comparison {
 public:
  Comparison(const DeviceRecord& console, const DeviceRecord& device)
      : console_(console), device_(device) {}

  int Channels(int side) const {
    // The smaller channel count of the two records for that side, so neither table is read past
    // what it holds.
    return static_cast<int>(std::min(ChannelsInTables(console_, side), ChannelsInTables(device_, side)));
  }
  // The bands both records have: the comparison reads the same whichever side comes first.
  int Bands(int side) const {
    const auto s = static_cast<std::size_t>(side);
    // Also capped at kBands, the size of the tables, whatever a record's own band count says.
    return static_cast<int>(std::min({console_.equalizer_band_count[s], device_.equalizer_band_count[s],
                                      static_cast<std::uint32_t>(kBands)}));
  }

  // Compares `member` of both records, read through `get`, as `key` folds it.
  template <typename Get, typename Key>
  void Check(P parameter, int side, int channel, int index, Get get, Key key) {
    // Every field is cast to int32 before folding; a is always the console record, b the device
    // record.
    const std::int32_t a = static_cast<std::int32_t>(get(console_));
    const std::int32_t b = static_cast<std::int32_t>(get(device_));
    // Only the folded values decide, but the difference keeps the raw values, so the text shows
    // what each record holds.
    if (key(a) != key(b)) found_.push_back({parameter, side, channel, index, a, b});
  }
  template <typename Get>
  void Check(P parameter, int side, int channel, int index, Get get) {
    Check(parameter, side, channel, index, get, [](std::int32_t v) { return v; });
  }

  // Moves the list out; a second call would find it empty.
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

// Gains compare after Tenths: 125 and 129 both give 12 and match, while -15 gives -1 and 5 gives
// 0, so they differ.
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

// Covers every shared band of every shared channel on both sides; a band type of 0 and kEqPeaking
// compare equal through BandShape.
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

// Noise gates are compared on inputs only, so the side is fixed to kSideInput and the index is 0.
void CompareNoiseGates(Comparison& c) {
  for (int ch = 0; ch < c.Channels(kSideInput); ++ch) {
    c.Check(P::kNoiseGateEnable, kSideInput, ch, 0, [&](const DeviceRecord& r) { return r.noise_gate_enable[U(ch)]; });
    c.Check(P::kNoiseGateThreshold, kSideInput, ch, 0, [&](const DeviceRecord& r) { return r.noise_gate_start_gate[U(ch)]; });
    c.Check(P::kNoiseGateReleaseLevel, kSideInput, ch, 0, [&](const DeviceRecord& r) { return r.noise_gate_release_gate[U(ch)]; });
  }
}

// Outputs only; the high-pass and low-pass filters are both checked, and the filter goes into the
// difference's index.
void CompareFilters(Comparison& c) {
  for (int ch = 0; ch < c.Channels(kSideOutput); ++ch)
    for (int f : {kHighPass, kLowPass}) {
      c.Check(P::kFilterEnable, kSideOutput, ch, f, [&](const DeviceRecord& r) { return r.FilterEnable(kSideOutput, ch, f); });
      c.Check(P::kFilterFrequency, kSideOutput, ch, f, [&](const DeviceRecord& r) { return r.FilterFrequence(kSideOutput, ch, f); });
      c.Check(P::kFilterShape, kSideOutput, ch, f, [&](const DeviceRecord& r) {
        // One difference covers type and slope, packed as type x 16 + slope; FilterShapeText and
        // StoreParameterValue unpack it with / 16 and % 16.
        return r.FilterType(kSideOutput, ch, f) * 16 + r.FilterSlope(kSideOutput, ch, f);
      });
    }
}

// Compressor, then limiter, both on outputs only and with index 0.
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

// A level behind a route that is off on either side carries nothing: a
// route on one side and off on the other is one difference (the route), and
// the comparison counts the same whichever record comes first.
void CompareMatrix(Comparison& c, const DeviceRecord& console, const DeviceRecord& device) {
  // Matrix differences carry side kSideInput, the input in channel and the output in index; Place
  // and OnField read them back that way.
  for (int in = 0; in < c.Channels(kSideInput); ++in)
    for (int out = 0; out < c.Channels(kSideOutput); ++out) {
      c.Check(P::kRouteEnable, kSideInput, in, out, [&](const DeviceRecord& r) { return r.router_enable[U(in)][U(out)]; });
      // The raw route flags of both records decide, not the folded comparison, so a level is
      // compared only when both routes are on.
      if (console.router_enable[U(in)][U(out)] && device.router_enable[U(in)][U(out)])
        c.Check(P::kRouteLevel, kSideInput, in, out, [&](const DeviceRecord& r) { return r.router[U(in)][U(out)]; });
    }
}

// Words ------------------------------------------------------------------

std::string Number(std::int32_t value) { return std::to_string(value); }

// Maps each parameter to its pair of texts; a value outside the switch gets an empty pair.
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
  // Unpacks type x 16 + slope: 35 gives type 2 and slope 3, which, when kFilterShapes lists the
  // pair, reads "LR 24 dB/oct" since (3 + 1) x 6 = 24.
  const std::int32_t type = packed / 16, slope = packed % 16;
  const bool listed = std::any_of(kFilterShapes.begin(), kFilterShapes.end(),
                                  [&](const FilterShape& s) { return s.type == type && s.slope == slope; });
  // A pair not in kFilterShapes is shown by its numbers, so kFamilies is indexed only for listed
  // shapes.
  if (!listed) return "type " + Number(type) + " slope " + Number(slope);
  static constexpr const char* kFamilies[] = {"BW", "BL", "LR"};
  return std::string(kFamilies[type]) + " " + Number((slope + 1) * 6) + " dB/oct";
}

std::string BandShapeText(std::int32_t type, bool english) {
  // Folded as the comparison folds it, so 0 reads as a peak; an unknown type is shown by its raw
  // number.
  switch (BandShape(type)) {
    case kEqPeaking: return Text(english, texts::kBandPeak);
    case kEqLowShelf: return Text(english, texts::kBandLowShelf);
    case kEqHighShelf: return Text(english, texts::kBandHighShelf);
    default: return Fill(Text(english, texts::kBandType), {Number(type)});
  }
}

std::string ValueText(P p, std::int32_t v, bool english) {
  // Flags read on or off, polarity normal or inverted. EQ gain and Q are hundredths (350 reads
  // "3.5 dB"), the compressor threshold is tenths, and the other levels, times, ratio and route
  // level are shown as stored.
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
  // EQ bands count from 1 for the reader (index 0 reads as band 1). Routes name the input from
  // channel and the output from index; every other parameter names only its channel.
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

// The order of these calls is the order of the returned list.
std::vector<ParameterDifference> CompareWrittenParameters(const DeviceRecord& console,
                                                          const DeviceRecord& device) {
  Comparison c(console, device);
  CompareChannelPages(c);
  CompareDelays(c);
  CompareEqualisers(c);
  CompareNoiseGates(c);
  CompareFilters(c);
  CompareDynamics(c);
  CompareMatrix(c, console, device);
  return c.Take();
}

std::string ChannelName(int side, int channel) {
  // Inputs are lettered from A (channel 0 is "IN A"), outputs numbered from 1 (channel 0 is "OUT
  // 1").
  return side == kSideInput ? std::string("IN ") + static_cast<char>('A' + channel)
                            : "OUT " + Number(channel + 1);
}

std::string DifferenceText(const ParameterDifference& d, std::int32_t language) {
  // Any language but 0 counts as English; first is the console's value and second the device's.
  const bool english = language != 0;
  const std::string console = ValueText(d.parameter, d.first, english);
  const std::string device = ValueText(d.parameter, d.second, english);
  return Place(d, english) + Fill(Text(language, texts::kDifference),
                                  {Text(language, ParameterWords(d.parameter)), console, device});
}

}  // namespace velmora

namespace velmora {

namespace {

// One parameter's field in a record, read and written as the comparison sees
// it. Flags go through 0/1; the filter's shape is packed type x 16 + slope.
template <typename Record, typename Visit>
auto OnField(Record& r, const ParameterDifference& d, Visit visit) {
  // The tables are indexed with these unchecked, so InTables must pass first, as it does in
  // ParameterValue and StoreParameterValue.
  const std::size_t s = U(d.side), ch = U(d.channel), i = U(d.index);
  // Noise gate, compressor and limiter fields ignore the side. Routes take channel as the input
  // and index as the output.
  switch (d.parameter) {
    case P::kGain: return visit(r.gain[s][ch]);
    case P::kMute: return visit(r.mute[s][ch]);
    case P::kPolarity: return visit(r.polarity[s][ch]);
    case P::kDelay: return visit(r.delay[s][ch]);
    case P::kDelayEnable: return visit(r.delay_enable[s][ch]);
    case P::kEqEnable: return visit(r.equalizer_enable[s][ch][i]);
    case P::kEqFrequency: return visit(r.equalizer_frequence[s][ch][i]);
    case P::kEqGain: return visit(r.equalizer_gain[s][ch][i]);
    case P::kEqQ: return visit(r.equalizer_q[s][ch][i]);
    case P::kEqType: return visit(r.equalizer_type[s][ch][i]);
    case P::kNoiseGateEnable: return visit(r.noise_gate_enable[ch]);
    case P::kNoiseGateThreshold: return visit(r.noise_gate_start_gate[ch]);
    case P::kNoiseGateReleaseLevel: return visit(r.noise_gate_release_gate[ch]);
    case P::kFilterEnable: return visit(r.filter_enable[s][ch][i]);
    case P::kFilterFrequency: return visit(r.filter_frequence[s][ch][i]);
    case P::kFilterShape: break;  // two fields: the callers pack them
    case P::kCompressorEnable: return visit(r.compressor_enable[ch]);
    case P::kCompressorThreshold: return visit(r.compressor_start_gate[ch]);
    case P::kCompressorAttack: return visit(r.compressor_start_time[ch]);
    case P::kCompressorRelease: return visit(r.compressor_release_time[ch]);
    case P::kCompressorRatio: return visit(r.compressor_ratio[ch]);
    case P::kLimiterEnable: return visit(r.limit_enable[ch]);
    case P::kLimiterThreshold: return visit(r.limit_start_gate[ch]);
    case P::kLimiterRelease: return visit(r.limit_release_time[ch]);
    case P::kRouteEnable: return visit(r.router_enable[ch][i]);
    case P::kRouteLevel: return visit(r.router[ch][i]);
  }
  // Gives every path a return of the visitor's type; ParameterValue and StoreParameterValue handle
  // a filter's shape before calling OnField.
  return visit(r.filter_type[s][ch][i]);  // not reached for a filter's shape
}

// Whether the place lies inside the tables (a difference from a record of
// more channels or bands than this one names nothing here).
bool InTables(const ParameterDifference& d) {
  // The index bound follows the page: kBands for equalisers, kFilters for pass filters, kChannels
  // for the matrix, and 1 (index 0 only) elsewhere. Example: a delay difference with index 1 lies
  // outside.
  std::size_t indices = 1;
  switch (PageOf(d.parameter)) {
    case ComparedPage::kEqualizer: indices = kBands; break;
    case ComparedPage::kPassFilter: indices = kFilters; break;
    case ComparedPage::kMatrix: indices = kChannels; break;
    default: break;
  }
  // Side and channel are checked against the full table sizes, not a record's own channel counts.
  return d.side >= 0 && U(d.side) < kSides && d.channel >= 0 && U(d.channel) < kChannels && d.index >= 0 &&
         U(d.index) < indices;
}

template <typename Field>
bool Store(Field& field, std::int32_t value) {
  // A bool field takes value != 0, so 2 stores as true; other fields take the value cast to their
  // type.
  const Field wanted = static_cast<Field>(std::is_same_v<Field, bool> ? value != 0 : value);
  // Returns false when the field already holds the wanted value, so callers learn whether anything
  // changed.
  if (field == wanted) return false;
  field = wanted;
  return true;
}

}  // namespace

// Groups parameters by the page that shows them; a value outside the switch falls back to
// kChannel.
ComparedPage PageOf(VerifiedParameter parameter) {
  switch (parameter) {
    case P::kGain:
    case P::kMute:
    case P::kPolarity: return ComparedPage::kChannel;
    case P::kDelay:
    case P::kDelayEnable: return ComparedPage::kDelay;
    case P::kEqEnable:
    case P::kEqFrequency:
    case P::kEqGain:
    case P::kEqQ:
    case P::kEqType: return ComparedPage::kEqualizer;
    case P::kNoiseGateEnable:
    case P::kNoiseGateThreshold:
    case P::kNoiseGateReleaseLevel: return ComparedPage::kNoiseGate;
    case P::kFilterEnable:
    case P::kFilterFrequency:
    case P::kFilterShape: return ComparedPage::kPassFilter;
    case P::kCompressorEnable:
    case P::kCompressorThreshold:
    case P::kCompressorAttack:
    case P::kCompressorRelease:
    case P::kCompressorRatio: return ComparedPage::kCompressor;
    case P::kLimiterEnable:
    case P::kLimiterThreshold:
    case P::kLimiterRelease: return ComparedPage::kLimiter;
    case P::kRouteEnable:
    case P::kRouteLevel: return ComparedPage::kMatrix;
  }
  return ComparedPage::kChannel;
}

std::string PageName(ComparedPage page, std::int32_t language) {
  switch (page) {
    case ComparedPage::kChannel: return Text(language, texts::kComparePageChannel);
    case ComparedPage::kDelay: return Text(language, texts::kComparePageDelay);
    case ComparedPage::kEqualizer: return Text(language, texts::kComparePageEqualizer);
    case ComparedPage::kNoiseGate: return Text(language, texts::kComparePageNoiseGate);
    case ComparedPage::kPassFilter: return Text(language, texts::kComparePagePassFilter);
    case ComparedPage::kCompressor: return Text(language, texts::kComparePageCompressor);
    case ComparedPage::kLimiter: return Text(language, texts::kComparePageLimiter);
    case ComparedPage::kMatrix: return Text(language, texts::kComparePageMatrix);
  }
  return {};
}

const char* PageKey(ComparedPage page) {
  // Indexed by the page's enum value, so the array must follow ComparedPage's order and hold
  // kComparedPages keys.
  static constexpr const char* kKeys[kComparedPages] = {"channel",    "delay",      "eq",      "noise_gate",
                                                        "pass_filter", "compressor", "limiter", "matrix"};
  return kKeys[static_cast<int>(page)];
}

// One fixed lower-case key per parameter; a value outside the switch gives an empty string.
const char* ParameterKey(VerifiedParameter parameter) {
  switch (parameter) {
    case P::kGain: return "gain";
    case P::kMute: return "mute";
    case P::kPolarity: return "polarity";
    case P::kDelay: return "delay";
    case P::kDelayEnable: return "delay_enable";
    case P::kEqEnable: return "eq_enable";
    case P::kEqFrequency: return "eq_frequency";
    case P::kEqGain: return "eq_gain";
    case P::kEqQ: return "eq_q";
    case P::kEqType: return "eq_type";
    case P::kNoiseGateEnable: return "noise_gate_enable";
    case P::kNoiseGateThreshold: return "noise_gate_threshold";
    case P::kNoiseGateReleaseLevel: return "noise_gate_release_level";
    case P::kFilterEnable: return "filter_enable";
    case P::kFilterFrequency: return "filter_frequency";
    case P::kFilterShape: return "filter_shape";
    case P::kCompressorEnable: return "compressor_enable";
    case P::kCompressorThreshold: return "compressor_threshold";
    case P::kCompressorAttack: return "compressor_attack";
    case P::kCompressorRelease: return "compressor_release";
    case P::kCompressorRatio: return "compressor_ratio";
    case P::kLimiterEnable: return "limiter_enable";
    case P::kLimiterThreshold: return "limiter_threshold";
    case P::kLimiterRelease: return "limiter_release";
    case P::kRouteEnable: return "route_enable";
    case P::kRouteLevel: return "route_level";
  }
  return "";
}

std::string DifferenceText(const ParameterDifference& d, std::int32_t language, const std::string& first_name,
                           const std::string& second_name) {
  const bool english = language != 0;
  // Unlike the two-argument DifferenceText, the place and the parameter's words form one argument,
  // and each value is paired with the name of the record it came from.
  return Fill(Text(language, texts::kDifferenceBetween),
              {Place(d, english) + Text(language, ParameterWords(d.parameter)), first_name,
               ValueText(d.parameter, d.first, english), second_name, ValueText(d.parameter, d.second, english)});
}

std::int32_t ParameterValue(const DeviceRecord& record, const ParameterDifference& d) {
  // A place outside the tables reads as 0, not as an error.
  if (!InTables(d)) return 0;
  if (d.parameter == P::kFilterShape)
    return record.FilterType(d.side, d.channel, d.index) * 16 + record.FilterSlope(d.side, d.channel, d.index);
  return OnField(record, d, [](const auto& field) { return static_cast<std::int32_t>(field); });
}

bool StoreParameterValue(DeviceRecord& record, const ParameterDifference& d, std::int32_t value) {
  // Outside the tables nothing is stored and false is returned.
  if (!InTables(d)) return false;
  if (d.parameter == P::kFilterShape) {
    const std::size_t s = U(d.side), ch = U(d.channel), i = U(d.index);
    // The two halves are stored separately, and the result is true when either changed. Example:
    // 35 stores type 2 and slope 3.
    const bool type = Store(record.filter_type[s][ch][i], value / 16);
    const bool slope = Store(record.filter_slope[s][ch][i], value % 16);
    return type || slope;
  }
  // Returns whether the field changed, as Store reports it.
  return OnField(record, d, [&](auto& field) { return Store(field, value); });
}

}  // namespace velmora
