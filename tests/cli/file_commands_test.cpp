// velmora-cli run as a user runs it, against the emulator in this process on a
// pseudo-terminal: the signals themselves reaching the program, SIGTERM during
// an upload and Ctrl-C during a read. (The commands and where an interruption
// lands run in virtual time: device_commands_test.cpp, upload_commands_test.cpp.)
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "live_line.h"
#include "whole_file.h"
#include "child_process.h"
#include "scratch_dir.h"

extern char** environ;

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

using CliRun = ChildRun;

// Runs velmora-cli to its end. `on_running` is called once after `after_ms`
// with the running program's pid (to interrupt it, to unplug a device).
CliRun Cli(const fs::path& dir, std::vector<std::string> args, int after_ms = -1,
           const std::function<void(pid_t)>& on_running = {}) {
  if (!on_running) return RunChild(VELMORA_CLI_BINARY, dir, std::move(args));
  return RunChild(VELMORA_CLI_BINARY, dir, std::move(args), [&](pid_t pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    on_running(pid);
  });
}

// Waits until `file` exists (the scan is over once the CLI says so).
void WaitForText(const fs::path& file, const std::string& text) {
  for (int i = 0; i < 400 && velmora::testing::ReadWholeFile(file).find(text) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

void WriteFile(const fs::path& path, std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed)) & 0xFF);
  std::ofstream(path, std::ios::binary) << bytes;
}

// SIGTERM reaching the program while the image goes out (the handler Ctrl-C
// shares): the upload is cancelled safely (the device told with CAN CAN, so it
// leaves its receiver at once), nothing is stored, status 130 with the cancel
// said, and the line works. (Every command's cancel, in virtual time:
// upload_commands_test.cpp.)
TEST(CliCommandLine, ASignalDuringAnUploadCancelsItSafelyWithStatus130) {
  velmora::testing::ScratchDir dir("cli-cancel");
  const fs::path store = dir.path() / "store";
  fs::create_directory(store);
  EmulatedLine line({LineDevice("Rack", 0x31, 1, 1)}, store.string());
  line.Run();
  const std::string tty = line.tty();
  const fs::path firmware = dir.path() / "fw.bin";
  WriteFile(firmware, 100 * 1024, 5);
  // The line is up and the device answers before the upload, whose mode
  // command no scan precedes.
  const CliRun first = Cli(dir.path(), {"scan", "--port", tty, "--time", "1500", "--expect", "1"});
  ASSERT_EQ(first.status, 0) << first.err;

  const CliRun run = Cli(dir.path(), {"upload", "--port", tty, "--address", "1", firmware.string()}, 0, [&](pid_t pid) {
    for (int i = 0; i < 600 && line.Control("status").find("receiving-upload") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // A separate process on a real pty shows no block count: a short wait lets
    // some blocks go out, so the signal lands inside the transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
  });
  const std::string status_after = line.Control("status");
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_EQ(run.out, "result -8\n");
  EXPECT_NE(run.err.find("it was not updated and stays in its boot loader"), std::string::npos) << run.err;
  EXPECT_EQ(status_after.find("receiving-upload"), std::string::npos) << status_after;
  EXPECT_TRUE(fs::is_empty(store));
  // The line carries frames at once.
  const CliRun scan = Cli(dir.path(), {"scan", "--port", tty, "--time", "1500", "--expect", "1"});
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_NE(scan.out.find("\tRack\t"), std::string::npos) << scan.out;
}

// Ctrl-C reaching the program during a read: it ends at once with status 130
// and leaves no file (the signal and the program's own exit; where the
// interruption lands is checked in virtual time in device_commands_test.cpp).
TEST(CliCommandLine, CtrlCEndsAReadWithStatus130AndNoFile) {
  velmora::testing::ScratchDir dir("cli-files");
  EmulatedLine line({LineDevice("Big", 0x81, 8, 8)});
  line.Run();
  const fs::path out = dir.path() / "big.ini";
  // At design timing the read takes half a minute: the interrupt lands inside it.
  const CliRun run = Cli(dir.path(), {"read", "--port", line.tty(), "--time", "1500", "--design-timing", "--device",
                                      "Big", "--out", out.string()},
                         0, [&](pid_t pid) {
                           WaitForText(dir.path() / "stderr", "scan:");
                           std::this_thread::sleep_for(std::chrono::milliseconds(2000));
                           kill(pid, SIGINT);
                         });
  EXPECT_EQ(run.status, 130);
  EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Synchronize from device fail"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace velmora::testing
