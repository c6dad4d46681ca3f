/*
 * Keeps the list of recently used files as absolute, lexically normalised paths, newest first and
 * capped at kRecentFilesMax. NoteRecentFile and DropMissingRecentFiles edit the list in memory.
 * LoadRecentFiles and StoreRecentFiles move it to and from the File0.. keys of Setting.ini, each
 * through one ProfileSession.
 */
#include "model/recent_files.h"

#include <algorithm>
#include <system_error>

#include "model/program_settings.h"
#include "platform/profile/profile_file.h"

namespace velmora {

namespace {

// Key(0) is "File0"; keys run up to File(kRecentFilesMax - 1).
std::string Key(std::size_t n) { return "File" + std::to_string(n); }

// Longer than any path a file system here takes: a buffer of the profile
// reader, not a limit of ours.
constexpr std::size_t kPathBuffer = 4097;

bool UsableEntry(const std::string& text) {
  if (text.empty()) return false;
  // A control byte or DEL anywhere rejects the entry, as does a relative path.
  if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) return false;
  return std::filesystem::path(text).is_absolute();
}

std::string Absolute(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // When absolute() fails, the path is kept as given, still normalised.
  return (error ? path : absolute).lexically_normal().string();
}

}  // namespace

void NoteRecentFile(std::vector<std::string>& recent, const std::filesystem::path& path) {
  const std::string entry = Absolute(path);
  // Removing an equal entry first keeps each file once; the oldest entries past kRecentFilesMax
  // then fall off. Example: ten entries plus a new file make eleven, and the last goes.
  std::erase(recent, entry);
  recent.insert(recent.begin(), entry);
  if (recent.size() > kRecentFilesMax) recent.resize(kRecentFilesMax);
}

std::size_t DropMissingRecentFiles(std::vector<std::string>& recent) {
  return std::erase_if(recent, [](const std::string& entry) {
    std::error_code error;
    // An error while checking counts as missing, and so does anything that is not a regular file.
    return !std::filesystem::is_regular_file(entry, error);
  });
}

std::vector<std::string> LoadRecentFiles(const std::filesystem::path& folder) {
  const profile::ProfileSession session(SettingsFilePath(folder));
  std::vector<std::string> recent;
  for (std::size_t n = 0; n < kRecentFilesMax; ++n) {
    const std::string entry = session.GetString(kRecentFilesSection, Key(n), "", kPathBuffer);
    if (!UsableEntry(entry)) continue;
    const std::string normal = std::filesystem::path(entry).lexically_normal().string();
    // Duplicates are judged after normalisation, so "a/b/../c" and "a/c" count once; the lower
    // key, the newer one, wins.
    if (std::find(recent.begin(), recent.end(), normal) == recent.end()) recent.push_back(normal);
  }
  return recent;
}

profile::Status StoreRecentFiles(const std::vector<std::string>& recent, const std::filesystem::path& folder) {
  profile::ProfileSession session(SettingsFilePath(folder));
  for (std::size_t n = 0; n < kRecentFilesMax; ++n) {
    // Keys past the list's size are written empty, so older entries cannot come back. The first
    // failing write returns before Commit.
    const profile::Status written =
        session.WriteString(kRecentFilesSection, Key(n), n < recent.size() ? recent[n] : std::string());
    if (!written.ok) return written;
  }
  return session.Commit();
}

}  // namespace velmora
