// velmora-cli's files where a user's shell can point them: special files and
// pipes as output (written in place or refused, never read, never replaced),
// a link planted in a shared folder, the umask, inputs far larger than any
// file of ours, and parameter files whose values are no numbers. The commands
// run in this process on an emulated line in virtual time; a standard output
// that is a pipe needs the program itself, on a pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "in_process_cli.h"
#include "live_line.h"
#include "model/parameter_file.h"
#include "scratch_dir.h"
#include "whole_file.h"

extern char** environ;

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

struct CliRun {
  int status = -1;  // -1: killed after the time-out (a hang)
  std::string out, err;
};

// Runs the program velmora-cli with its standard output into a pipe read
// here (so that "/dev/stdout" and "-" are a pipe, as in `velmora-cli ... |
// cat`) and its errors into a file; kills it after `limit_s` seconds.
CliRun Child(const fs::path& dir, std::vector<std::string> args, int limit_s = 60) {
  CliRun run;
  const fs::path err = dir / "stderr";
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return run;
  std::vector<char*> argv{const_cast<char*>(VELMORA_CLI_BINARY)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, VELMORA_CLI_BINARY, &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (!started) {
    ::close(pipe_fds[0]);
    return run;
  }
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<std::size_t>(n));
  });
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  reader.join();
  ::close(pipe_fds[0]);
  run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadWholeFile(err);
  return run;
}

mode_t TypeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

const bool kRoot = ::geteuid() == 0;

const std::string kPort = "/dev/ttyDuo";

class CliFileSafety : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  CliResult Cli(std::vector<std::string> args) { return cli_.Run(std::move(args)); }
  CliResult Read(const std::string& out) {
    return Cli({"read", "--port", kPort, "--time", "1500", "--device", "Duo", "--out", out});
  }
  // The text a save of the emulated device gives, from a save to a plain new file.
  std::string Expected() {
    const fs::path plain = dir_ / "plain.ini";
    const CliResult run = Read(plain.string());
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadWholeFile(plain);
  }

  ScratchDir dir_{"cli-file-safety"};
  InProcessCli cli_;
  EmulatedLink& line_ = cli_.AddLine(kPort, {LineDevice("Duo", 0x22, 2, 2)});
};

TEST_F(CliFileSafety, OutputsThatAreNoPlainFileAreWrittenInPlaceOrRefusedNeverReadOrReplaced) {
  const std::string expected = Expected();
  ASSERT_NE(expected.find("[router]"), std::string::npos);
  // The older file of a larger device, with notes: nothing of it may stay.
  DeviceRecord big(1, std::nullopt, 8, 8, "old");
  ASSERT_TRUE(WriteParameterFile(&big, dir_ / "older.ini").ok);
  { std::ofstream(dir_ / "older.ini", std::ios::app) << "[notes]\r\nby=tech\r\n"; }
  if (kRoot) {
    ::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3));  // a copy of /dev/null
    ::mknod((dir_ / "disk").c_str(), S_IFBLK | 0600, ::makedev(60, 0));  // nothing answers major 60
  }
  ::mkfifo((dir_ / "lonely.fifo").c_str(), 0600);

  const struct {
    const char* what;
    std::string out;
    int status;
    bool on_stdout;        // the file's text arrives on standard output
    const char* err_part;  // a piece of what stderr says
    fs::path node;         // a node that must still be what it was
    mode_t node_type;
    bool needs_root;
  } cases[] = {
      {"- is standard output", "-", 0, true, "into standard output", {}, 0, false},
      {"an older file of another device", (dir_ / "older.ini").string(), 0, false, "into", dir_ / "older.ini",
       S_IFREG, false},
      {"a character device", (dir_ / "null").string(), 0, false, "into", dir_ / "null", S_IFCHR, true},
      {"a block device", (dir_ / "disk").string(), 1, false, "block device", dir_ / "disk", S_IFBLK, true},
      {"a pipe nobody reads", (dir_ / "lonely.fifo").string(), 1, false, "nobody reads", dir_ / "lonely.fifo",
       S_IFIFO, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && !kRoot) continue;
    const CliResult run = Read(c.out);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
    EXPECT_EQ(run.out, c.on_stdout ? expected : "");
    if (!c.node.empty()) {
      EXPECT_EQ(TypeOf(c.node), c.node_type);
    }
    if (c.node_type == S_IFREG) {
      EXPECT_EQ(ReadWholeFile(c.node), expected);
    }
  }
}

