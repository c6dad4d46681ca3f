/*
 * Opens a folder one path component at a time and keeps a descriptor to it, so that every later
 * lookup, read, write and rename goes through that descriptor and a folder swapped higher up the
 * path changes nothing. Links met on the way are resolved here rather than by the kernel, and only
 * when their owner is this user or root. HeldFolder owns the descriptor alone: moves hand it over
 * and the destructor closes it. Writes go to a temporary made with O_EXCL beside the name and are
 * then renamed over it.
 */
#include "platform/profile/held_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>

#include "platform/profile/temporary_name.h"

namespace velmora::profile {

namespace fs = std::filesystem;

namespace {

// Counts every link met during one walk, not per component; the 41st link ends the walk with the
// ELOOP message.
constexpr int kMaxLinksFollowed = 40;  // the kernel's own bound (ELOOP)
// Tries the name, then name-2 up to name-1000, before giving up.
constexpr int kMaxSubfolderTries = 1000;

// Root can swap anything anyway; any other user is one we do not trust.
bool TrustedOwner(uid_t uid) { return uid == ::geteuid() || uid == 0; }

// Reads errno when called, so callers take the text before a Close that could change errno.
std::string ErrnoText() { return std::strerror(errno); }

// Resetting to -1 makes a second Close, or the destructor after a move, do nothing.
void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Puts the components in front of those still to walk, keeping their order, so a link's target is
// walked before whatever followed the link: with [c] left and a link to "x/y", the queue becomes
// [x, y, c]. The root and "." parts are dropped; ".." is kept and looked up from the current
// folder.
void PushParts(std::deque<std::string>& parts, const fs::path& path) {
  std::deque<std::string> front;
  for (const fs::path& part : path.relative_path()) {
    const std::string text = part.string();
    if (!text.empty() && text != ".") front.push_back(text);
  }
  parts.insert(parts.begin(), front.begin(), front.end());
}

// kRead accepts a folder of any owner; kWrite only one of this user or root.
Status CheckOwner(int fd, const fs::path& path, HeldFolder::Use use) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Status::Fail("cannot open " + path.string() + ": " + ErrnoText());
  if (!S_ISDIR(st.st_mode)) return Status::Fail(path.string() + " is not a folder");
  if (use == HeldFolder::Use::kWrite && !TrustedOwner(st.st_uid))
    return Status::Fail(path.string() + " belongs to another user, who could swap the files in it; "
                        "give a folder of your own");
  return Status::Ok();
}

// The folder at `path`, opened one component at a time (see the header).
int OpenWalking(const fs::path& path, bool create, Status& status) {
  const auto fail = [&](const std::string& why) {
    status = Status::Fail(why);
    return -1;
  };
  if (path.empty()) return fail("no folder was named");
  // O_PATH is enough to look names up and fstat them, without needing read permission on each
  // folder.
  int dir = ::open(path.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail("cannot open " + path.string() + ": " + ErrnoText());
  std::deque<std::string> parts;
  PushParts(parts, path);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = parts.front();
    parts.pop_front();
    // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so its owner can be checked
    // before it is followed.
    int next = ::openat(dir, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create) {
      // EEXIST is accepted because another process may make the same folder in between; the reopen
      // below then finds it.
      if (::mkdirat(dir, part.c_str(), 0777) != 0 && errno != EEXIST) {
        const std::string why = ErrnoText();
        Close(dir);
        return fail("cannot make the folder " + path.string() + ": " + why);
      }
      next = ::openat(dir, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
      const std::string why = ErrnoText();
      Close(dir);
      return fail("cannot open " + path.string() + ": " + why);
    }
    struct stat st {};
    if (::fstat(next, &st) != 0) {
      const std::string why = ErrnoText();
      Close(next);
      Close(dir);
      return fail("cannot open " + path.string() + ": " + why);
    }
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      // An empty name with an O_PATH descriptor of the link reads that link itself; the text is
      // read only when its owner is trusted.
      const ssize_t n = TrustedOwner(st.st_uid) ? ::readlinkat(next, "", target, sizeof target - 1) : -1;
      Close(next);
      if (!TrustedOwner(st.st_uid)) {
        Close(dir);
        return fail(path.string() + ": \"" + part + "\" is a link another user made; it is not followed");
      }
      if (n < 0 || ++links > kMaxLinksFollowed) {
        Close(dir);
        return fail("cannot open " + path.string() + ": " + (n < 0 ? ErrnoText() : std::strerror(ELOOP)));
      }
      // A relative target goes on from the folder that holds the link; an absolute one starts
      // again at the root.
      const fs::path to(std::string(target, static_cast<std::size_t>(n)));
      if (to.is_absolute()) {
        Close(dir);
        dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return fail("cannot open /: " + ErrnoText());
      }
      PushParts(parts, to);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      Close(next);
      Close(dir);
      return fail(path.string() + ": \"" + part + "\" is not a folder");
    }
    Close(dir);
    dir = next;
  }
  // The O_PATH descriptor is reopened through "." as a readable one, which flock and directory
  // listing need; errno is taken before Close.
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const std::string why = ErrnoText();
  Close(dir);
  if (fd < 0) return fail("cannot open " + path.string() + ": " + why);
  return fd;
}

}  // namespace

