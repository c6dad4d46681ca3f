/*
 * ProbeWritableFolder makes a real file with mkstemp and unlinks it; ProbeWritableFile defers
 * entirely to CheckWholeFileTarget.
 */
#include "platform/profile/writable_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/profile/file_write.h"

namespace velmora::profile {

Status ProbeWritableFolder(const std::filesystem::path& folder) {
  std::string probe = (folder / ".velmora-probe-XXXXXX").string();
  // mkstemp fills in the XXXXXX and creates the file exclusively, so no existing file is touched.
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return Status::Fail("cannot create a file in " + folder.string() + ": " + std::strerror(errno));
  ::close(fd);
  ::unlink(probe.c_str());
  return Status::Ok();
}

Status ProbeWritableFile(const std::filesystem::path& path) { return CheckWholeFileTarget(path); }

}  // namespace velmora::profile
