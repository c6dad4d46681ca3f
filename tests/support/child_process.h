#pragma once
// Running one of the project's programs as a child, the way a script does:
// standard input from /dev/null, output and errors into files of a scratch
// folder, every wait bounded (a program that hangs is killed and fails its
// test instead of stalling the run).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::testing {

struct ChildRun {
  int status = -1;  // the exit status; -1 when it did not start, died of a signal or was killed
  std::string out, err;
};

// Starts `program` with `args`; -1 when it could not be started.
pid_t SpawnChild(const std::string& program, std::vector<std::string> args, const std::filesystem::path& out,
                 const std::filesystem::path& err);

// The exit status, or -1 when the child has not ended within `limit` (it is
// then killed) or did not exit on its own.
int WaitForChild(pid_t pid, std::chrono::milliseconds limit);

// Runs `program` to its end, its output in `dir`/stdout and `dir`/stderr.
// `while_running` is called once with its pid after it has started (to
// interrupt it, to unplug a device beside it).
ChildRun RunChild(const std::string& program, const std::filesystem::path& dir, std::vector<std::string> args,
                  const std::function<void(pid_t)>& while_running = {},
                  std::chrono::milliseconds limit = std::chrono::minutes(5));

}  // namespace velmora::testing