TEST_F(CliFileSafety, ALinkPlantedInASharedFolderIsNotFollowedAndNewFilesTakeTheUmask) {
  if (kRoot) {
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    std::ofstream(dir_ / "secret") << "root only";
    ::chmod((dir_ / "secret").c_str(), 0600);
    fs::create_symlink(dir_ / "secret", shared / "out.ini");
    ASSERT_EQ(::lchown((shared / "out.ini").c_str(), 65534, 65534), 0);
    const CliResult run = Read((shared / "out.ini").string());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("another user"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("scan:"), std::string::npos) << run.err;  // refused before the scan
    EXPECT_EQ(ReadWholeFile(dir_ / "secret"), "root only");
  }
  const mode_t saved = ::umask(077);
  const CliResult run = Read((dir_ / "private.ini").string());
  ::umask(saved);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::status(dir_ / "private.ini").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CliFileSafety, InputsLargerThanAnyFileOfOursAreRefusedWithAMessage) {
  std::ofstream(dir_ / "huge.ini") << "[input 0]\n";
  fs::resize_file(dir_ / "huge.ini", std::size_t{2} << 20);
  std::ofstream(dir_ / "huge.bin");
  fs::resize_file(dir_ / "huge.bin", std::size_t{17} << 20);
  ::mkfifo((dir_ / "silent.fifo").c_str(), 0600);
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* err_part;
  } cases[] = {
      {"a parameter file from /dev/zero", {"write", "--port", kPort, "--device", "Duo", "/dev/zero"},
       "larger than 1 MiB"},
      {"a parameter file of 2 MiB", {"write", "--port", kPort, "--device", "Duo", (dir_ / "huge.ini").string()},
       "larger than 1 MiB"},
      {"a firmware image of 17 MiB", {"update", "--port", kPort, "--device", "Duo", (dir_ / "huge.bin").string()},
       "File too large"},
      {"a firmware image from a pipe nobody writes", {"update", "--port", kPort, "--device", "Duo",
                                                      (dir_ / "silent.fifo").string()},
       "cannot read"},
      {"a parameter image from /dev/zero", {"import", "--port", kPort, "--device", "Duo", "/dev/zero"},
       "cannot read"},
      {"a skin of 138 bytes declaring 4 GiB", {"settings", "--skin", VELMORA_FUZZ_CORPUS "/skin_archive/declares_4gib.zip"},
       "declares 4294967280 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CliResult run = Cli(c.args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("scan:"), std::string::npos) << run.err;  // refused before the scan
  }
}

TEST_F(CliFileSafety, ValuesThatAreNoNumbersAreNamedAndRefusedUnlessForced) {
  const std::string expected = Expected();
  std::string text = expected;
  text.replace(text.find("mute=0"), 6, "mute=1");  // input 0: what a write would change
  const std::size_t at = text.find("gain=", text.find("[output 1]"));
  text.replace(at, text.find('\r', at) - at, "gain=-120abc");
  std::ofstream(dir_ / "words.ini", std::ios::binary) << text;
  const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  const std::string named =
      (dir_ / "words.ini").string() + ": [output 1] gain, line " + std::to_string(line) + ": \"-120abc\" is not a whole number";

  const sim::ParameterSet before = line_.line().device(1)->store().current();
  CliResult run = Cli({"write", "--port", kPort, "--time", "1500", "--device", "Duo",
                                 (dir_ / "words.ini").string()});
  EXPECT_EQ(run.status, 3) << run.err;  // refused by a check before anything was sent
  EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
  EXPECT_TRUE(line_.line().device(1)->store().current() == before) << "nothing reached the device";

  run = Cli({"write", "--port", kPort, "--time", "1500", "--device", "Duo", "--force",
                          (dir_ / "words.ini").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
  EXPECT_FALSE(line_.line().device(1)->store().current() == before);
}

// The program's own standard output as a pipe: "/dev/stdout" is written in
// place, never read back or replaced.
TEST(CliFileSafetyOfTheProgram, AStandardOutputThatIsAPipeIsWrittenNeverRead) {
  ScratchDir dir("cli-file-safety");
  EmulatedLine line({LineDevice("Duo", 0x22, 2, 2)});
  line.Run();
  const CliRun run =
      Child(dir.path(), {"read", "--port", line.tty(), "--time", "1500", "--device", "Duo", "--out", "/dev/stdout"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("into /dev/stdout"), std::string::npos) << run.err;
  // What a save of the same device to a plain file holds.
  InProcessCli cli;
  cli.AddLine(kPort, {LineDevice("Duo", 0x22, 2, 2)});
  const fs::path plain = dir.path() / "plain.ini";
  ASSERT_EQ(cli.Run({"read", "--port", kPort, "--time", "1500", "--device", "Duo", "--out", plain.string()}).status, 0);
  EXPECT_EQ(run.out, ReadWholeFile(plain));
}

}  // namespace
}  // namespace velmora::testing
