/*
 * Settings come from the skin's layout when the skin archive exists among the program files found
 * from the executable's folder, and otherwise from the built-in values. A skin that exists but
 * cannot be opened or read is reported on stderr, and the built-in values are used.
 */
#include "cli/cli_settings.h"

#include <cstdio>
#include <system_error>

#include "cli/cli_environment.h"
#include "cli/terminal_text.h"
#include "settings/layout_config_source.h"
#include "settings/program_files.h"
#include "settings/skin_password.h"

namespace velmora::cli {

namespace fs = std::filesystem;

ProgramSettings BuiltInProgramSettings() {
  ProgramSettings s;
  s.language = kLanguageEnglish;
  s.config_baud = 115200;
  s.config_scan_time = 5000;
  s.config_effects = 64;
  s.config_pink_noise_volume = 128;
  s.config_pink_noise_address = 0x00010000;
  s.config_pink_noise_size = 0x00020000;
  s.config_energy_full = 0x40000000;  // the devices' full-scale reading
  s.config_energy_min = -96;
  s.config_drc_offset = 0;
  s.config_limit_offset = 0;
  s.config_noisegate_offset = 0;
  return s;
}

fs::path ProgramFolder() {
  std::error_code ec;
  // When /proc/self/exe cannot be read, the current directory stands in for the executable's
  // folder.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

SkinResult<std::unique_ptr<SkinSource>> OpenCliSkin(const std::optional<std::string>& given) {
  if (!given) return OpenSkinArchive(LocateProgramFiles(ProgramFolder()).skin_archive.string(), kSkinPassword);
  std::error_code ec;
  // A path that is not a directory, including one that does not exist, is opened as an archive, so
  // its error comes from the archive opener.
  if (fs::is_directory(*given, ec)) return OpenSkinFolder(*given);
  return OpenSkinArchive(*given, kSkinPassword);
}

ProgramSettings CliProgramSettings() {
  const ProgramFiles files = LocateProgramFiles(ProgramFolder());
  std::error_code ec;
  if (!fs::exists(files.skin_archive, ec)) return BuiltInProgramSettings();
  auto skin = OpenCliSkin(std::nullopt);
  if (skin) {
    SkinSettings read = LoadSkinSettings(*skin.value, files.SettingsFolder());
    if (read) {
      read.settings.language = kLanguageEnglish;  // the CLI speaks English whatever the console does
      return read.settings;
    }
    // The read's failure is put into skin.error so that both kinds of failure reach the one
    // message below.
    skin.error = read.error;
  }
  std::fprintf(Err(), "velmora-cli: %s; using the built-in settings\n", EscapeControls(skin.error).c_str());
  return BuiltInProgramSettings();
}

}  // namespace velmora::cli
