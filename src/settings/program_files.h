#pragma once
// Where the program's own files are. In a build tree or an unpacked copy, skin.zip
// sits beside the program, and Setting.ini goes there too when the folder is
// writable. An installed program (/usr/bin/velmora) finds skin.zip in its private
// data folder, ../share/velmora from its own folder, and never writes into that
// tree, even as root: Setting.ini goes to the user's configuration folder.
// The data folder is found from the program's folder rather than compiled in, so
// that a package unpacked into any root works as it does installed.

#include <filesystem>

#include "settings/settings_folder.h"

namespace velmora {

struct ProgramFiles {
  std::filesystem::path program_folder;
  // The skin archive found; when there is none, the one beside the program, so
  // that the error names the place a build puts it.
  std::filesystem::path skin_archive;
  bool installed = false;  // the skin came from the data folder

  // The folder Setting.ini belongs in: `user_folder` (created) for an installed
  // program, else ChooseSettingsFolder(program_folder, user_folder).
  std::filesystem::path SettingsFolder(const std::filesystem::path& user_folder = UserConfigFolder()) const;
};

// The installed data folder for a program in `program_folder`: ../share/velmora.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& program_folder);

// Looks beside the program first, then in the installed data folder.
ProgramFiles LocateProgramFiles(const std::filesystem::path& program_folder);

}  // namespace velmora
