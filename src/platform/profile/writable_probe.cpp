#include "platform/profile/writable_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace velmora::profile {

namespace {

Status ErrnoFailure(const std::string& what, const std::filesystem::path& path) {
  return Status::Fail(what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

std::filesystem::path WriteTarget(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    const auto target = std::filesystem::weakly_canonical(path, ec);
    if (!ec) return target;
  }
  return path;
}

Status ProbeWritableFolder(const std::filesystem::path& folder) {
  std::string probe = (folder / ".velmora-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return ErrnoFailure("cannot create a file in", folder);
  ::close(fd);
  ::unlink(probe.c_str());
  return Status::Ok();
}

Status ProbeWritableFile(const std::filesystem::path& requested) {
  const std::filesystem::path path = WriteTarget(requested);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return Status::Fail(path.string() + " is a folder");
  if (std::filesystem::exists(path, ec)) {
    // Opened without O_TRUNC and, for a pipe, without waiting for a reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ErrnoFailure("cannot write", path);
    ::close(fd);
  }
  return ProbeWritableFolder(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."));
}

}  // namespace velmora::profile
