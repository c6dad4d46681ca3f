#pragma once
// The console's settings: the interface language, remembered in Setting.ini,
// and the fixed configuration carried by the hidden config_* controls of the
// main window's layout.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/device_record.h"
#include "platform/profile/profile_file.h"

namespace velmora {

inline constexpr std::string_view kSettingsFileName = "Setting.ini";
inline constexpr std::string_view kSettingsSection = "Option";
inline constexpr std::string_view kLanguageKey = "Language";
inline constexpr std::string_view kVerifyAfterWriteKey = "VerifyAfterWrite";
inline constexpr std::string_view kFastModeKey = "FastMode";  // 1: fast synchronisation
inline constexpr std::string_view kGapKey = "GapMs";          // the pause between transactions
// Chip ids of devices that missed replies in fast mode, "0123456789ABCDEF" each, comma-separated.
inline constexpr std::string_view kDesignTimingKey = "DesignTimingDevices";
// The main window as it was left, and the last folder of each file dialog.
inline constexpr std::string_view kWindowSection = "Window";
inline constexpr std::string_view kWindowXKey = "X";
inline constexpr std::string_view kWindowYKey = "Y";
inline constexpr std::string_view kWindowWidthKey = "Width";
inline constexpr std::string_view kWindowHeightKey = "Height";
inline constexpr std::string_view kWindowMaximizedKey = "Maximized";
inline constexpr std::string_view kWindowPagesKey = "Pages";  // page names, comma-separated; empty: home
inline constexpr std::string_view kFoldersSection = "Folders";
inline constexpr std::int32_t kLanguageChinese = 0;
inline constexpr std::int32_t kLanguageEnglish = 1;

// The main window as it was left (Setting.ini [Window]).
struct WindowMemory {
  struct Rect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };
  // Coordinates and sizes past this are no screen's: a hand-edited or damaged value.
  static constexpr std::int32_t kMaxCoordinate = 100000;
  std::optional<Rect> normal;  // the geometry when not maximised; none: the layout's size, centred
  bool maximized = false;
  // The pages open (page control names; empty: the home view); none: never stored.
  std::optional<std::vector<std::string>> pages;
  bool operator==(const WindowMemory&) const = default;
};

struct ProgramSettings {
  std::int32_t language = kLanguageChinese;
  // Read a device back after every write-all, rewrite what differs once and
  // fail naming what still differs (Setting.ini). The window and the CLI turn
  // it on unless told otherwise (LoadProgramSettings without the key, no
  // --no-verify): a write is never answered, and only the read-back proves it.
  bool verify_after_write = false;
  std::uint32_t config_baud = 115200;
  std::uint32_t config_scan_time = 5000;  // ms
  std::int32_t config_effects = 0;        // blocks in the effects image
  std::uint32_t config_pink_noise_address = 0;
  std::uint32_t config_pink_noise_size = 0;
  std::uint32_t config_pink_noise_volume = 0;
  std::uint32_t config_energy_full = 0;
  std::int32_t config_energy_min = -96;  // dB
  std::uint32_t config_drc_offset = 0;
  std::uint32_t config_limit_offset = 0;
  std::uint32_t config_noisegate_offset = 0;
  BandTable<std::int32_t> config_reset_frequency = DefaultResetFrequencies();
  // The code page of device and preset names on the line (an iconv name).
  std::string config_code_page = "GBK";
  // Fast synchronisation (Setting.ini, FastMode): the same frames, but each
  // step follows its reply instead of the next timer tick. The window and the
  // CLI turn it on unless told otherwise (as verify_after_write); a device
  // that misses replies falls back to design timing in the sequence and is
  // remembered by chip id (design_timing_devices).
  bool fast_mode = false;
  // Devices that start at design timing: their chip ids as "%02X" x 8.
  std::vector<std::string> design_timing_devices;
  // The pause between transactions in ms (Setting.ini GapMs, --gap-ms), up to
  // kMaxGapMs; negative: the mode's own (a few ms fast, 50 ms otherwise).
  static constexpr std::int32_t kMaxGapMs = 1000;
  std::int32_t cycle_gap_ms = -1;
  // Setting.ini [Window]: how the window was left; the window restores it,
  // kept within the screen it lands on.
  WindowMemory window;

  static BandTable<std::int32_t> DefaultResetFrequencies();
};

// Where the configuration comes from: the main window answers over its layout.
class ConfigSource {
 public:
  virtual ~ConfigSource() = default;
  // The text of a control's attribute; nothing when the control or the
  // attribute is absent.
  virtual std::optional<std::string> Attribute(std::string_view control,
                                               std::string_view attribute) const = 0;
};

// Reads the configuration controls, then the language from `folder`/Setting.ini.
// Nothing here stops the program: an absent control keeps the default silently;
// a value holding no number, or one that does not fit its member, keeps the
// default and adds a line to `warnings` (when given).
ProgramSettings LoadProgramSettings(const ConfigSource& config, const std::filesystem::path& folder,
                                    std::vector<std::string>* warnings = nullptr);

// The 31 reset frequencies of one channel from a "frequency" attribute: only the
// pieces followed by a ',' count, and a piece outside 20..20000 (or holding no
// number) keeps that band's default.
std::array<std::int32_t, kBands> ParseFrequencyList(std::string_view text);

// Switches between English and Chinese (any value but 0 becomes 0) and stores
// the new value in `folder`/Setting.ini. The language changes even when the
// file cannot be written; the status says why it was not remembered.
profile::Status ToggleLanguage(ProgramSettings& settings, const std::filesystem::path& folder);

// Sets the verify-after-write choice and stores it in `folder`/Setting.ini; the
// choice holds for this run even when the file cannot be written.
profile::Status SetVerifyAfterWrite(ProgramSettings& settings, bool on, const std::filesystem::path& folder);
// Remembers the fast-mode choice in `folder`/Setting.ini.
profile::Status StoreFastMode(const ProgramSettings& settings, const std::filesystem::path& folder);

// Stores the window's geometry, maximised state and pages in `folder`/Setting.ini
// ([Window], every other line kept), in one write.
profile::Status StoreWindowMemory(const WindowMemory& window, const std::filesystem::path& folder);

// The folder the file dialog `key` (a name of one word, e.g. "FirmwareOpen")
// chose last, from `folder`/Setting.ini [Folders]; nothing when none is kept.
// Whether it still exists is the caller's to check.
std::optional<std::string> LastFolder(std::string_view key, const std::filesystem::path& folder);
// Keeps `chosen_folder` as the last folder of the file dialog `key`. A folder
// that cannot be kept on one line (a line break in its name) is not kept.
profile::Status RememberFolder(std::string_view key, const std::string& chosen_folder,
                               const std::filesystem::path& folder);

// The chip id as the settings keep it: sixteen upper-case hex digits.
std::string ChipIdKey(const ChipId& chip_id);
// Whether the device with this chip id starts its sequences at design timing.
bool NeedsDesignTiming(const ProgramSettings& settings, const ChipId& chip_id);
// Remembers that the device needs design timing, in the settings and in
// `folder`/Setting.ini (when a folder is given).
profile::Status RememberDesignTiming(ProgramSettings& settings, const ChipId& chip_id,
                                     const std::optional<std::filesystem::path>& folder);

std::filesystem::path SettingsFilePath(const std::filesystem::path& folder);

}  // namespace velmora
