/*
 * Loads the program's settings from two places, the config_* attributes a ConfigSource answers and
 * the keys of Setting.ini in a given folder, and stores single choices back to that file.
 * LoadProgramSettings reads every attribute first, through a Reader that keeps a member's default
 * and adds a warning when present text does not parse, then reads the [Option] keys and finally
 * [Window]. Each store function rewrites only its own keys. StoreWindowMemory gathers its keys in
 * one ProfileSession and commits them together. Chip ids are kept as sixteen upper-case hex
 * digits, the form ChipIdKey builds and the loader accepts.
 */
#include "model/program_settings.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "model/number_text.h"
#include "model/wire_text.h"

namespace velmora {

namespace {

// Buffer sizes handed to the profile reader: Language, VerifyAfterWrite, FastMode and GapMs are
// all read with kLanguageBuffer, and the window's numbers with kNumberBuffer.
constexpr std::size_t kLanguageBuffer = 8;
constexpr std::size_t kNumberBuffer = 16;
constexpr std::size_t kPagesBuffer = 1024;
constexpr std::size_t kFolderBuffer = 4096;  // PATH_MAX
// Room for some hundred remembered devices.
constexpr std::size_t kDesignTimingBuffer = 4096;

// Picks the radix for unsigned members only; a signed member always goes through ParseSigned32
// whatever base is passed, and kSignedDecimal on an unsigned member reads as decimal.
enum class Base { kDecimal, kHexadecimal, kSignedDecimal };

// Reads one numeric attribute into a member, leaving the member untouched when the attribute is
// absent. It holds a reference to the source, so it must not outlive it.
class Reader {
 public:
  Reader(const ConfigSource& config, std::vector<std::string>* warnings)
      : config_(config), warnings_(warnings) {}

  template <typename T>
  void Read(std::string_view control, std::string_view attribute, Base base, T& member) {
    const auto text = config_.Attribute(control, attribute);
    if (!text) return;
    // The member's signedness, known at compile time, picks the parser.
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
    // Reached only when a present attribute fails to parse, so the member keeps whatever it held
    // before, normally the struct's default.
    Warn(std::string(control) + " " + std::string(attribute) + "=\"" + *text +
         "\" is not a number that fits; the default stays");
  }

  // A null warnings pointer drops the message; loading goes on either way.
  void Warn(std::string text) {
    if (warnings_) warnings_->push_back(std::move(text));
  }

