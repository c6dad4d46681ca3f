/*
 * Turns a device record into the text of a parameter file and reads such text back into a record.
 * Both directions go through WalkParameterFile, which visits every key in file order with the
 * record member it holds (or null when an index lies beyond the record's tables) and with a Rule
 * for turning the number into that member. Writing stores each member as a decimal. Reading first
 * refuses a document without input, output or router sections and lists the stray sections; it
 * then converts, checks, clamps and stores each value, counting everything into one
 * ParameterFileRead. CheckParameterFile runs the same read on a copy.
 */
#include "model/parameter_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "model/number_text.h"
#include "platform/profile/file_write.h"
#include "platform/profile/profile_document.h"

namespace velmora {

namespace {

// One byte of the buffer is the terminator, so at most 259 characters of a value are converted.
constexpr std::size_t kValueBuffer = 260;

// The address of a table element, or nullptr when an index lies outside the
// table. The constness of the pointer follows the table's.
template <typename Array>
auto Slot(Array& table, std::int64_t i) -> decltype(&table[0]) {
  // A negative index is refused before the cast to unsigned, so i = -1 gives nullptr instead of a
  // huge index; i equal to size() gives nullptr too.
  return i >= 0 && static_cast<std::uint64_t>(i) < table.size()
             ? &table[static_cast<std::size_t>(i)]
             : nullptr;
}
template <typename Array>
auto Slot(Array& table, std::int64_t i, std::int64_t j) -> decltype(&table[0][0]) {
  // Each level checks its own index, and a null row stops the descent, so a bad outer index never
  // reaches the inner table.
  const auto row = Slot(table, i);
  return row ? Slot(*row, j) : nullptr;
}
template <typename Array>
auto Slot(Array& table, std::int64_t i, std::int64_t j, std::int64_t k)
    -> decltype(&table[0][0][0]) {
  const auto row = Slot(table, i);
  return row ? Slot(*row, j, k) : nullptr;
}

// Name("input ", 3) gives "input 3": unpadded, the form ChannelSection accepts on reading.
std::string Name(const char* prefix, std::int64_t n) { return prefix + std::to_string(n); }

// How a key's number becomes its member: plain, clamped to a range, or an
// input band's type (0 stands for peaking).
struct Rule {
  // The writer stores 0 where the member holds kEqPeaking, and the reader turns 0 back into
  // kEqPeaking.
  bool input_band_type = false;
  // Only when this is set do min and max clamp the value; the reader ignores them otherwise.
  bool ranged = false;
  std::int32_t min = 0;
  std::int32_t max = 0;
  // A switch (mute, polarity, an enable): 0 or 1. Any other number still
  // reads as on, as it always has, but is named as beyond the range.
  bool on_off = false;
};
constexpr Rule kPlain{};
constexpr Rule kInputBandType{true};
// ranged stays false, so min and max never clamp a switch; on_off alone makes "2" read as 1 and be
// reported.
constexpr Rule kSwitch{false, false, 0, 1, true};
constexpr Rule Range(std::int32_t min, std::int32_t max) { return {false, true, min, max}; }

constexpr Rule kGain = Range(kGainMin, kGainMax);
constexpr Rule kDelay = Range(kDelayMin, kDelayMaxWithoutSlider);
constexpr Rule kFrequency = Range(kFrequencyMin, kFrequencyMax);
constexpr Rule kEqGain = Range(kEqGainMin, kEqGainMax);
constexpr Rule kEqQ = Range(kEqQMin, kEqQMax);
constexpr Rule kFilterType = Range(0, kFilterTypeMax);
constexpr Rule kFilterSlope = Range(0, kFilterSlopeMax);
constexpr Rule kGateThreshold = Range(kGateThresholdMin, kGateThresholdMax);
constexpr Rule kCompressorTime = Range(0, kCompressorTimeMax);
constexpr Rule kCompressorRatio = Range(0, kCompressorRatioMax);
constexpr Rule kCompressorThreshold = Range(kCompressorThresholdMin, kCompressorThresholdMax);
constexpr Rule kRouterLevel = Range(kRouterMin, kRouterMax);

// Every key of a parameter file, in file order, with the record member it
// holds: visit(section, key, pointer-or-null, rule). Writing and reading both
// walk this one list, so they cannot disagree on a name or on the order.
template <typename Record, typename Visit>
void WalkParameterFile(Record& r, Visit&& visit) {
  // The band count is taken per side from the record, so inputs and outputs may differ in bands.
  // Only input bands get the peaking mapping of their type.
  const auto bands = [&](const std::string& section, int side, std::int64_t c) {
    const Rule type_rule = side == kSideInput ? kInputBandType : kPlain;
    for (std::int64_t b = 0; b < r.equalizer_band_count[static_cast<std::size_t>(side)]; ++b) {
      visit(section, Name("equalizer_enable_", b), Slot(r.equalizer_enable, side, c, b), kSwitch);
      visit(section, Name("equalizer_frequence_", b), Slot(r.equalizer_frequence, side, c, b),
            kFrequency);
      visit(section, Name("equalizer_gain_", b), Slot(r.equalizer_gain, side, c, b), kEqGain);
      visit(section, Name("equalizer_q_", b), Slot(r.equalizer_q, side, c, b), kEqQ);
      visit(section, Name("equalizer_type_", b), Slot(r.equalizer_type, side, c, b), type_rule);
    }
  };
  const Rule plain = kPlain;

  // A channel count may exceed a table's size; Slot then hands null, the writer writes 0 for the
  // key and the reader skips it.
  for (std::int64_t c = 0; c < r.channel_count[0]; ++c) {
    const std::string s = Name("input ", c);
    visit(s, "gain", Slot(r.gain, kSideInput, c), kGain);
    visit(s, "mute", Slot(r.mute, kSideInput, c), kSwitch);
    visit(s, "polarity", Slot(r.polarity, kSideInput, c), kSwitch);
    visit(s, "delay", Slot(r.delay, kSideInput, c), kDelay);
    visit(s, "delay_enable", Slot(r.delay_enable, kSideInput, c), kSwitch);
    visit(s, "noise_gate_enable", Slot(r.noise_gate_enable, c), kSwitch);
    visit(s, "noise_gate_release_gate", Slot(r.noise_gate_release_gate, c), kGateThreshold);
    visit(s, "noise_gate_release_time", Slot(r.noise_gate_release_time, c), plain);
    visit(s, "noise_gate_start_gate", Slot(r.noise_gate_start_gate, c), kGateThreshold);
    visit(s, "noise_gate_start_time", Slot(r.noise_gate_start_time, c), plain);
    bands(s, kSideInput, c);
  }

  for (std::int64_t c = 0; c < r.channel_count[1]; ++c) {
    const std::string s = Name("output ", c);
    visit(s, "gain", Slot(r.gain, kSideOutput, c), kGain);
    visit(s, "mute", Slot(r.mute, kSideOutput, c), kSwitch);
    visit(s, "polarity", Slot(r.polarity, kSideOutput, c), kSwitch);
    visit(s, "delay", Slot(r.delay, kSideOutput, c), kDelay);
    visit(s, "delay_enable", Slot(r.delay_enable, kSideOutput, c), kSwitch);
    visit(s, "compressor_enable", Slot(r.compressor_enable, c), kSwitch);
    visit(s, "compressor_ratio", Slot(r.compressor_ratio, c), kCompressorRatio);
    visit(s, "compressor_release_time", Slot(r.compressor_release_time, c), kCompressorTime);
    visit(s, "compressor_start_gate", Slot(r.compressor_start_gate, c), kCompressorThreshold);
    visit(s, "compressor_start_time", Slot(r.compressor_start_time, c), kCompressorTime);
    visit(s, "limit_enable", Slot(r.limit_enable, c), kSwitch);
    visit(s, "limit_release_time", Slot(r.limit_release_time, c), plain);
    visit(s, "limit_start_gate", Slot(r.limit_start_gate, c), plain);
    visit(s, "filter_low_pass_enable", Slot(r.filter_enable, kSideOutput, c, kLowPass), kSwitch);
    visit(s, "filter_low_pass_frequence", Slot(r.filter_frequence, kSideOutput, c, kLowPass),
          kFrequency);
    visit(s, "filter_low_pass_slope", Slot(r.filter_slope, kSideOutput, c, kLowPass), kFilterSlope);
    visit(s, "filter_low_pass_type", Slot(r.filter_type, kSideOutput, c, kLowPass), kFilterType);
    visit(s, "filter_high_pass_enable", Slot(r.filter_enable, kSideOutput, c, kHighPass), kSwitch);
    visit(s, "filter_high_pass_frequence", Slot(r.filter_frequence, kSideOutput, c, kHighPass),
          kFrequency);
    visit(s, "filter_high_pass_slope", Slot(r.filter_slope, kSideOutput, c, kHighPass), kFilterSlope);
    visit(s, "filter_high_pass_type", Slot(r.filter_type, kSideOutput, c, kHighPass), kFilterType);
    bands(s, kSideOutput, c);
  }

  for (std::int64_t i = 0; i < r.channel_count[0]; ++i) {
    for (std::int64_t o = 0; o < r.channel_count[1]; ++o) {
      // Input 2 to output 5 gives the keys in_2_out_5 and in_2_out_5_enable in the router section,
      // in input-major order.
      const std::string key = "in_" + std::to_string(i) + "_out_" + std::to_string(o);
      visit("router", key, Slot(r.router, i, o), kRouterLevel);
      visit("router", key + "_enable", Slot(r.router_enable, i, o), kSwitch);
    }
  }
}

// Names are compared case-folded, and a section that merely begins with "input " or "output "
// counts. One such section is enough to accept the document.
bool LooksLikeParameterFile(const profile::ProfileDocument& document) {
  for (const std::string& name : document.SectionNames()) {
    const std::string folded = profile::FoldCase(name);
    if (folded == "router" || folded.starts_with("input ") || folded.starts_with("output "))
      return true;
  }
  return false;
}

}  // namespace

std::string ParameterFileText(const DeviceRecord& record) {
  profile::ProfileDocument document;  // new documents end their lines in CRLF
  WalkParameterFile(record, [&](const std::string& section, const std::string& key,
                                const auto* member, Rule rule) {
    // A null member still gets its key, written as 0, so the text holds every key the record's
    // counts call for.
    std::int32_t value = member ? static_cast<std::int32_t>(*member) : 0;
    // This is the inverse of the reader's mapping: a peaking input band is written as 0.
    if (rule.input_band_type && value == kEqPeaking) value = 0;
    document.Set(section, key, std::to_string(value));
  });
  return document.Serialize();
}

profile::Status WriteParameterFile(const DeviceRecord* record, const std::filesystem::path& path) {
  if (!record || path.empty()) return profile::Status::Ok();
  return profile::WriteWholeFile(path, ParameterFileText(*record));
}

std::string DescribeBadValue(const BadValue& bad) {
  return "[" + bad.section + "] " + bad.key + ", line " + std::to_string(bad.line) + ": \"" + bad.text + "\"";
}

namespace {

// "input 3" -> side 0, channel 3; nothing for any other name. Channel
// numbers are written without padding, as the writer writes them.
std::optional<std::pair<int, std::int64_t>> ChannelSection(const std::string& folded) {
  // Prefixes are tried on the case-folded name. "input 12" gives (kSideInput, 12), while "input ",
  // "input 012" and "input 1a" give nothing.
  for (const auto& [prefix, side] : {std::pair<std::string_view, int>{"input ", kSideInput}, {"output ", kSideOutput}}) {
    if (!folded.starts_with(prefix)) continue;
    const std::string_view digits = std::string_view(folded).substr(prefix.size());
    // At most 9 digits keep n below 10^9. A leading zero is refused, so "input 03" is not taken
    // for channel 3.
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    std::int64_t n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    return std::pair{side, n};
  }
  return std::nullopt;
}

std::vector<std::string> StraySections(const profile::ProfileDocument& document) {
  // These are the file's own channel counts: sections numbered from 0 without a gap, capped at
  // kChannels. Input 0, input 1 and input 3 give 2 inputs.
  std::uint32_t counts[2] = {0, 0};
  while (counts[0] < kChannels && document.HasSection("input " + std::to_string(counts[0]))) ++counts[0];
  while (counts[1] < kChannels && document.HasSection("output " + std::to_string(counts[1]))) ++counts[1];
  std::vector<std::string> stray;
  // Holds the first header of each name, so a repeat can cite the line that is actually read.
  std::vector<profile::ProfileDocument::Header> seen;
  for (const auto& header : document.SectionHeaders()) {
    const std::string folded = profile::FoldCase(header.name);
    const std::string where = "[" + header.name + "], line " + std::to_string(header.line) + ": ";
    const auto channel = ChannelSection(folded);
    if (!channel && folded != "router") continue;  // not ours: kept, never read
    const auto first = std::find_if(seen.begin(), seen.end(), [&](const auto& s) {
      return profile::FoldCase(s.name) == folded;
    });
    // A repeat is reported once and is not checked against the channel count again.
    if (first != seen.end()) {
      stray.push_back(where + "a second one (the first, line " + std::to_string(first->line) +
                      ", is the one read)");
      continue;
    }
    seen.push_back(header);
    // With 2 inputs, [input 3] is reported as beyond the file's 2 inputs. With a count of 1 the
    // word stays singular.
    if (channel && static_cast<std::uint64_t>(channel->second) >= counts[channel->first]) {
      const std::uint32_t count = counts[channel->first];
      stray.push_back(where + "beyond the file's " + std::to_string(count) +
                      (channel->first == kSideInput ? (count == 1 ? " input" : " inputs")
                                                    : (count == 1 ? " output" : " outputs")));
    }
  }
  return stray;
}

ParameterFileRead ReadParameterDocument(DeviceRecord& record, const profile::ProfileDocument& document,
                                        const std::string& name) {
  ParameterFileRead result;
  // The refusal comes before the walk, so the record is not touched.
  if (!LooksLikeParameterFile(document)) {
    result.status = profile::Status::Fail(name + " is not a parameter file");
    return result;
  }
  result.stray_sections = StraySections(document);
  WalkParameterFile(record, [&](const std::string& section, const std::string& key, auto* member,
                                Rule rule) {
    if (!member) return;  // beyond the record's tables: the device has no such value
    // Only keys with a member count here, so expected_values follows the record's tables and
    // counts, not the file.
    ++result.expected_values;
    const auto entry = document.Find(section, key);
    bool present = entry.has_value();
    if (!present) ++result.missing_values;
    // Read as the platform's profile functions read it: into a buffer of
    // kValueBuffer bytes, "0" when the key is missing.
    std::string text = present ? entry->value : "0";
    // The value is truncated as the buffer would truncate it, to 259 characters.
    if (text.size() > kValueBuffer - 1) text.resize(kValueBuffer - 1);
    // StandardDecimal stops at the first non-digit, so "-120abc" gives -120; the check below then
    // discards that and uses 0.
    const DecimalValue number = StandardDecimal(text);
    std::int32_t value = number.value;
    // The check reads the file's text as written, not the truncated copy. A bad value keeps its
    // text and line for the report.
    if (present && !IsWholeNumber(entry->value)) {
      result.bad_values.push_back({section, key, entry->line, entry->value});
      present = false;  // read as a missing key is
      value = 0;
    }
    // A bad or missing value is clamped as its 0. Under a range of 20 to 200, for example, it
    // lands as 20.
    if (rule.ranged) value = std::clamp(value, rule.min, rule.max);
    // A missing key's 0 is clamped too, but only what the file says is reported.
    const bool beyond = number.clamped || value != number.value || (rule.on_off && value != 0 && value != 1);
    if (present && beyond) {
      ++result.clamped_values;
      result.clamped.push_back(section + "/" + key);
    }
    // After reporting, a switch is stored as 0 or 1: "2" and "-1" both land as 1.
    if (rule.on_off && value != 0) value = 1;
    if (rule.input_band_type && value == 0) value = kEqPeaking;
    using Member = std::remove_pointer_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, bool>)
      *member = value != 0;
    else
      *member = value;
  });
  return result;
}

}  // namespace

