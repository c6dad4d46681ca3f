#pragma once
// Writing a whole file the way a careful program does on a shared machine.
//
// - The file's folder is opened first and held (held_folder.h): from the top,
//   through no link another user made, and refused when it belongs to another
//   user; the name is then looked up, written and renamed in that folder alone.
// - A regular file (or a new one) is replaced atomically: the contents go to a
//   temporary file beside it, created with O_EXCL under an unpredictable name
//   (nobody can plant it beforehand), then renamed over the name. A new file
//   gets 0666 less the umask, as the kernel applies it; a replaced one keeps
//   its permissions as far as a new file could have them (never a set-id
//   bit, never more than the umask allows). In a shared sticky folder (/tmp)
//   a file or pipe of another user is refused, as the kernel's protection
//   of such files would refuse it.
// - A symbolic link is opened as the kernel opens it, with its own rules for
//   links in shared sticky folders (and the same rule checked here, so that a
//   machine with the kernel's protection switched off is no weaker), and the
//   file it leads to is rewritten in place; the link stays a link. Its target
//   is never worked out here and then written: that would race with whoever
//   controls the link.
// - A pipe or a character device (a terminal, /dev/null) is written in place,
//   never replaced by a file and never read; anything else (a folder, a block
//   device, a socket) is refused.
// - Temporary files that our own earlier writes left in the folder (a kill
//   between write and rename) are removed by the next write there.

#include <filesystem>
#include <string_view>

#include "platform/profile/status.h"

namespace velmora::profile {

Status WriteWholeFile(const std::filesystem::path& path, std::string_view contents);

// What WriteWholeFile would do with `path`, tried without writing anything:
// the same refusals, with the same reasons.
Status CheckWholeFileTarget(const std::filesystem::path& path);

}  // namespace velmora::profile
