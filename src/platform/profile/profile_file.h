#pragma once
// Private-profile files on disk: the two functions the console's settings and
// parameter files use, with the semantics of their Windows namesakes, and a
// session that keeps one file in memory across many reads and writes.
//
// - A missing file, section or key reads as the default.
// - A write creates the file (and the section) when missing and keeps every
//   other line as it was; new files use CRLF line endings.
// - A file is written by WriteWholeFile (file_write.h): replaced atomically,
//   so that a crash never leaves half a file behind, and safely on a shared
//   machine.
// - Reads are bounded (kMaxProfileBytes): a settings or parameter file is a
//   few hundred kilobytes at most, and a special file must not be read for ever.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/profile/profile_document.h"
#include "platform/profile/status.h"

namespace velmora::profile {

// The largest profile file read: a parameter file of a full 8 x 8 device is
// about 90 KB; anything past this is not one of ours.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{1} << 20;

// The value of `key` in `section`, else `default_text` with its trailing blanks
// removed; in both cases cut to `buffer_size` - 1 characters, as a buffer of that
// many bytes with its terminating zero would hold.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_text, std::size_t buffer_size,
                                    const std::filesystem::path& path);

// Stores `value` under `key` in `section`, rewriting the whole file.
Status WritePrivateProfileString(std::string_view section, std::string_view key,
                                 std::string_view value, const std::filesystem::path& path);

// One file held in memory: reads and writes behave exactly like the two
// functions above, but the file is read once when the session opens and
// written once, by Commit(), if anything changed.
class ProfileSession {
 public:
  // A missing file opens as an empty document; one that cannot be read (or
  // is no regular file: a session merges into what it read, and a pipe or a
  // device holds nothing to merge) does too, with the reason kept in
  // open_status().
  explicit ProfileSession(std::filesystem::path path);

  const Status& open_status() const { return open_status_; }
  bool file_existed() const { return file_existed_; }
  const ProfileDocument& document() const { return document_; }

  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view default_text, std::size_t buffer_size) const;
  // Fails only for names or values that cannot be stored on one line.
  Status WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Writes the file if a write changed the document; otherwise does nothing.
  Status Commit();

 private:
  std::filesystem::path path_;
  ProfileDocument document_;
  Status open_status_;
  bool file_existed_ = false;
  bool dirty_ = false;
};

// Reads a whole file of at most `max_bytes` (a regular file is measured
// before anything is allocated; a pipe or a device is read no further than
// one byte past the bound). A missing file is no failure: `existed` says so.
Status ReadTextFile(const std::filesystem::path& path, std::string& text, bool& existed,
                    std::size_t max_bytes = kMaxProfileBytes);

// The whole file at `path` replaced by `contents`: WriteWholeFile
// (file_write.h), under the name the dump writers use.
Status ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Whether a session could write `path` now: an existing file must be readable
// (it is merged, never lost) and ProbeWritableFile must pass, so that a long
// operation can fail before it starts rather than at its end.
Status ProbeWritable(const std::filesystem::path& path);

}  // namespace velmora::profile