 private:
  const ConfigSource& config_;
  std::vector<std::string>* warnings_;
};

// A page's control name as the layout has it: letters, digits and '_'.
bool IsPageName(std::string_view name) {
  // Up to 64 characters of [A-Za-z0-9_]. An empty name is refused, which the Pages parser relies
  // on to skip empty pieces without a warning.
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// [Window] as far as it holds sound values; what it does not is left out
// (the window then opens as it would without it) and said in `reader`.
WindowMemory ReadWindowMemory(const profile::ProfileSession& file, Reader& reader) {
  WindowMemory window;
  const auto read = [&](std::string_view key, std::size_t buffer) {
    return file.GetString(kWindowSection, key, "", buffer);
  };
  // All four texts are read before any is judged, so a half-written geometry is refused as a whole
  // rather than mixed with defaults.
  const std::string texts[4] = {read(kWindowXKey, kNumberBuffer), read(kWindowYKey, kNumberBuffer),
                                read(kWindowWidthKey, kNumberBuffer), read(kWindowHeightKey, kNumberBuffer)};
  // The geometry is judged only when at least one key has text; all four absent gives no warning
  // and leaves normal empty.
  if (!texts[0].empty() || !texts[1].empty() || !texts[2].empty() || !texts[3].empty()) {
    std::int32_t values[4] = {};
    bool sound = true;
    for (int i = 0; i < 4; ++i) {
      const auto value = ParseSigned32(texts[i]);
      // X and Y may be negative, within plus or minus kMaxCoordinate; width and height run
      // 1..kMaxCoordinate. Example: X=-40, Y=10, Width=0, Height=600 fails on the width, so normal
      // stays empty and one warning quotes all four texts.
      const std::int32_t low = i < 2 ? -WindowMemory::kMaxCoordinate : 1;
      sound = sound && value && *value >= low && *value <= WindowMemory::kMaxCoordinate;
      if (value) values[i] = *value;
    }
    if (sound)
      window.normal = WindowMemory::Rect{values[0], values[1], values[2], values[3]};
    else
      reader.Warn("Setting.ini [Window] X=\"" + texts[0] + "\" Y=\"" + texts[1] + "\" Width=\"" + texts[2] +
                  "\" Height=\"" + texts[3] + "\" is no window geometry; the window opens centred");
  }
  // Only "1" maximises; "0" and an absent key both leave the window restored, without a warning.
  const std::string maximized = read(kWindowMaximizedKey, kNumberBuffer);
  if (maximized == "1") window.maximized = true;
  else if (!maximized.empty() && maximized != "0")
    reader.Warn("Setting.ini [Window] Maximized=\"" + maximized + "\" is not 0 or 1; the window opens restored");
  // The key's presence decides, not its text. An absent key leaves pages empty (never stored),
  // while a present but empty value yields an empty list, the home view.
  if (file.document().Get(kWindowSection, kWindowPagesKey)) {
    const std::string pages = read(kWindowPagesKey, kPagesBuffer);
    std::vector<std::string> names;
    // Running while at <= size makes the last piece count without a trailing comma, and an empty
    // value gives one empty piece. Example: "main,,eq" gives main and eq; the empty middle piece
    // is dropped silently.
    for (std::size_t at = 0; at <= pages.size();) {
      const std::size_t comma = std::min(pages.find(',', at), pages.size());
      const std::string name = pages.substr(at, comma - at);
      if (IsPageName(name)) names.push_back(name);
      else if (!name.empty()) reader.Warn("Setting.ini [Window] Pages holds \"" + name + "\", no page name; left out");
      at = comma + 1;
    }
    window.pages = std::move(names);
  }
  return window;
}

}  // namespace

// Every key goes through one session and only Commit writes the file, so the [Window] keys land
// together; Commit's status is what is returned.
profile::Status StoreWindowMemory(const WindowMemory& window, const std::filesystem::path& folder) {
  profile::ProfileSession file(SettingsFilePath(folder));
  // With no remembered geometry the X..Height keys are not written, so values already in the file
  // stay.
  if (window.normal) {
    file.WriteString(kWindowSection, kWindowXKey, std::to_string(window.normal->x));
    file.WriteString(kWindowSection, kWindowYKey, std::to_string(window.normal->y));
    file.WriteString(kWindowSection, kWindowWidthKey, std::to_string(window.normal->width));
    file.WriteString(kWindowSection, kWindowHeightKey, std::to_string(window.normal->height));
  }
  // Maximized is always written, as 1 or 0.
  file.WriteString(kWindowSection, kWindowMaximizedKey, window.maximized ? "1" : "0");
  if (window.pages) {
    std::string list;
    // Names failing IsPageName are left out, the same names the reader would refuse.
    for (const std::string& page : *window.pages)
      if (IsPageName(page)) list += (list.empty() ? "" : ",") + page;
    file.WriteString(kWindowSection, kWindowPagesKey, list);
  }
  return file.Commit();
}

std::optional<std::string> LastFolder(std::string_view key, const std::filesystem::path& folder) {
  std::string text;
  bool existed = false;
  // A read failure and a missing file both mean no remembered folder.
  if (!profile::ReadTextFile(SettingsFilePath(folder), text, existed).ok || !existed) return std::nullopt;
  // Read from the file's whole text parsed in memory, not through the buffered profile reader.
  auto value = profile::ProfileDocument::Parse(text).Get(kFoldersSection, key);
  // An empty value, or one of kFolderBuffer bytes or more, counts as none kept.
  if (!value || value->empty() || value->size() >= kFolderBuffer) return std::nullopt;
  return value;
}

profile::Status RememberFolder(std::string_view key, const std::string& chosen_folder,
                               const std::filesystem::path& folder) {
  // A CR or LF would split the value across lines of the file. Such a folder, or one of
  // kFolderBuffer bytes or more, gets a failing status and nothing is written.
  if (chosen_folder.find_first_of("\r\n") != std::string::npos || chosen_folder.size() >= kFolderBuffer)
    return profile::Status::Fail("a folder whose name cannot be kept on one line: " + chosen_folder);
  // In quotes, so that blanks at either end of the name survive the trimming of values.
  return profile::WritePrivateProfileString(kFoldersSection, key, "\"" + chosen_folder + "\"",
                                            SettingsFilePath(folder));
}

BandTable<std::int32_t> ProgramSettings::DefaultResetFrequencies() {
  BandTable<std::int32_t> table{};
  // Every channel of both sides starts with the same default band frequencies.
  for (auto& side : table) side.fill(kDefaultEqFrequencies);
  return table;
}

std::array<std::int32_t, kBands> ParseFrequencyList(std::string_view text) {
  // Starts from the defaults, so a missing or bad piece leaves its band as it was.
  std::array<std::int32_t, kBands> frequencies = kDefaultEqFrequencies;
  std::size_t band = 0;
  // Each turn reads the text before the next comma and then drops it with the comma, so a final
  // piece without a comma is never read. The loop also stops after kBands pieces. Example:
  // "100,200,300" sets bands 0 and 1 to 100 and 200; band 2 keeps its default.
  for (std::size_t comma = text.find(','); comma != std::string_view::npos && band < kBands;
       comma = text.find(','), ++band) {
    const auto value = ParseSigned32(text.substr(0, comma));
    // A value outside kFrequencyMin..kFrequencyMax, or no number, keeps the default and raises no
    // warning.
    if (value && *value >= kFrequencyMin && *value <= kFrequencyMax) frequencies[band] = *value;
    text.remove_prefix(comma + 1);
  }
  return frequencies;
}

profile::Status SetVerifyAfterWrite(ProgramSettings& settings, bool on, const std::filesystem::path& folder) {
  // Set before the write, so the choice holds for this run whatever the write returns.
  settings.verify_after_write = on;
  return profile::WritePrivateProfileString(kSettingsSection, kVerifyAfterWriteKey, on ? "1" : "0",
                                            SettingsFilePath(folder));
}

// Two digits per byte, high nibble first: byte 0x3A gives "3A". The loader keeps only keys of
// exactly 16 such digits.
std::string ChipIdKey(const ChipId& chip_id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string key;
  for (const std::uint8_t byte : chip_id) {
    key += kHex[byte >> 4];
    key += kHex[byte & 0x0F];
  }
  return key;
}

// A linear search with exact comparison, so only ChipIdKey's upper-case form matches.
bool NeedsDesignTiming(const ProgramSettings& settings, const ChipId& chip_id) {
  const std::string key = ChipIdKey(chip_id);
  return std::find(settings.design_timing_devices.begin(), settings.design_timing_devices.end(), key) !=
         settings.design_timing_devices.end();
}

profile::Status RememberDesignTiming(ProgramSettings& settings, const ChipId& chip_id,
                                     const std::optional<std::filesystem::path>& folder) {
  // The id is added at most once, so this path never duplicates an entry.
  if (!NeedsDesignTiming(settings, chip_id)) settings.design_timing_devices.push_back(ChipIdKey(chip_id));
  // Without a folder only the in-memory list changes, and a default-constructed status is
  // returned.
  if (!folder) return {};
  std::string list;
  // The whole list is rewritten each time, comma-separated in the order devices were remembered.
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

  // Channels are numbered from 0: config_reset_frequency_input_0 and upward, then the output
  // family likewise.
  const char* const families[kSides] = {"config_reset_frequency_input_%d",
                                        "config_reset_frequency_output_%d"};
  for (std::size_t side = 0; side < kSides; ++side) {
    for (std::size_t c = 0; c < kChannels; ++c) {
      char control[48];
      std::snprintf(control, sizeof control, families[side], static_cast<int>(c));
      // An absent control keeps that channel's defaults; a present one is parsed band by band with
      // no warnings.
      if (const auto text = config.Attribute(control, "frequency"))
        s.config_reset_frequency[side][c] = ParseFrequencyList(*text);
    }
  }

  reader.Read("config_effects", "max", Base::kSignedDecimal, s.config_effects);
  reader.Read("config_pink_noise_address", "value", Base::kHexadecimal,
              s.config_pink_noise_address);
  reader.Read("config_pink_noise_size", "value", Base::kHexadecimal, s.config_pink_noise_size);
  reader.Read("config_pink_noise_volume", "value", Base::kDecimal, s.config_pink_noise_volume);
  // The fix-up runs only when the control exists. A zero, whether read or left after a failed
  // parse, becomes 1; an absent control leaves the member 0.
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
  // Only a code page IsKnownCodePage accepts replaces the current value; any other text is warned
  // about and the previous value stays.
  if (const auto code_page = config.Attribute("config_code_page", "value")) {
    if (IsKnownCodePage(*code_page))
      s.config_code_page = *code_page;
    else
      reader.Warn("config_code_page \"" + *code_page + "\" is no code page this system knows; " +
                  s.config_code_page + " stays");
  }

  // Setting.ini is read only after all config controls. A missing Language key reads as "0",
  // Chinese.
  const std::string language = profile::GetPrivateProfileString(
      kSettingsSection, kLanguageKey, "0", kLanguageBuffer, SettingsFilePath(folder));
  if (const auto value = ParseSigned32(language))
    s.language = *value;
  else
    reader.Warn("Setting.ini Language=\"" + language + "\" is not a number; Chinese stays");
  const std::string verify = profile::GetPrivateProfileString(
      kSettingsSection, kVerifyAfterWriteKey, "1", kLanguageBuffer, SettingsFilePath(folder));
  // A missing key or unparsable text counts as 1, and so does any number but 0. Verification is
  // therefore on unless the file says 0.
  s.verify_after_write = ParseSigned32(verify).value_or(1) != 0;
  const std::string fast = profile::GetPrivateProfileString(kSettingsSection, kFastModeKey, "1",
                                                           kLanguageBuffer, SettingsFilePath(folder));
  // Same rule as VerifyAfterWrite: on unless the stored number is 0.
  s.fast_mode = ParseSigned32(fast).value_or(1) != 0;
  const std::string slow = profile::GetPrivateProfileString(kSettingsSection, kDesignTimingKey, "",
                                                           kDesignTimingBuffer, SettingsFilePath(folder));
  // Keeps only pieces of exactly 16 upper-case hex characters, the ChipIdKey form; lower-case or
  // damaged ids are dropped without a warning. The test at < size means an empty value gives no
  // pieces.
  for (std::size_t at = 0; at < slow.size();) {
    const std::size_t comma = std::min(slow.find(',', at), slow.size());
    const std::string id = slow.substr(at, comma - at);
    if (id.size() == 16 && id.find_first_not_of("0123456789ABCDEF") == std::string::npos)
      s.design_timing_devices.push_back(id);
    at = comma + 1;
  }
  const std::string gap = profile::GetPrivateProfileString(kSettingsSection, kGapKey, "", kLanguageBuffer,
                                                          SettingsFilePath(folder));
  // An empty or missing GapMs leaves cycle_gap_ms at -1, the mode's own pause; only 0..kMaxGapMs
  // is taken.
  if (!gap.empty()) {
    const auto value = ParseSigned32(gap);
    if (value && *value >= 0 && *value <= ProgramSettings::kMaxGapMs)
      s.cycle_gap_ms = *value;
    else
      reader.Warn("Setting.ini GapMs=\"" + gap + "\" is not 0..1000 ms; the mode's own pause stays");
  }
  // [Window] is read last, through its own session; its warnings go to the same list.
  const profile::ProfileSession file(SettingsFilePath(folder));
  s.window = ReadWindowMemory(file, reader);
  return s;
}

profile::Status StoreFastMode(const ProgramSettings& settings, const std::filesystem::path& folder) {
  return profile::WritePrivateProfileString(kSettingsSection, kFastModeKey, settings.fast_mode ? "1" : "0",
                                            SettingsFilePath(folder));
}

profile::Status ToggleLanguage(ProgramSettings& settings, const std::filesystem::path& folder) {
  // 0 becomes English (1), and any other value, an unknown one included, becomes Chinese (0).
  // Memory changes before the write is tried.
  settings.language = settings.language == 0 ? kLanguageEnglish : kLanguageChinese;
  return profile::WritePrivateProfileString(
      kSettingsSection, kLanguageKey, std::to_string(settings.language), SettingsFilePath(folder));
}

}  // namespace velmora
