#pragma once
// Whether a file can be written before anything is spent on what goes into it
// (a dump of the device, a read of all its settings). Each check is tried for
// real, never read from permission bits: those say yes to root for a read-only
// file, and nothing about a read-only mount. Probes leave nothing behind, and
// never read the file: it may be the pipe the program itself writes to.

#include <filesystem>

#include "platform/profile/status.h"

namespace velmora::profile {

// Whether `folder` takes a new file (one is made there and removed again).
Status ProbeWritableFolder(const std::filesystem::path& folder);

// Whether WriteWholeFile (file_write.h) would write `path`: a regular file or
// a new one is replaced if it opens for writing (it is not truncated) and its
// folder takes a new file; a pipe, a terminal or a link is opened as it would
// be written; anything else is refused.
Status ProbeWritableFile(const std::filesystem::path& path);

}  // namespace velmora::profile
