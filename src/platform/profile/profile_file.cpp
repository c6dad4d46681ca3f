#include "platform/profile/profile_file.h"
#include "platform/profile/writable_probe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace velmora::profile {

namespace {

std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

std::string CutToBuffer(std::string text, std::size_t buffer_size) {
  if (buffer_size == 0) return {};
  if (text.size() > buffer_size - 1) text.resize(buffer_size - 1);
  return text;
}

std::string DefaultValue(std::string_view default_text) {
  while (!default_text.empty() && (default_text.back() == ' ' || default_text.back() == '\t'))
    default_text.remove_suffix(1);
  return std::string(default_text);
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

constexpr std::string_view kTempSuffix = ".XXXXXX";  // mkstemp's pattern

std::string TempPrefix(const std::filesystem::path& path) {
  return "." + path.filename().string() + ".";
}

// Temporary files of earlier writes to `path` that died before their rename
// (a killed process, a power cut). A writer holds a lock on its temporary file
// until the rename, so a file whose lock can be taken belongs to nobody.
void RemoveLeftoverTemporaries(const std::filesystem::path& folder,
                               const std::filesystem::path& path) {
  const std::string prefix = TempPrefix(path);
  const std::size_t length = prefix.size() + kTempSuffix.size() - 1;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != length || !name.starts_with(prefix)) continue;
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

}  // namespace

Status ReadTextFile(const std::filesystem::path& path, std::string& text, bool& existed) {
  text.clear();
  existed = false;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Status::Ok();
  existed = true;
  if (std::filesystem::is_directory(path, ec))
    return Status::Fail(path.string() + " is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Fail(ErrnoText("cannot open", path));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return Status::Fail(ErrnoText("cannot read", path));
  text = std::move(buffer).str();
  return Status::Ok();
}

Status ReplaceFileAtomically(const std::filesystem::path& requested, std::string_view contents) {
  const std::filesystem::path path = WriteTarget(requested);
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  RemoveLeftoverTemporaries(folder, path);
  std::string temp = (folder / (TempPrefix(path) + std::string(kTempSuffix.substr(1)))).string();

  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Status::Fail(ErrnoText("cannot create a file in", folder));
  ::flock(fd, LOCK_EX);  // marks the file as in use until it is renamed or removed

  // Keep the permissions of the file being replaced; new files get rw-r--r--.
  // (Asking for the umask would change it for every thread for a moment.)
  struct stat existing {};
  const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);

  bool ok = WriteAll(fd, contents);
  if (ok && ::fsync(fd) != 0) ok = false;
  if (!ok) {
    const int error = errno;
    ::unlink(temp.c_str());
    ::close(fd);
    errno = error;
    return Status::Fail(ErrnoText("cannot write", path));
  }
  // Renamed while still open and locked, so that no other writer's clean-up
  // can take it for a leftover.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    Status failure = Status::Fail(ErrnoText("cannot replace", path));
    ::unlink(temp.c_str());
    ::close(fd);
    return failure;
  }
  ::close(fd);  // the data is on disk already (fsync)
  return Status::Ok();
}

Status ProbeWritable(const std::filesystem::path& requested) {
  std::string text;
  bool existed = false;
  if (Status read = ReadTextFile(requested, text, existed); !read.ok) return read;
  return ProbeWritableFile(requested);
}

ProfileSession::ProfileSession(std::filesystem::path path) : path_(std::move(path)) {
  std::string text;
  open_status_ = ReadTextFile(path_, text, file_existed_);
  if (open_status_.ok) document_ = ProfileDocument::Parse(text);
}

std::string ProfileSession::GetString(std::string_view section, std::string_view key,
                                      std::string_view default_text,
                                      std::size_t buffer_size) const {
  auto value = document_.Get(section, key);
  return CutToBuffer(value ? std::move(*value) : DefaultValue(default_text), buffer_size);
}

Status ProfileSession::WriteString(std::string_view section, std::string_view key,
                                   std::string_view value) {
  if (!document_.Set(section, key, value))
    return Status::Fail("a profile name or value cannot hold a line break, and a key needs a name");
  dirty_ = true;
  return Status::Ok();
}

Status ProfileSession::Commit() {
  if (!dirty_) return Status::Ok();
  // A file that exists but could not be read is never overwritten: its
  // contents would be lost.
  if (!open_status_.ok) return open_status_;
  Status status = ReplaceFileAtomically(path_, document_.Serialize());
  if (status.ok) {
    dirty_ = false;
    file_existed_ = true;
  }
  return status;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_text, std::size_t buffer_size,
                                    const std::filesystem::path& path) {
  return ProfileSession(path).GetString(section, key, default_text, buffer_size);
}

Status WritePrivateProfileString(std::string_view section, std::string_view key,
                                 std::string_view value, const std::filesystem::path& path) {
  ProfileSession session(path);
  if (!session.open_status().ok) return session.open_status();
  Status status = session.WriteString(section, key, value);
  if (!status.ok) return status;
  return session.Commit();
}

}  // namespace velmora::profile
