#pragma once
// A folder held open by its descriptor, so that the names a program writes or
// reads in it are resolved in that folder and nowhere else, whatever is
// renamed or planted around it meanwhile. For folders of many files written
// as one piece (a backup), where root may be the writer and another user may
// own a folder on the way.
//
// - The path is opened one component at a time from the top. A symbolic link
//   on the way is followed only when it belongs to us or to root: a link
//   another user made could lead anywhere and be swapped at any moment.
// - A folder to be written that belongs to another user (not us, not root)
//   is refused: its owner could plant or swap anything in it.
// - Files inside are single names. They are never followed when they are
//   links: a read refuses a link, a write replaces whatever is at the name
//   (a link included) by renaming a new file over it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile/status.h"

namespace velmora::profile {

class HeldFolder {
 public:
  enum class Use { kRead, kWrite };

  HeldFolder() = default;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  ~HeldFolder();

  // Opens `path` (made first, with every folder missing on the way, when
  // `create`). Nothing, with `status` set, when it cannot be held.
  static std::optional<HeldFolder> Open(const std::filesystem::path& path, Use use, bool create, Status& status);

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_; }

  // Makes a new folder named `name` inside, never one that is there already:
  // when `name` exists, "name-2", "name-3"... Held for writing.
  std::optional<HeldFolder> MakeSubfolder(const std::string& name, Status& status) const;

  // Whether a regular file or anything else is at `name` (links not followed).
  bool Holds(const std::string& name) const;

  // Takes the folder for this process alone while it is held (an advisory
  // lock other writers of ours ask for too); false when another has it.
  bool TryTakeAlone();

  // Whether a new file can be made here (one is made and removed again).
  Status ProbeWritable() const;

  // The whole file `name` of at most `max_bytes`; a link, a folder or any
  // other non-regular file is refused. `existed` false when there is none.
  Status ReadFile(const std::string& name, std::string& text, bool& existed, std::size_t max_bytes) const;

  // `name` replaced by a new file holding `contents` (written, synced, then
  // renamed over the name), with the umask's permissions.
  Status WriteFile(const std::string& name, std::string_view contents) const;

  // "DIR/name" for messages.
  std::string Shown(const std::string& name) const { return (path_ / name).string(); }

 private:
  HeldFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace velmora::profile
