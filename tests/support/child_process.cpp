/*
 * Runs a program as a child with posix_spawn, with standard input from /dev/null and standard
 * output and errors written to files created or truncated with mode 0600. WaitForChild polls every
 * 10 ms until the child ends or a deadline passes, then kills it with SIGKILL and reaps it.
 * RunChild chains the steps: spawn, call the optional callback with the pid, wait, then read both
 * files back.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "whole_file.h"

extern char** environ;

namespace velmora::testing {

pid_t SpawnChild(const std::string& program, std::vector<std::string> args, const std::filesystem::path& out,
                 const std::filesystem::path& err) {
  // The args are taken by value so their data() gives writable char* that stay alive until
  // posix_spawn; argv[0] is the program and nullptr ends the list.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // Callers see -1 on any spawn failure, whatever posix_spawn left in pid.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitForChild(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child still runs.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait reaps the killed child so that it is not left behind.
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A death by signal also gives -1, like a timeout.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildRun RunChild(const std::string& program, const std::filesystem::path& dir, std::vector<std::string> args,
                  const std::function<void(pid_t)>& while_running, std::chrono::milliseconds limit) {
  ChildRun run;
  const std::filesystem::path out = dir / "stdout", err = dir / "stderr";
  const pid_t pid = SpawnChild(program, std::move(args), out, err);
  if (pid > 0) {
    if (while_running) while_running(pid);
    run.status = WaitForChild(pid, limit);
  }
  // The files are read whether or not the child started.
  run.out = ReadWholeFile(out);
  run.err = ReadWholeFile(err);
  return run;
}

}  // namespace velmora::testing
