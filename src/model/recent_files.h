#pragma once
// The parameter files opened or saved lately (File, Recent), newest first, at
// most kRecentFilesMax, kept in Setting.ini in a section of their own
// ([RecentFiles] File0..File9) so that they survive the console.
//
// Setting.ini is a file people edit by hand: an entry that is empty, not a
// path of ours (a control character, a relative path) or named twice is left
// out when the list is read, and never stops the start.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile/status.h"

namespace velmora {

inline constexpr std::size_t kRecentFilesMax = 10;
inline constexpr char kRecentFilesSection[] = "RecentFiles";

// `path` (made absolute) goes first; an older entry of the same file goes,
// and the list keeps its first kRecentFilesMax entries.
void NoteRecentFile(std::vector<std::string>& recent, const std::filesystem::path& path);
// Entries whose file no longer exists go; returns how many went.
std::size_t DropMissingRecentFiles(std::vector<std::string>& recent);

// The list as Setting.ini in `folder` holds it (empty when there is none or it
// cannot be read), damaged entries left out.
std::vector<std::string> LoadRecentFiles(const std::filesystem::path& folder);
// Writes File0..File9 (the unused ones empty) in one rewrite of the file.
profile::Status StoreRecentFiles(const std::vector<std::string>& recent, const std::filesystem::path& folder);

}  // namespace velmora
