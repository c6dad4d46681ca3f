#include "settings/settings_folder.h"

#include <cstdlib>
#include <system_error>

#include "model/program_settings.h"
#include "platform/profile/writable_probe.h"

namespace velmora {

namespace fs = std::filesystem;

fs::path UserConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "velmora";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config" / "velmora";
  return fs::temp_directory_path() / "velmora";
}

fs::path ChooseSettingsFolder(const fs::path& program_folder, const fs::path& user_folder) {
  if (profile::ProbeWritableFolder(program_folder).ok) return program_folder;
  // Setting.ini is replaced, not written in place: one that links into a folder
  // that takes files still keeps the settings.
  if (profile::ProbeWritableFile(SettingsFilePath(program_folder)).ok) return program_folder;
  std::error_code ec;
  fs::create_directories(user_folder, ec);
  if (!ec && profile::ProbeWritableFolder(user_folder).ok) return user_folder;
  return program_folder;
}

}  // namespace velmora
