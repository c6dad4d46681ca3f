#include "platform/profile/file_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/profile/writable_probe.h"

namespace velmora::profile {

namespace {

// Our temporary files: ".NAME.velmora-XXXXXX". The marker tells them from
// other programs' hidden files when a later write cleans up after a dead one.
constexpr std::string_view kTempMarker = ".velmora-";
constexpr std::size_t kTempRandom = 6;
// Older builds named them ".NAME.XXXXXX"; those are cleaned for their own NAME.
constexpr std::size_t kMaxNameInTemp = 200;  // leaves room below NAME_MAX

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

std::string RandomPart() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::string text(kTempRandom, 'x');
  for (char& c : text) c = kAlphabet[device() % (sizeof kAlphabet - 1)];
  return text;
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
void RemoveLeftoverTemporaries(const std::filesystem::path& folder, const std::string& target_name) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!IsOurTemporary(name, target_name)) continue;
    struct stat seen {};
    if (::lstat(entry.path().c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid())
      continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_ino == seen.st_ino && opened.st_dev == seen.st_dev &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

// The rule the kernel applies to links when fs.protected_symlinks is on: in a
// sticky folder everyone may write to (/tmp), a link is followed only by its
// owner, or when it belongs to the folder's owner. Checked on the link itself,
// nothing resolved: a link there can only be swapped by its owner.
bool LinkMayBeFollowed(const std::filesystem::path& link, const struct stat& link_stat) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || link_stat.st_uid == ::geteuid() || link_stat.st_uid == folder.st_uid;
}

enum class Way { kReplace, kInPlace };

struct Target {
  Status status;
  Way way = Way::kReplace;
  int fd = -1;              // kInPlace: the file, open for writing
  bool truncate = false;    // kInPlace through a link to a regular file
  bool existed = false;     // kReplace: a regular file is there now
  mode_t mode = 0;          // its permissions
};

const char* KindName(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Opens a pipe, a terminal or the file behind a link as the kernel allows,
// never waiting for a reader and never making a file.
Target OpenInPlace(const std::filesystem::path& path) {
  Target target;
  target.way = Way::kInPlace;
  target.fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (target.fd < 0) {
    if (errno == ENXIO)
      target.status = Status::Fail(path.string() + " is a pipe that nobody reads");
    else
      target.status = ErrnoFailure("cannot write", path);
    return target;
  }
  struct stat st {};
  if (::fstat(target.fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    target.status = Status::Fail(path.string() + " leads to " + KindName(st.st_mode) +
                                 ", which is never written over");
    ::close(target.fd);
    target.fd = -1;
    return target;
  }
  target.truncate = S_ISREG(st.st_mode);
  // From here on writes wait as they would on any file.
  const int flags = ::fcntl(target.fd, F_GETFL);
  if (flags >= 0) ::fcntl(target.fd, F_SETFL, flags & ~O_NONBLOCK);
  return target;
}

Target Classify(const std::filesystem::path& path) {
  Target target;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) target.status = ErrnoFailure("cannot write", path);
    return target;  // a new file
  }
  if (S_ISREG(st.st_mode)) {
    target.existed = true;
    target.mode = st.st_mode & 07777;
    return target;
  }
  if (S_ISLNK(st.st_mode)) {
    if (!LinkMayBeFollowed(path, st)) {
      target.status = Status::Fail(path.string() +
                                   " is a link another user made in a shared folder; it is not followed");
      return target;
    }
    return OpenInPlace(path);
  }
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return OpenInPlace(path);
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
  const std::filesystem::path folder = FolderOf(path);
  const std::string name = path.filename().string();
  RemoveLeftoverTemporaries(folder, name);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
    temp = (folder / ("." + name.substr(0, kMaxNameInTemp) + std::string(kTempMarker) + RandomPart())).string();
    // 0666: the kernel takes the umask off, as for any new file.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return ErrnoFailure("cannot create a file in", folder);
  ::flock(fd, LOCK_EX);  // in use until renamed: no other writer's clean-up takes it
  if (target.existed) ::fchmod(fd, target.mode);

  bool ok = WriteAll(fd, contents);
  if (ok && ::fsync(fd) != 0) ok = false;
  if (!ok) {
    const int error = errno;
    ::unlink(temp.c_str());
    ::close(fd);
    errno = error;
    return ErrnoFailure("cannot write", path);
  }
  // The rename replaces the name itself: whatever is at `path` by now (even a
  // link planted since we looked) is replaced, never followed.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    Status failure = ErrnoFailure("cannot replace", path);
    ::unlink(temp.c_str());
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return ErrnoFailure("cannot write", path);
    ::close(fd);
  }
  return ProbeWritableFolder(FolderOf(path));
}

}  // namespace velmora::profile
