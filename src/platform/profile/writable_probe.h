#pragma once
// Whether a file can be written before anything is spent on what goes into it
// (a dump of the device, a read of all its settings). Each check is tried for
// real, never read from permission bits: those say yes to root for a read-only
// file, and nothing about a read-only mount. Probes leave nothing behind.

#include <filesystem>

#include "platform/profile/profile_file.h"

namespace velmora::profile {

// Where a write to `path` lands: a link is followed, so that its target is
// rewritten rather than the link replaced by a file.
std::filesystem::path WriteTarget(const std::filesystem::path& path);

// Whether `folder` takes a new file (one is made there and removed again).
Status ProbeWritableFolder(const std::filesystem::path& folder);

// Whether a file can be written at `path` as ReplaceFileAtomically writes it:
// `path` is not a folder, a file already there opens for writing (it is not
// truncated), and its folder takes a new file.
Status ProbeWritableFile(const std::filesystem::path& path);

}  // namespace velmora::profile
