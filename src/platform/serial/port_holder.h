#pragma once
// Who holds a busy serial device: the process owning an exclusive lock on it
// (/proc/locks), or else a process with it open (its /proc/PID/fd links, where
// this user may read them), as "ModemManager, PID 812". Empty when nobody can be
// found (another user's process, or the device is not busy after all).

#include <string>
#include <sys/types.h>

namespace velmora {

// `device` is the device's resolved path; `self` is skipped in the open-file
// search (the caller has it open itself while it asks).
std::string FindPortHolder(const std::string& device, pid_t self);

}  // namespace velmora
