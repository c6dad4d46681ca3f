/*
 * Names the process holding a busy device: first the owner of a lock on its node, found by device
 * and inode in /proc/locks, then any other process whose open-file links point at it. Each hit is
 * described as its command name and PID; when neither search finds one, the result is empty.
 */
#include "platform/serial/port_holder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace velmora {
namespace {

std::string CommandName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::string Describe(pid_t pid) {
  const std::string name = CommandName(pid);
  // An empty or unreadable comm file gives "a program, PID N".
  return (name.empty() ? std::string("a program") : name) + ", PID " + std::to_string(pid);
}

// The owner of a lock on the node (st_dev, st_ino) in /proc/locks, or 0. Lines
// look like "3: FLOCK  ADVISORY  WRITE 1234 00:05:321 0 EOF"; waiters carry "->".
pid_t LockOwner(dev_t dev, ino_t ino) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // A line with "->" is a request blocked behind a lock, not a holder.
    if (line.find("->") != std::string::npos) continue;
    std::istringstream fields(line);
    std::string number, kind, mode, access, file;
    long pid = 0;
    // From "3: FLOCK  ADVISORY  WRITE 1234 00:05:321 0 EOF" this reads pid 1234 and file
    // "00:05:321"; lines that do not parse, or that give no positive PID, are skipped.
    if (!(fields >> number >> kind >> mode >> access >> pid >> file) || pid <= 0) continue;
    unsigned int major_number = 0, minor_number = 0;
    unsigned long long inode = 0;
    // The major and minor numbers are hex and the inode decimal: "00:05:321" gives 0, 5 and 321.
    if (std::sscanf(file.c_str(), "%x:%x:%llu", &major_number, &minor_number, &inode) != 3) continue;
    if (major_number == major(dev) && minor_number == minor(dev) && inode == ino)
      return static_cast<pid_t>(pid);
  }
  return 0;
}

// A process other than `self` with `device` open, or 0.
pid_t OpenBy(const std::string& device, pid_t self) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  pid_t found = 0;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Entries that are not purely a number are not processes and are skipped, as is the caller
    // itself.
    if (*end != '\0' || pid <= 0 || pid == self) continue;
    const std::string fd_dir = std::string("/proc/") + entry->d_name + "/fd";
    DIR* fds = ::opendir(fd_dir.c_str());
    if (!fds) continue;  // another user's process
    while (dirent* fd = ::readdir(fds)) {
      char target[PATH_MAX];
      // readlink does not terminate the text, so the string is built from its length `n`; it is
      // compared whole with `device`, which must therefore be the resolved path.
      const ssize_t n = ::readlink((fd_dir + "/" + fd->d_name).c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == device) {
        found = static_cast<pid_t>(pid);
        break;
      }
    }
    ::closedir(fds);
    if (found) break;
  }
  ::closedir(proc);
  return found;
}

}  // namespace

std::string FindPortHolder(const std::string& device, pid_t self) {
  struct stat node {};
  if (::stat(device.c_str(), &node) == 0)
    if (const pid_t owner = LockOwner(node.st_dev, node.st_ino)) return Describe(owner);
  if (const pid_t user = OpenBy(device, self)) return Describe(user);
  return {};
}

}  // namespace velmora
