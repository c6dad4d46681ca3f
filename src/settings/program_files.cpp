/*
 * Finds the skin archive, first beside the program and then in ../share/velmora, and records which
 * place it came from. SettingsFolder uses that flag to decide where Setting.ini goes.
 */
#include "settings/program_files.h"

#include <system_error>

namespace velmora {

namespace fs = std::filesystem;

namespace {
constexpr const char* kSkinArchiveName = "skin.zip";
}

fs::path InstalledDataFolder(const fs::path& program_folder) {
  // "/usr/bin/" has an empty last component; drop it so that ".." leaves bin.
  const fs::path folder = program_folder.has_filename() ? program_folder : program_folder.parent_path();
  return folder.parent_path() / "share" / "velmora";
}

ProgramFiles LocateProgramFiles(const fs::path& program_folder) {
  ProgramFiles files;
  files.program_folder = program_folder;
  files.skin_archive = program_folder / kSkinArchiveName;
  std::error_code ec;
  // Errors from is_regular_file stay in ec and count as not found. When neither file exists,
  // skin_archive keeps the path beside the program and installed stays false.
  if (fs::is_regular_file(files.skin_archive, ec)) return files;
  const fs::path installed = InstalledDataFolder(program_folder) / kSkinArchiveName;
  if (fs::is_regular_file(installed, ec)) {
    files.skin_archive = installed;
    files.installed = true;
  }
  return files;
}

fs::path ProgramFiles::SettingsFolder(const fs::path& user_folder) const {
  if (!installed) return ChooseSettingsFolder(program_folder, user_folder);
  std::error_code ec;
  // For an installed program the user folder is returned even when creating it failed.
  fs::create_directories(user_folder, ec);  // on failure the language is just not remembered
  return user_folder;
}

}  // namespace velmora