ParameterFileRead ReadParameterFile(DeviceRecord* record, const std::filesystem::path& path) {
  ParameterFileRead result;
  if (!record) return result;
  profile::ProfileSession session(path);
  // A failure to open is passed on unchanged, and the record stays as it was.
  if (!session.open_status().ok) {
    result.status = session.open_status();
    return result;
  }
  // A path with no file behind it is refused with its own message instead of being read.
  if (!session.file_existed()) {
    result.status = profile::Status::Fail("cannot open " + path.string() + ": no such file");
    return result;
  }
  // The path's text names the file in the not-a-parameter-file message.
  return ReadParameterDocument(*record, session.document(), path.string());
}

ParameterFileRead ReadParameterText(DeviceRecord* record, std::string_view text, const std::string& name) {
  if (!record) return {};
  // The text is parsed into a document and read exactly as a file's document is.
  return ReadParameterDocument(*record, profile::ProfileDocument::Parse(text), name);
}

ParameterFileRead CheckParameterFile(const DeviceRecord& record, const std::filesystem::path& path) {
  // The read lands in a copy, so the counts reflect the record's own channel and band counts while
  // the caller's record stays unchanged.
  DeviceRecord copy = record;
  return ReadParameterFile(&copy, path);
}

}  // namespace velmora
