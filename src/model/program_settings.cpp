#include "model/program_settings.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "model/number_text.h"
#include "model/wire_text.h"

namespace velmora {

namespace {

constexpr std::size_t kLanguageBuffer = 8;
// Room for some hundred remembered devices.
constexpr std::size_t kDesignTimingBuffer = 4096;

enum class Base { kDecimal, kHexadecimal, kSignedDecimal };

class Reader {
 public:
  Reader(const ConfigSource& config, std::vector<std::string>* warnings)
      : config_(config), warnings_(warnings) {}

  template <typename T>
  void Read(std::string_view control, std::string_view attribute, Base base, T& member) {
    const auto text = config_.Attribute(control, attribute);
    if (!text) return;
    if constexpr (std::is_signed_v<T>) {
      if (const auto value = ParseSigned32(*text)) {
        member = *value;
        return;
      }
    } else {
      if (const auto value = ParseUnsigned32(*text, base == Base::kHexadecimal ? 16 : 10)) {
        member = *value;
        return;
      }
    }
    Warn(std::string(control) + " " + std::string(attribute) + "=\"" + *text +
         "\" is not a number that fits; the default stays");
  }

  void Warn(std::string text) {
    if (warnings_) warnings_->push_back(std::move(text));
  }

 private:
  const ConfigSource& config_;
  std::vector<std::string>* warnings_;
};

}  // namespace

BandTable<std::int32_t> ProgramSettings::DefaultResetFrequencies() {
  BandTable<std::int32_t> table{};
  for (auto& side : table) side.fill(kDefaultEqFrequencies);
  return table;
}

std::array<std::int32_t, kBands> ParseFrequencyList(std::string_view text) {
  std::array<std::int32_t, kBands> frequencies = kDefaultEqFrequencies;
  std::size_t band = 0;
  for (std::size_t comma = text.find(','); comma != std::string_view::npos && band < kBands;
       comma = text.find(','), ++band) {
    const auto value = ParseSigned32(text.substr(0, comma));
    if (value && *value >= kFrequencyMin && *value <= kFrequencyMax) frequencies[band] = *value;
    text.remove_prefix(comma + 1);
  }
  return frequencies;
}

profile::Status SetVerifyAfterWrite(ProgramSettings& settings, bool on, const std::filesystem::path& folder) {
  settings.verify_after_write = on;
  return profile::WritePrivateProfileString(kSettingsSection, kVerifyAfterWriteKey, on ? "1" : "0",
                                            SettingsFilePath(folder));
}

std::string ChipIdKey(const ChipId& chip_id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string key;
  for (const std::uint8_t byte : chip_id) {
    key += kHex[byte >> 4];
    key += kHex[byte & 0x0F];
  }
  return key;
}

bool NeedsDesignTiming(const ProgramSettings& settings, const ChipId& chip_id) {
  const std::string key = ChipIdKey(chip_id);
  return std::find(settings.design_timing_devices.begin(), settings.design_timing_devices.end(), key) !=
         settings.design_timing_devices.end();
}

profile::Status RememberDesignTiming(ProgramSettings& settings, const ChipId& chip_id,
                                     const std::optional<std::filesystem::path>& folder) {
  if (!NeedsDesignTiming(settings, chip_id)) settings.design_timing_devices.push_back(ChipIdKey(chip_id));
  if (!folder) return {};
  std::string list;
  for (const std::string& id : settings.design_timing_devices) list += (list.empty() ? "" : ",") + id;
  return profile::WritePrivateProfileString(kSettingsSection, kDesignTimingKey, list, SettingsFilePath(*folder));
}

std::filesystem::path SettingsFilePath(const std::filesystem::path& folder) {
  return folder / kSettingsFileName;
}

ProgramSettings LoadProgramSettings(const ConfigSource& config, const std::filesystem::path& folder,
                                    std::vector<std::string>* warnings) {
  ProgramSettings s;
  Reader reader(config, warnings);

  const char* const families[kSides] = {"config_reset_frequency_input_%d",
                                        "config_reset_frequency_output_%d"};
  for (std::size_t side = 0; side < kSides; ++side) {
    for (std::size_t c = 0; c < kChannels; ++c) {
      char control[48];
      std::snprintf(control, sizeof control, families[side], static_cast<int>(c));
      if (const auto text = config.Attribute(control, "frequency"))
        s.config_reset_frequency[side][c] = ParseFrequencyList(*text);
    }
  }

  reader.Read("config_effects", "max", Base::kSignedDecimal, s.config_effects);
  reader.Read("config_pink_noise_address", "value", Base::kHexadecimal,
              s.config_pink_noise_address);
  reader.Read("config_pink_noise_size", "value", Base::kHexadecimal, s.config_pink_noise_size);
  reader.Read("config_pink_noise_volume", "value", Base::kDecimal, s.config_pink_noise_volume);
  if (config.Attribute("config_energy_full", "value")) {
    reader.Read("config_energy_full", "value", Base::kHexadecimal, s.config_energy_full);
    if (s.config_energy_full == 0) s.config_energy_full = 1;
  }
  reader.Read("config_baud", "value", Base::kDecimal, s.config_baud);
  reader.Read("config_scan_time", "value", Base::kDecimal, s.config_scan_time);
  reader.Read("config_energy_min", "value", Base::kSignedDecimal, s.config_energy_min);
  reader.Read("config_drc_offset", "value", Base::kHexadecimal, s.config_drc_offset);
  reader.Read("config_limit_offset", "value", Base::kHexadecimal, s.config_limit_offset);
  reader.Read("config_noisegate_offset", "value", Base::kHexadecimal, s.config_noisegate_offset);
  if (const auto code_page = config.Attribute("config_code_page", "value")) {
    if (IsKnownCodePage(*code_page))
      s.config_code_page = *code_page;
    else
      reader.Warn("config_code_page \"" + *code_page + "\" is no code page this system knows; " +
                  s.config_code_page + " stays");
  }

  const std::string language = profile::GetPrivateProfileString(
      kSettingsSection, kLanguageKey, "0", kLanguageBuffer, SettingsFilePath(folder));
  if (const auto value = ParseSigned32(language))
    s.language = *value;
  else
    reader.Warn("Setting.ini Language=\"" + language + "\" is not a number; Chinese stays");
  const std::string verify = profile::GetPrivateProfileString(
      kSettingsSection, kVerifyAfterWriteKey, "1", kLanguageBuffer, SettingsFilePath(folder));
  s.verify_after_write = ParseSigned32(verify).value_or(1) != 0;
  const std::string fast = profile::GetPrivateProfileString(kSettingsSection, kFastModeKey, "1",
                                                           kLanguageBuffer, SettingsFilePath(folder));
  s.fast_mode = ParseSigned32(fast).value_or(1) != 0;
  const std::string slow = profile::GetPrivateProfileString(kSettingsSection, kDesignTimingKey, "",
                                                           kDesignTimingBuffer, SettingsFilePath(folder));
  for (std::size_t at = 0; at < slow.size();) {
    const std::size_t comma = std::min(slow.find(',', at), slow.size());
    const std::string id = slow.substr(at, comma - at);
    if (id.size() == 16 && id.find_first_not_of("0123456789ABCDEF") == std::string::npos)
      s.design_timing_devices.push_back(id);
    at = comma + 1;
  }
  const std::string gap = profile::GetPrivateProfileString(kSettingsSection, kGapKey, "", kLanguageBuffer,
                                                          SettingsFilePath(folder));
  if (!gap.empty()) {
    const auto value = ParseSigned32(gap);
    if (value && *value >= 0 && *value <= ProgramSettings::kMaxGapMs)
      s.cycle_gap_ms = *value;
    else
      reader.Warn("Setting.ini GapMs=\"" + gap + "\" is not 0..1000 ms; the mode's own pause stays");
  }
  return s;
}

profile::Status StoreFastMode(const ProgramSettings& settings, const std::filesystem::path& folder) {
  return profile::WritePrivateProfileString(kSettingsSection, kFastModeKey, settings.fast_mode ? "1" : "0",
                                            SettingsFilePath(folder));
}

profile::Status ToggleLanguage(ProgramSettings& settings, const std::filesystem::path& folder) {
  settings.language = settings.language == 0 ? kLanguageEnglish : kLanguageChinese;
  return profile::WritePrivateProfileString(
      kSettingsSection, kLanguageKey, std::to_string(settings.language), SettingsFilePath(folder));
}

}  // namespace velmora