// The moved-from object keeps -1, so exactly one object closes the descriptor.
HeldFolder::HeldFolder(HeldFolder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    Close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

HeldFolder::~HeldFolder() { Close(fd_); }

// Only the last folder's owner is checked; along the way only the owners of links are.
std::optional<HeldFolder> HeldFolder::Open(const fs::path& path, Use use, bool create, Status& status) {
  int fd = OpenWalking(path, create, status);
  if (fd < 0) return std::nullopt;
  status = CheckOwner(fd, path, use);
  if (!status.ok) {
    Close(fd);
    return std::nullopt;
  }
  return HeldFolder(fd, path);
}

std::optional<HeldFolder> HeldFolder::MakeSubfolder(const std::string& name, Status& status) const {
  for (int i = 1; i <= kMaxSubfolderTries; ++i) {
    const std::string candidate = i == 1 ? name : name + "-" + std::to_string(i);
    // mkdirat failing with EEXIST is what finds a free name, so an existing folder is never taken
    // over.
    if (::mkdirat(fd_, candidate.c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      status = Status::Fail("cannot make the folder " + Shown(candidate) + ": " + ErrnoText());
      return std::nullopt;
    }
    int fd = ::openat(fd_, candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      status = Status::Fail("cannot open " + Shown(candidate) + ": " + ErrnoText());
      return std::nullopt;
    }
    // Made by us a moment ago; whoever swapped it since made it theirs.
    status = CheckOwner(fd, path_ / candidate, Use::kWrite);
    if (!status.ok) {
      Close(fd);
      return std::nullopt;
    }
    return HeldFolder(fd, path_ / candidate);
  }
  status = Status::Fail("cannot make a new folder " + Shown(name) + ": too many of that name");
  return std::nullopt;
}

// True for an entry of any kind, a link included, without following it; false on any lookup error
// as well.
bool HeldFolder::Holds(const std::string& name) const {
  struct stat st {};
  return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A non-blocking exclusive lock on the folder, kept while this descriptor stays open; false when
// another descriptor holds it.
bool HeldFolder::TryTakeAlone() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

// Checks that a file can be created here by making and removing an empty 0600 file under a fresh
// name.
Status HeldFolder::ProbeWritable() const {
  const std::string probe = TemporaryName("probe");
  const int fd = ::openat(fd_, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Status::Fail("cannot create a file in " + path_.string() + ": " + ErrnoText());
  ::close(fd);
  ::unlinkat(fd_, probe.c_str(), 0);
  return Status::Ok();
}

// O_NONBLOCK keeps a pipe from blocking the open; any non-regular file is then refused. The size
// is checked before reading and again as bytes arrive, for a file that grows meanwhile. On failure
// the text is left empty, and existed is true for anything but a missing name.
Status HeldFolder::ReadFile(const std::string& name, std::string& text, bool& existed, std::size_t max_bytes) const {
  text.clear();
  existed = false;
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Status::Ok();
    existed = true;
    if (errno == ELOOP) return Status::Fail(Shown(name) + " is a symbolic link, which is not followed here");
    return Status::Fail("cannot open " + Shown(name) + ": " + ErrnoText());
  }
  existed = true;
  struct stat st {};
  Status status;
  if (::fstat(fd, &st) != 0) {
    status = Status::Fail("cannot read " + Shown(name) + ": " + ErrnoText());
  } else if (!S_ISREG(st.st_mode)) {
    status = Status::Fail(Shown(name) + " is not a regular file");
  } else if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    status = Status::Fail(Shown(name) + " is larger than " + std::to_string(max_bytes) + " bytes");
  } else {
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status = Status::Fail("cannot read " + Shown(name) + ": " + ErrnoText());
        break;
      }
      if (n == 0) break;
      if (text.size() + static_cast<std::size_t>(n) > max_bytes) {
        status = Status::Fail(Shown(name) + " is larger than " + std::to_string(max_bytes) + " bytes");
        break;
      }
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!status.ok) text.clear();
  return status;
}

// Up to 64 fresh temporary names are tried on EEXIST; any other error stops at once.
Status HeldFolder::WriteFile(const std::string& name, std::string_view contents) const {
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
    temp = TemporaryName(name);
    fd = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Status::Fail("cannot create a file in " + path_.string() + ": " + ErrnoText());
  bool ok = true;
  for (std::string_view rest = contents; ok && !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    else rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ok = ok && ::fsync(fd) == 0;
  // errno is saved before close, which could change it, so the message names the write or fsync
  // error.
  const int write_error = errno;
  ::close(fd);
  if (!ok) {
    ::unlinkat(fd_, temp.c_str(), 0);
    return Status::Fail("cannot write " + Shown(name) + ": " + std::strerror(write_error));
  }
  // The rename replaces the name itself, whatever it is now: a link planted
  // there is replaced, never followed.
  if (::renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) {
    const std::string why = ErrnoText();
    ::unlinkat(fd_, temp.c_str(), 0);
    return Status::Fail("cannot write " + Shown(name) + ": " + why);
  }
  return Status::Ok();
}

}  // namespace velmora::profile
