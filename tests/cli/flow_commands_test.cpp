// velmora-cli scan, read, write and meters as a user runs them: the program
// against velmora-sim on a pseudo-terminal, its output and exit status.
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

using CliRun = velmora::testing::ChildRun;
using velmora::testing::RunChild;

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
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&sim_, VELMORA_SIM_BINARY, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 100 && !fs::exists(tty_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(tty_));
  }
  virtual std::string LineText() const {
    return "[device]\nname = Booth\ninputs = 1\noutputs = 1\nlatency = 1\n"
           "[device]\nname = Foyer\ninputs = 2\noutputs = 1\nlatency = 1\n";
  }
  void TearDown() override {
    if (sim_ > 0) {
      kill(sim_, SIGTERM);
      waitpid(sim_, nullptr, 0);
    }
  }

  CliRun Cli(std::vector<std::string> args) { return RunChild(VELMORA_CLI_BINARY, dir_, std::move(args)); }


  velmora::testing::ScratchDir scratch_{"cli-flows"};
  const fs::path& dir_ = scratch_.path();
  fs::path tty_;
  pid_t sim_ = -1;
};

TEST_F(CliAgainstEmulator, ScanPrintsOneLinePerDeviceAfterTheScanResultOnStderr) {
  const CliRun run = Cli({"scan", "--port", tty_.string(), "--time", "2000"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("scan: 2 devices found"), std::string::npos) << run.err;
  // address, chip id, name, inputs x outputs; the order is the order of answers
  EXPECT_NE(run.out.find("\tBooth\t1x1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\tFoyer\t2x1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.rfind("1\t", 0), 0u);
  EXPECT_NE(run.out.find("\n2\t"), std::string::npos);
}

TEST_F(CliAgainstEmulator, ReadSavesAParameterFileThatWriteSendsBack) {
  const std::string file = (dir_ / "device.ini").string();
  const CliRun read_run = Cli({"read", "--port", tty_.string(), "--time", "2000", "--device", "Booth", "--out", file});
  ASSERT_EQ(read_run.status, 0) << read_run.err;
  const std::string text = velmora::testing::ReadWholeFile(file);
  EXPECT_NE(text.find("[input 0]"), std::string::npos);
  EXPECT_NE(text.find("[router]"), std::string::npos);

  const CliRun write = Cli({"write", "--port", tty_.string(), "--time", "2000", "--device", "Booth", file});
  EXPECT_EQ(write.status, 0) << write.err;
  EXPECT_NE(write.err.find("wrote"), std::string::npos) << write.err;
}

// A file that lacks parameters is refused before anything is sent unless the
// user insists; values beyond their range are clamped and named.
TEST_F(CliAgainstEmulator, WriteRefusesAPartialFileUnlessForcedAndNamesClampedValues) {
  const std::string file = (dir_ / "partial.ini").string();
  std::ofstream(file) << "[input 0]\rgain=-999999\rdelay=-5\r[router]\rin_0_out_0=-7\r";  // CR line ends
  // Per input 10 + 31 x 5 keys, per output 21 + 31 x 5, 2 per crosspoint: 343 for
  // Booth (1 x 1), 510 for Foyer (2 x 1); the scan decides which is device 1.
  CliRun run = Cli({"write", "--port", tty_.string(), "--time", "2000", "--address", "1", file});
  EXPECT_EQ(run.status, 3) << "refused by a check before anything was sent, as restore refuses it";
  const bool booth_first = run.err.find("\tBooth\t") < run.err.find("\tFoyer\t");
  const std::string lacks = booth_first ? "lacks 340 of the 343 parameters" : "lacks 507 of the 510 parameters";
  EXPECT_NE(run.err.find(lacks + " of device 1; nothing was written"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("wrote"), std::string::npos) << run.err;

  run = Cli({"write", "--port", tty_.string(), "--time", "2000", "--address", "1", "--force", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("3 values in " + file + " were out of range and were clamped: input 0/gain "
                         "input 0/delay router/in_0_out_0"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("wrote"), std::string::npos) << run.err;
}

TEST_F(CliAgainstEmulator, ReadIntoAFolderThatCannotTakeTheFileFailsBeforeReading) {
  const CliRun run = Cli({"read", "--port", tty_.string(), "--time", "2000", "--address", "1", "--out",
                          (dir_ / "no such folder" / "device.ini").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("scan:"), std::string::npos) << run.err;  // no scan, no read
}

TEST_F(CliAgainstEmulator, MetersPrintsEveryDeviceOncePerRound) {
  const CliRun run = Cli({"meters", "--port", tty_.string(), "--time", "2000", "--count", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    // round, address, name, state, inputs, outputs, a level per channel (no units, no words)
    EXPECT_NE(line.find("\tonline\t"), std::string::npos) << line;
    EXPECT_EQ(line.find("dBv"), std::string::npos) << line;
    EXPECT_TRUE(line.find("\tBooth\tonline\t1\t1\t") != std::string::npos ||
                line.find("\tFoyer\tonline\t2\t1\t") != std::string::npos)
        << line;
  }
  EXPECT_EQ(count, 4);  // two rounds of two devices
}

TEST_F(CliAgainstEmulator, ClearMessagesForNoPortNoDeviceAndAnUnreadableFile) {
  CliRun run = Cli({"read", "--port", (dir_ / "missing").string(), "--address", "1", "--out", "x.ini"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot open"), std::string::npos) << run.err;

  run = Cli({"write", "--port", tty_.string(), "--address", "1", (dir_ / "missing.ini").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;

  run = Cli({"read", "--port", tty_.string(), "--time", "1000", "--address", "9", "--out", "x.ini"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("scan:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("no device at address 9"), std::string::npos) << run.err;

  run = Cli({"read", "--port", tty_.string()});
  EXPECT_EQ(run.status, 2);  // usage
}

// write reads the device back (--verify, the default, still accepted): a
// healthy device passes, one that heard the limiter frames but never applied
// them (ignore-opcode 0x1F) fails after its one rewrite with the limiter's
// parameters named.
class VerifyAgainstEmulator : public CliAgainstEmulator {
 protected:
  std::string LineText() const override {
    return "[device]\nname = Good\ninputs = 1\noutputs = 1\nlatency = 1\n"
           "[device]\nname = Deaf\ninputs = 1\noutputs = 1\nlatency = 1\nignore-opcode = 0x1F\n";
  }
};

TEST_F(VerifyAgainstEmulator, WriteVerifyPassesOnAHealthyDeviceAndNamesWhatAnotherMissed) {
  velmora::DeviceRecord record(1, std::nullopt, 1, 1, "file");
  record.gain[velmora::kSideInput][0] = -1200;
  record.SetEqualizerGain(velmora::kSideOutput, 0, 4, 300);
  record.limit_enable[0] = true;
  record.limit_start_gate[0] = -10;
  record.limit_release_time[0] = 100;
  const std::string file = (dir_ / "set.ini").string();
  ASSERT_TRUE(velmora::WriteParameterFile(&record, file).ok);

  CliRun run = Cli({"write", "--port", tty_.string(), "--time", "3000", "--device", "Good", "--verify", file});
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("verified: device"), std::string::npos) << run.err;

  run = Cli({"write", "--port", tty_.string(), "--time", "3000", "--device", "Deaf", "--verify", file});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out,
            "OUT 1 limiter switch: console on, device off\n"
            "OUT 1 limiter threshold: console -10 dB, device 0 dB\n"
            "OUT 1 limiter release: console 100 ms, device 5000 ms\n");
  EXPECT_NE(run.err.find("differs from the file in 3 parameters, still after one rewrite"), std::string::npos)
      << run.err;
}

}  // namespace
