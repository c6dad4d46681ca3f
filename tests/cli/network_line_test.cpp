// velmora-cli over a network line: velmora-sim's terminal behind Debian's ser2net,
// in raw mode (tcp://) and in Telnet COM port control mode (rfc2217://), each
// program a process of its own, everything on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

#include "platform/serial/any_port.h"
#include "ser2net_server.h"
#include "whole_file.h"
#include "child_process.h"
#include "scratch_dir.h"

extern char** environ;

namespace velmora::testing {
// Lets GoogleTest print the mode in its messages. It is found by argument-dependent lookup, so it
// must live in Ser2netServer's namespace.
void PrintTo(Ser2netServer::Mode mode, std::ostream* out) {
  *out << (mode == Ser2netServer::Mode::kRaw ? "raw" : "telnet(rfc2217)");
}
}  // namespace velmora::testing

namespace {

namespace fs = std::filesystem;
using velmora::testing::Ser2netServer;
using namespace std::chrono_literals;

using CliRun = velmora::testing::ChildRun;
using velmora::testing::WaitForChild;

pid_t Spawn(const char* program, std::vector<std::string> args, const fs::path& out, const fs::path& err) {
  return velmora::testing::SpawnChild(program, std::move(args), out, err);
}

// Per mode, SetUp starts velmora-sim with a store folder, waits for its terminal and puts a
// ser2net server in front of it. The tests reach the devices only through port_, the server's port
// name.
class CliOverSer2net : public ::testing::TestWithParam<Ser2netServer::Mode> {
 protected:
  void SetUp() override {
    // Skipped, not failed, where no ser2net program is found.
    if (Ser2netServer::Program().empty()) GTEST_SKIP() << "ser2net is not installed";
    ASSERT_TRUE(scratch_.ok());
    // The emulator keeps uploaded files here; the upload test reads the image back from this
    // folder.
    fs::create_directory(dir_ / "store");
    // Two small devices keep every transfer short.
    std::ofstream(dir_ / "line.ini") << "[device]\nname = Booth\ninputs = 2\noutputs = 2\nlatency = 1\n"
                                        "[device]\nname = Foyer\ninputs = 2\noutputs = 2\nlatency = 1\n";
    const fs::path tty = dir_ / "tty";
    sim_ = Spawn(VELMORA_SIM_BINARY,
                 {"--config", (dir_ / "line.ini").string(), "--link", tty.string(), "--store",
                  (dir_ / "store").string()},
                 "/dev/null", dir_ / "sim.err");
    ASSERT_GT(sim_, 0);
    // Up to 200 polls of 25 ms (5 s) for the terminal link, which must exist before the server is
    // started on it.
    for (int i = 0; i < 200 && !fs::exists(tty); ++i) std::this_thread::sleep_for(25ms);
    ASSERT_TRUE(fs::exists(tty));
    server_ = std::make_unique<Ser2netServer>(tty.string(), GetParam());
    ASSERT_TRUE(server_->ok()) << server_->error();
    port_ = server_->PortName();
  }
  void TearDown() override {
    // The server goes first, while the terminal it holds still exists; then the emulator is
    // stopped and reaped.
    server_.reset();
    if (sim_ > 0) {
      kill(sim_, SIGTERM);
      waitpid(sim_, nullptr, 0);
    }
  }

  CliRun Cli(std::vector<std::string> args) {
    return velmora::testing::RunChild(VELMORA_CLI_BINARY, dir_, std::move(args), {}, 60s);
  }

