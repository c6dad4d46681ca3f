// velmora-cli's dump, import and update, run as a user runs them, against the
// emulator in this process on a pseudo-terminal so that its stores can be read
// afterwards; Ctrl-C during a read, Ctrl-C and SIGTERM during an upload. (The
// commands that need no upload run in virtual time: device_commands_test.cpp.)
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
#include "model/parameter_file.h"
#include "sim/effects_image.h"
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

TEST(CliFileCommands, DumpImportAndUpdateAreByteIdenticalInTheEmulatorsStore) {
  velmora::testing::ScratchDir dir("cli-files");
  const fs::path store = dir.path() / "store";
  fs::create_directory(store);
  EmulatedLine line({LineDevice("Rack", 0x31, 1, 1)}, store.string(), sim::EffectsShape{64, 4});
  line.Run();
  const std::string tty = line.tty();

  // The dump: four blocks of 64 bytes, as the device hands them out.
  CliRun run = Cli(dir.path(), {"dump", "--port", tty, "--time", "1500", "--device", "Rack", "--blocks", "4",
                                "--out", (dir.path() / "effects").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string dump = velmora::testing::ReadWholeFile(dir.path() / "effects.bin");
  std::string expected;
  for (int block = 0; block < 4; ++block) {
    const Bytes data = sim::EffectsBlock(line.line().device(1)->chip_id(), block, 64);
    expected.append(data.begin(), data.end());
  }
  EXPECT_EQ(dump, expected);

  // The dump goes back as a parameter image; firmware from a read-only file.
  run = Cli(dir.path(), {"import", "--port", tty, "--time", "1500", "--device", "1020304050607031",
                         (dir.path() / "effects.bin").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Import Parameter Success\n");
  EXPECT_EQ(velmora::testing::ReadWholeFile(store / "effects.bin"), dump);

  const fs::path firmware = dir.path() / "firmware.bin";
  WriteFile(firmware, 5000, 7);
  fs::permissions(firmware, fs::perms::owner_read);
  run = Cli(dir.path(), {"update", "--port", tty, "--time", "1500", "--device", "Rack", firmware.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Update Success\n");
  EXPECT_EQ(velmora::testing::ReadWholeFile(store / "firmware.bin"), velmora::testing::ReadWholeFile(firmware));
}

TEST(CliFileCommands, UpdateIsRefusedUnlessTheNamedDeviceIsAloneAndAnUnpluggedUploadFails) {
  velmora::testing::ScratchDir dir("cli-files");
  EmulatedLine line({LineDevice("One", 0x41, 1, 1), LineDevice("Two", 0x42, 1, 1)});
  line.Run();
  const std::string tty = line.tty();
  const fs::path firmware = dir.path() / "fw.bin";
  WriteFile(firmware, 400000, 3);

  CliRun run = Cli(dir.path(), {"update", "--port", tty, "--time", "2000", "--device", "One", firmware.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Only one device can be online when upgrade"), std::string::npos) << run.err;

  ASSERT_EQ(line.Control("unplug 2"), "ok");
  run = Cli(dir.path(), {"update", "--port", tty, "--time", "1500", "--device", "Two", firmware.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Is an other devie"), std::string::npos) << run.err;

  // Pulled out once the upload runs: the failure, and the line still works.
  run = Cli(dir.path(), {"update", "--port", tty, "--time", "1500", "--device", "One", firmware.string()}, 0,
            [&](pid_t) {
              WaitForText(dir.path() / "stderr", "scan:");
              std::this_thread::sleep_for(std::chrono::milliseconds(1500));
              line.Control("unplug 1");
            });
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "Update Fail\n");
  ASSERT_EQ(line.Control("plug 1"), "ok");
  run = Cli(dir.path(), {"scan", "--port", tty, "--time", "1500"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\tOne\t"), std::string::npos) << run.out;
}

struct CancelCase {
  const char* what;
  std::vector<std::string> args;  // after --port
  int signal;
  std::string out;                // the result line
  std::string err;                // a part of what stderr says
};

// Ctrl-C or SIGTERM while the image goes out: the upload is cancelled
// safely (the device told with CAN CAN, so it leaves its receiver at once),
// nothing is stored, status 130 with the cancel said, and the line works.
TEST(CliFileCommands, AnInterruptedUploadIsCancelledSafelyWithStatus130) {
  velmora::testing::ScratchDir dir("cli-cancel");
  const fs::path store = dir.path() / "store";
  fs::create_directory(store);
  EmulatedLine line({LineDevice("Rack", 0x31, 1, 1)}, store.string());
  line.Run();
  const std::string tty = line.tty();
  const fs::path firmware = dir.path() / "fw.bin";
  WriteFile(firmware, 400 * 1024, 5);
  // The line is up and the device answers before the first upload, whose
  // mode command no scan precedes.
  const CliRun first = Cli(dir.path(), {"scan", "--port", tty, "--time", "1500"});
  ASSERT_EQ(first.status, 0) << first.err;

  const CancelCase cases[] = {
      {"upload, Ctrl-C", {"upload", "--port", tty, "--address", "1", firmware.string()}, SIGINT, "result -8\n",
       "it was not updated and stays in its boot loader"},
      {"upload of parameters, SIGTERM",
       {"upload", "--port", tty, "--address", "1", "--kind", "parameters", firmware.string()}, SIGTERM,
       "result -8\n", "it did not take the image"},
      {"update, SIGTERM", {"update", "--port", tty, "--time", "1500", "--device", "Rack", firmware.string()}, SIGTERM,
       "Update cancelled: the device was not updated and stays in its boot loader until firmware is sent to it "
       "whole\n",
       "cancelling the upload"},
      {"import, Ctrl-C", {"import", "--port", tty, "--time", "1500", "--device", "Rack", firmware.string()}, SIGINT,
       "Import cancelled: the device did not take the parameter image\n", "interrupted; the upload was cancelled"},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string status_after;
    const CliRun run = Cli(dir.path(), c.args, 0, [&](pid_t pid) {
      for (int i = 0; i < 600 && line.Control("status").find("receiving-upload") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // some blocks out
      kill(pid, c.signal);
    });
    status_after = line.Control("status");
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(status_after.find("receiving-upload"), std::string::npos) << status_after;
    EXPECT_TRUE(fs::is_empty(store));
    // The line carries frames at once.
    const CliRun scan = Cli(dir.path(), {"scan", "--port", tty, "--time", "1500"});
    EXPECT_EQ(scan.status, 0) << scan.err;
    EXPECT_NE(scan.out.find("\tRack\t"), std::string::npos) << scan.out;
  }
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
