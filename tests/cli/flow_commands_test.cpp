// velmora-cli read and write as a user runs them: the program against
// velmora-sim on a pseudo-terminal, its output and exit status, once end to
// end. (The commands' behaviour is checked in virtual time:
// device_commands_test.cpp.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/parameter_file.h"
#include "whole_file.h"
#include "child_process.h"
#include "scratch_dir.h"

// POSIX declares environ in no header; posix_spawn is given it so the emulator inherits the test's
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using CliRun = velmora::testing::ChildRun;
using velmora::testing::RunChild;

// Each test gets its own velmora-sim with a fresh scratch folder and line file. SetUp starts it
// and TearDown stops it, so nothing a device stored carries over between tests.
class CliAgainstEmulator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    std::ofstream(dir_ / "line.ini") << LineText();
    tty_ = dir_ / "tty";
    const std::string config = (dir_ / "line.ini").string(), link = tty_.string();
    const char* argv[] = {VELMORA_SIM_BINARY, "--config", config.c_str(), "--link", link.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The emulator's standard output goes to /dev/null, so it does not mix with the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&sim_, VELMORA_SIM_BINARY, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Polls every 50 ms, at most 100 times (up to 5 s), for the emulator to create its terminal
    // link; until the link exists, the CLI could not open the port.
    for (int i = 0; i < 100 && !fs::exists(tty_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(tty_));
  }
  std::string LineText() const {
    return "[device]\nname = Booth\ninputs = 1\noutputs = 1\nlatency = 1\n"
           "[device]\nname = Foyer\ninputs = 2\noutputs = 1\nlatency = 1\n";
  }
  void TearDown() override {
    // sim_ stays -1 when SetUp stopped before the spawn. waitpid reaps the killed emulator so it
    // leaves no zombie.
    if (sim_ > 0) {
      kill(sim_, SIGTERM);
      waitpid(sim_, nullptr, 0);
    }
  }

  CliRun Cli(std::vector<std::string> args) { return RunChild(VELMORA_CLI_BINARY, dir_, std::move(args)); }


  velmora::testing::ScratchDir scratch_{"cli-flows"};
  // Bound to scratch_'s path, so it must stay declared after scratch_: members are built in
  // declaration order.
  const fs::path& dir_ = scratch_.path();
  fs::path tty_;
  pid_t sim_ = -1;
};

TEST_F(CliAgainstEmulator, ReadSavesAParameterFileThatWriteSendsBack) {
  const std::string file = (dir_ / "device.ini").string();
  // Reads Booth into a file, then writes that same file back to Booth, so the read's output is
  // checked as valid input for write.
  const CliRun read_run = Cli({"read", "--port", tty_.string(), "--time", "2000", "--device", "Booth", "--out", file});
  ASSERT_EQ(read_run.status, 0) << read_run.err;
  const std::string text = velmora::testing::ReadWholeFile(file);
  EXPECT_NE(text.find("[input 0]"), std::string::npos);
  EXPECT_NE(text.find("[router]"), std::string::npos);

  const CliRun write = Cli({"write", "--port", tty_.string(), "--time", "2000", "--device", "Booth", file});
  EXPECT_EQ(write.status, 0) << write.err;
  EXPECT_NE(write.err.find("wrote"), std::string::npos) << write.err;
}

}  // namespace
