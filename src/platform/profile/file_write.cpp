#include "platform/profile/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile/held_folder.h"
#include "platform/profile/temporary_name.h"

namespace velmora::profile {

namespace {

// Our temporary files (temporary_name.h). The marker tells them from other
// programs' hidden files when a later write cleans up after a dead one.
// Older builds named them ".NAME.XXXXXX"; those are cleaned for their own NAME.
constexpr std::string_view kTempMarker = kTemporaryMarker;
constexpr std::size_t kTempRandom = kTemporaryRandom;

Status ErrnoFailure(const std::string& what, const std::filesystem::path& path) {
  return Status::Fail(what + " " + path.string() + ": " + std::strerror(errno));
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

bool IsRandomPart(std::string_view text) {
  if (text.size() != kTempRandom) return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool IsOurTemporary(std::string_view name, std::string_view target_name) {
  if (name.size() < 2 || name.front() != '.') return false;
  const std::size_t marker = name.rfind(kTempMarker);
  if (marker != std::string_view::npos && marker > 0 &&
      IsRandomPart(name.substr(marker + kTempMarker.size())))
    return true;
  const std::string legacy = "." + std::string(target_name) + ".";
  return name.size() == legacy.size() + kTempRandom && name.starts_with(legacy) &&
         IsRandomPart(name.substr(legacy.size()));
}

// Temporaries of our earlier writes into `folder` that died before their
// rename. A writer holds a lock on its temporary until the rename, so one
// whose lock can be taken belongs to nobody; and only files of our own user
// are touched, never another user's in a shared folder.
void RemoveLeftoverTemporaries(const HeldFolder& folder, const std::string& target_name) {
  const int listing = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0) ::close(listing);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir))
    if (IsOurTemporary(entry->d_name, target_name)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    struct stat seen {};
    if (::fstatat(folder.fd(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        seen.st_uid != ::geteuid())
      continue;
    const int fd = ::openat(folder.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_ino == seen.st_ino && opened.st_dev == seen.st_dev &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(folder.fd(), name.c_str(), 0);
    ::close(fd);
  }
}

// The rule the kernel applies to links when fs.protected_symlinks is on: in a
// sticky folder everyone may write to (/tmp), a link is followed only by its
// owner, or when it belongs to the folder's owner. Checked on the link itself,
// nothing resolved: a link there can only be swapped by its owner.
bool LinkMayBeFollowed(const HeldFolder& held, const struct stat& link_stat) {
  struct stat folder {};
  if (::fstat(held.fd(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || link_stat.st_uid == ::geteuid() || link_stat.st_uid == folder.st_uid;
}

// The kernel's rule for files and pipes in shared sticky folders
// (fs.protected_regular, fs.protected_fifos): one that belongs to another
// user, not the folder's owner, is not opened by anyone else. A file there
// is someone's bait: replacing it would make it ours with whatever mode and
// links its owner prepared.
bool MayBeReplaced(const HeldFolder& held, const struct stat& file_stat) {
  struct stat folder {};
  if (::fstat(held.fd(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & (S_IWOTH | S_IWGRP));
  return !shared || file_stat.st_uid == ::geteuid() || file_stat.st_uid == folder.st_uid;
}

enum class Way { kReplace, kInPlace };

struct Target {
  // The folder the name is in, held from here to the rename: a folder on the
  // way swapped meanwhile changes nothing.
  std::optional<HeldFolder> folder;
  std::string name;
  Status status;
  Way way = Way::kReplace;
  int fd = -1;              // kInPlace: the file, open for writing
  bool truncate = false;    // kInPlace through a link to a regular file
  bool existed = false;     // kReplace: a regular file is there now
  mode_t mode = 0;          // its permission bits (no set-id or sticky bit)
};

const char* KindName(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Opens a pipe, a terminal or the file behind a link as the kernel allows,
// never waiting for a reader and never making a file.
void OpenInPlace(const std::filesystem::path& path, Target& target) {
  target.way = Way::kInPlace;
  target.fd = ::openat(target.folder->fd(), target.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (target.fd < 0) {
    if (errno == ENXIO)
      target.status = Status::Fail(path.string() + " is a pipe that nobody reads");
    else
      target.status = ErrnoFailure("cannot write", path);
    return;
  }
  struct stat st {};
  if (::fstat(target.fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    target.status = Status::Fail(path.string() + " leads to " + KindName(st.st_mode) +
                                 ", which is never written over");
    ::close(target.fd);
    target.fd = -1;
    return;
  }
  target.truncate = S_ISREG(st.st_mode);
  // From here on writes wait as they would on any file.
  const int flags = ::fcntl(target.fd, F_GETFL);
  if (flags >= 0) ::fcntl(target.fd, F_SETFL, flags & ~O_NONBLOCK);
}

Target Classify(const std::filesystem::path& path) {
  Target target;
  // The folder is opened from the top, never through a link another user
  // made, and refused when it belongs to another user (who could plant or
  // swap anything in it); the name is then looked up in it alone.
  target.name = path.filename().string();
  if (target.name.empty() || target.name == "." || target.name == "..") {
    target.status = Status::Fail(path.string() + " names a folder, not a file to write");
    return target;
  }
  target.folder = HeldFolder::Open(FolderOf(path), HeldFolder::Use::kWrite, false, target.status);
  if (!target.folder) {
    target.status.reason = "cannot write " + path.string() + ": " + target.status.reason;
    return target;
  }
  struct stat st {};
  if (::fstatat(target.folder->fd(), target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) target.status = ErrnoFailure("cannot write", path);
    return target;  // a new file
  }
  if ((S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) && !MayBeReplaced(*target.folder, st)) {
    target.status = Status::Fail(path.string() + " belongs to another user in a shared folder; it is not " +
                                 (S_ISREG(st.st_mode) ? "replaced" : "written"));
    return target;
  }
  if (S_ISREG(st.st_mode)) {
    target.existed = true;
    target.mode = st.st_mode & 0777;
    return target;
  }
  if (S_ISLNK(st.st_mode)) {
    if (!LinkMayBeFollowed(*target.folder, st)) {
      target.status = Status::Fail(path.string() +
                                   " is a link another user made in a shared folder; it is not followed");
      return target;
    }
    OpenInPlace(path, target);
    return target;
  }
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    OpenInPlace(path, target);
    return target;
  }
  target.status = Status::Fail(path.string() + " is " + KindName(st.st_mode) + ", not a file to write");
  return target;
}

Status WriteInPlace(const std::filesystem::path& path, Target& target, std::string_view contents) {
  bool ok = !target.truncate || ::ftruncate(target.fd, 0) == 0;
  ok = ok && WriteAll(target.fd, contents);
  // A pipe or a terminal cannot be synced; a file can and must be.
  if (ok && target.truncate && ::fsync(target.fd) != 0) ok = false;
  Status status = ok ? Status::Ok() : ErrnoFailure("cannot write", path);
  ::close(target.fd);
  target.fd = -1;
  return status;
}

Status Replace(const std::filesystem::path& path, const Target& target, std::string_view contents) {
  const HeldFolder& folder = *target.folder;
  const std::string& name = target.name;
  RemoveLeftoverTemporaries(folder, name);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
    temp = TemporaryName(name);
    // 0666: the kernel takes the umask off, as for any new file.
    fd = ::openat(folder.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return ErrnoFailure("cannot create a file in", FolderOf(path));
  ::flock(fd, LOCK_EX);  // in use until renamed: no other writer's clean-up takes it
  // A replaced file keeps its permissions, but never more than a new file
  // gets (0666 less the umask, as the temporary was just made) and never a
  // set-id or sticky bit: a mode planted by someone else stays theirs.
  if (target.existed) {
    struct stat made {};
    if (::fstat(fd, &made) == 0) ::fchmod(fd, target.mode & made.st_mode & 0777);
  }

  bool ok = WriteAll(fd, contents);
  if (ok && ::fsync(fd) != 0) ok = false;
  if (!ok) {
    const int error = errno;
    ::unlinkat(folder.fd(), temp.c_str(), 0);
    ::close(fd);
    errno = error;
    return ErrnoFailure("cannot write", path);
  }
  // The rename replaces the name itself: whatever is at `path` by now (even a
  // link planted since we looked) is replaced, never followed.
  if (::renameat(folder.fd(), temp.c_str(), folder.fd(), name.c_str()) != 0) {
    Status failure = ErrnoFailure("cannot replace", path);
    ::unlinkat(folder.fd(), temp.c_str(), 0);
    ::close(fd);
    return failure;
  }
  ::close(fd);
  return Status::Ok();
}

}  // namespace

Status WriteWholeFile(const std::filesystem::path& path, std::string_view contents) {
  Target target = Classify(path);
  if (!target.status.ok) return target.status;
  if (target.way == Way::kInPlace) return WriteInPlace(path, target, contents);
  return Replace(path, target, contents);
}

Status CheckWholeFileTarget(const std::filesystem::path& path) {
  Target target = Classify(path);
  if (target.fd >= 0) ::close(target.fd);
  if (!target.status.ok || target.way == Way::kInPlace) return target.status;
  if (target.existed) {
    // Replaced, not written, but a file the user may not write is not replaced either.
    const int fd = ::openat(target.folder->fd(), target.name.c_str(),
                            O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return ErrnoFailure("cannot write", path);
    ::close(fd);
  }
  return target.folder->ProbeWritable();
}

}  // namespace velmora::profile
