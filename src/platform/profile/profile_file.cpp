/*
 * Reads and writes private-profile files on disk. ReadTextFile loads a bounded file;
 * ProfileSession parses it once into a ProfileDocument, serves reads from memory and records
 * writes; Commit hands the serialized text to WriteWholeFile. The two free functions each run a
 * one-call session, so every WritePrivateProfileString reads, merges and rewrites the whole file.
 * open_status_ carries a failed read forward so that Commit refuses to replace a file it could not
 * read, and ProbeWritable applies that same check first.
 */
#include "platform/profile/profile_file.h"

#include "platform/profile/file_write.h"
#include "platform/profile/writable_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdint>

namespace velmora::profile {

namespace {

// Reads errno when called, so it must come before anything else that can set errno.
std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

// Cuts by bytes: "abcdefg" with a buffer of 5 gives "abcd", and a buffer of 0 gives "".
std::string CutToBuffer(std::string text, std::size_t buffer_size) {
  if (buffer_size == 0) return {};
  if (text.size() > buffer_size - 1) text.resize(buffer_size - 1);
  return text;
}

// Only trailing blanks go: "  x  " gives "  x".
std::string DefaultValue(std::string_view default_text) {
  while (!default_text.empty() && (default_text.back() == ' ' || default_text.back() == '\t'))
    default_text.remove_suffix(1);
  return std::string(default_text);
}

std::string SizeText(std::size_t bytes) {
  // Example: 1048576 gives "1 MiB", 2048 gives "2 KiB", 1500 gives "1500 bytes".
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

Status TooLarge(const std::filesystem::path& path, std::size_t max_bytes) {
  return Status::Fail(path.string() + " is larger than " + SizeText(max_bytes) +
                      ", more than a settings or parameter file holds");
}

}  // namespace

Status ReadTextFile(const std::filesystem::path& path, std::string& text, bool& existed,
                    std::size_t max_bytes) {
  text.clear();
  existed = false;
  // Without O_NONBLOCK a pipe nobody writes to would hold the open for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Status::Ok();
    // Any open failure other than ENOENT counts as an existing file, so the caller does not treat
    // it as absent.
    existed = true;
    if (errno == EISDIR) return Status::Fail(path.string() + " is a folder, not a file");
    return Status::Fail(ErrnoText("cannot open", path));
  }
  existed = true;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // The status is built before close, which could change errno.
    Status failure = Status::Fail(ErrnoText("cannot read", path));
    ::close(fd);
    return failure;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Status::Fail(path.string() + " is a folder, not a file");
  }
  // Only a regular file's size means anything here; pipes and devices are bounded in the read loop
  // instead.
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return TooLarge(path, max_bytes);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Clears O_NONBLOCK so that read waits for data rather than failing with EAGAIN.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Status failure = Status::Fail(ErrnoText("cannot read", path));
      ::close(fd);
      text.clear();
      return failure;
    }
    if (n == 0) break;
    // The bound is tested before appending, and text is cleared, so the caller never sees a
    // partial file.
    if (text.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      text.clear();
      return TooLarge(path, max_bytes);
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return Status::Ok();
}

Status ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents) {
  return WriteWholeFile(path, contents);
}

Status ProbeWritable(const std::filesystem::path& requested) {
  ProfileSession session(requested);
  if (!session.open_status().ok) return session.open_status();
  return ProbeWritableFile(requested);
}

ProfileSession::ProfileSession(std::filesystem::path path) : path_(std::move(path)) {
  std::string text;
  struct stat st {};
  // stat follows links, so a link to a regular file passes; a pipe, device or socket is refused
  // before any open. A missing path or a folder falls through to ReadTextFile, which reports it.
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    file_existed_ = true;
    open_status_ = Status::Fail(path_.string() + " is not a regular file");
    return;
  }
  open_status_ = ReadTextFile(path_, text, file_existed_);
  // On failure document_ stays empty, so reads give their defaults.
  if (open_status_.ok) document_ = ProfileDocument::Parse(text);
}

std::string ProfileSession::GetString(std::string_view section, std::string_view key,
                                      std::string_view default_text,
                                      std::size_t buffer_size) const {
  auto value = document_.Get(section, key);
  // A key present with an empty value returns "", not the default.
  return CutToBuffer(value ? std::move(*value) : DefaultValue(default_text), buffer_size);
}

Status ProfileSession::WriteString(std::string_view section, std::string_view key,
                                   std::string_view value) {
  if (!document_.Set(section, key, value))
    return Status::Fail("a profile name or value cannot hold a line break, and a key needs a name");
  // Any successful Set marks the session, even one storing the value already there, so Commit
  // rewrites the file.
  dirty_ = true;
  return Status::Ok();
}

Status ProfileSession::Commit() {
  if (!dirty_) return Status::Ok();
  // A file that exists but could not be read is never overwritten: its
  // contents would be lost.
  if (!open_status_.ok) return open_status_;
  Status status = WriteWholeFile(path_, document_.Serialize());
  if (status.ok) {
    dirty_ = false;
    // The file now exists, and Commit writes again only after another write.
    file_existed_ = true;
  }
  return status;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_text, std::size_t buffer_size,
                                    const std::filesystem::path& path) {
  // A failed read is not reported here: the session's document is empty, so the default comes
  // back.
  return ProfileSession(path).GetString(section, key, default_text, buffer_size);
}

Status WritePrivateProfileString(std::string_view section, std::string_view key,
                                 std::string_view value, const std::filesystem::path& path) {
  ProfileSession session(path);
  // A file that could not be read is refused before the value is even checked.
  if (!session.open_status().ok) return session.open_status();
  Status status = session.WriteString(section, key, value);
  if (!status.ok) return status;
  return session.Commit();
}

}  // namespace velmora::profile