  velmora::testing::ScratchDir scratch_{"cli-net"};
  const fs::path& dir_ = scratch_.path();
  pid_t sim_ = -1;
  std::unique_ptr<Ser2netServer> server_;
  std::string port_;
};

TEST_P(CliOverSer2net, ScansReadsWritesAndUploadsAnImageByteForByte) {
  const std::string file = (dir_ / "device.ini").string();
  const CliRun read = Cli({"read", "--port", port_, "--time", "3000", "--address", "1", "--out", file});
  ASSERT_EQ(read.status, 0) << read.err;
  // Every device command scans first and reports what it found.
  EXPECT_NE(read.err.find("scan: 2 devices found"), std::string::npos) << read.err;
  // Each found device is reported on a tab-separated line with its name and inputs x outputs.
  EXPECT_NE(read.err.find("\tBooth\t2x2\n"), std::string::npos) << read.err;
  EXPECT_NE(read.err.find("\tFoyer\t2x2\n"), std::string::npos) << read.err;
  EXPECT_NE(velmora::testing::ReadWholeFile(file).find("[router]"), std::string::npos);

  // The file read from device 1 is written to device 2; both are 2x2, so the file's shape fits.
  const CliRun write = Cli({"write", "--port", port_, "--time", "3000", "--address", "2", file});
  EXPECT_EQ(write.status, 0) << write.err;
  EXPECT_NE(write.err.find("wrote"), std::string::npos) << write.err;

  // An image full of 0xFF (the Telnet escape) and every other byte value, not a
  // whole number of blocks.
  std::string image(3000, '\xFF');
  // A fixed seed makes the image the same on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // 3000 + 2500 = 5500 bytes in all; the mask keeps one byte of each draw.
  for (int i = 0; i < 2500; ++i) image.push_back(static_cast<char>(random() & 0xFF));
  std::ofstream(dir_ / "firmware.bin", std::ios::binary) << image;
  const CliRun upload = Cli({"upload", "--port", port_, "--address", "1", (dir_ / "firmware.bin").string()});
  EXPECT_EQ(upload.status, 0) << upload.out << upload.err;
  EXPECT_NE(upload.out.find("result 0"), std::string::npos) << upload.out;
  EXPECT_EQ(velmora::testing::ReadWholeFile(dir_ / "store" / "firmware.bin"), image) << "the image arrives byte for byte";
}

TEST_P(CliOverSer2net, ACutInTheMiddleOfAReadEndsWithTheUsualFailureAndNoHang) {
  const std::string file = (dir_ / "device.ini").string();
  // Spawned rather than run to its end, so the test can stop the server while the read is under
  // way.
  const pid_t cli = Spawn(VELMORA_CLI_BINARY, {"read", "--port", port_, "--time", "3000", "--address", "1", "--out", file},
                          dir_ / "stdout", dir_ / "stderr");
  ASSERT_GT(cli, 0);
  // The read starts right after the scan reports.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (velmora::testing::ReadWholeFile(dir_ / "stderr").find("scan: 2 devices") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_NE(velmora::testing::ReadWholeFile(dir_ / "stderr").find("scan: 2 devices"), std::string::npos) << velmora::testing::ReadWholeFile(dir_ / "stderr");
  server_->Stop();  // the serial server goes away mid-read

  // The 30 s bound turns a hang into a failed expectation instead of a stuck test.
  EXPECT_EQ(WaitForChild(cli, 30s), 1) << "exit 1, not a hang";
  const std::string err = velmora::testing::ReadWholeFile(dir_ / "stderr");
  EXPECT_NE(err.find("the port went away"), std::string::npos) << err;
  EXPECT_NE(err.find("Synchronize from device fail"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(file)) << "no parameter file from half a read";
}

TEST_P(CliOverSer2net, APortClosedAndOpenedAgainAtOnceOpens) {
  // The console's probe opens each port, closes it and opens the first again at
  // once; ser2net still holds its side of the first connection for a moment.
  velmora::AnyPort line;
  for (int i = 0; i < 3; ++i) {
    const velmora::OpenResult opened = line.Open(port_, 115200);
    EXPECT_TRUE(opened) << i << ": " << velmora::DescribePortError(opened.error);
    line.Close();
  }
}

// Runs every test once per mode; the name generator gives the Raw and Rfc2217 suffixes.
INSTANTIATE_TEST_SUITE_P(Modes, CliOverSer2net,
                         ::testing::Values(Ser2netServer::Mode::kRaw, Ser2netServer::Mode::kTelnet),
                         [](const auto& info) {
                           return info.param == Ser2netServer::Mode::kRaw ? std::string("Raw")
                                                                           : std::string("Rfc2217");
                         });

}  // namespace
