// velmora-cli's dump, import, update and upload in this process on an emulated
// line in virtual time: what the devices received is compared byte for byte,
// and the unplug or the interruption lands at an exact instant of the upload.
// (Ctrl-C and SIGTERM reaching the real program: file_commands_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "in_process_cli.h"
#include "live_line.h"
#include "scratch_dir.h"
#include "sim/effects_image.h"
#include "whole_file.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPort = "/dev/ttyLine";

void WriteFile(const fs::path& path, std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed)) & 0xFF);
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(CliFileCommands, DumpImportAndUpdateAreByteIdenticalInTheEmulatorsStore) {
  ScratchDir dir("cli-files");
  InProcessCli cli;
  sim::LineOptions options;
  options.effects = sim::EffectsShape{64, 4};
  EmulatedLink& line = cli.AddLine(kPort, {LineDevice("Rack", 0x31, 1, 1)}, options);

  // The dump: four blocks of 64 bytes, as the device hands them out.
  CliResult run = cli.Run({"dump", "--port", kPort, "--time", "1500", "--device", "Rack", "--blocks", "4", "--out",
                           (dir.path() / "effects").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string dump = ReadWholeFile(dir.path() / "effects.bin");
  std::string expected;
  for (int block = 0; block < 4; ++block) expected += Text(sim::EffectsBlock(line.device(1).chip_id(), block, 64));
  EXPECT_EQ(dump, expected);

  // The dump goes back as a parameter image; firmware from a read-only file.
  run = cli.Run({"import", "--port", kPort, "--time", "1500", "--device", "1020304050607031",
                 (dir.path() / "effects.bin").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Import Parameter Success\n");
  ASSERT_EQ(line.delivered_uploads().size(), 1u);
  EXPECT_EQ(line.delivered_uploads()[0].device, 1);
  EXPECT_TRUE(line.delivered_uploads()[0].upload.complete) << line.delivered_uploads()[0].upload.reason;
  EXPECT_EQ(line.delivered_uploads()[0].upload.kind, sim::UploadKind::kParameters);
  EXPECT_EQ(line.delivered_uploads()[0].upload.file_name, "effects.bin");
  EXPECT_EQ(Text(line.delivered_uploads()[0].upload.data), dump);

  const fs::path firmware = dir.path() / "firmware.bin";
  WriteFile(firmware, 5000, 7);
  fs::permissions(firmware, fs::perms::owner_read);
  run = cli.Run({"update", "--port", kPort, "--time", "1500", "--device", "Rack", firmware.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Update Success\n");
  ASSERT_EQ(line.delivered_uploads().size(), 2u);
  const sim::ReceivedUpload& got = line.delivered_uploads()[1].upload;
  EXPECT_TRUE(got.complete) << got.reason;
  EXPECT_EQ(got.kind, sim::UploadKind::kFirmware);
  EXPECT_EQ(got.file_name, "firmware.bin");
  EXPECT_EQ(Text(got.data), ReadWholeFile(firmware));
}

TEST(CliFileCommands, UpdateIsRefusedUnlessTheNamedDeviceIsAloneAndAnUnpluggedUploadFails) {
  ScratchDir dir("cli-files");
  InProcessCli cli;
  EmulatedLink& line = cli.AddLine(kPort, {LineDevice("One", 0x41, 1, 1), LineDevice("Two", 0x42, 1, 1)});
  const fs::path firmware = dir.path() / "fw.bin";
  WriteFile(firmware, 400000, 3);

  CliResult run = cli.Run({"update", "--port", kPort, "--time", "2000", "--device", "One", firmware.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Only one device can be online when upgrade"), std::string::npos) << run.err;

  ASSERT_EQ(line.Control("unplug 2"), "ok");
  run = cli.Run({"update", "--port", kPort, "--time", "1500", "--device", "Two", firmware.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Is an other devie"), std::string::npos) << run.err;
  EXPECT_TRUE(line.delivered_uploads().empty());

  // Pulled out once the upload runs (its tenth block out): the failure, and
  // the line still works.
  bool unplugged = false;
  run = cli.Run({"update", "--port", kPort, "--time", "1500", "--device", "One", firmware.string()},
                [&](std::int64_t, std::string_view, std::string_view) {
                  if (unplugged || line.upload_blocks_sent() < 10) return;
                  EXPECT_EQ(line.Control("unplug 1"), "ok");
                  unplugged = true;
                });
  ASSERT_TRUE(unplugged);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "Update Fail\n");
  for (const auto& delivered : line.delivered_uploads()) EXPECT_FALSE(delivered.upload.complete);
  ASSERT_EQ(line.Control("plug 1"), "ok");
  run = cli.Run({"scan", "--port", kPort, "--time", "1500"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\tOne\t"), std::string::npos) << run.out;
}

struct InterruptCase {
  const char* what;
  std::vector<std::string> args;  // after the port
  std::string out;                // the result line
  std::string err;                // a part of what stderr says
};

// Interrupted while the image goes out (the flag Ctrl-C and SIGTERM set,
// raised at an instant inside the upload): the upload is cancelled safely
// (the device told with CAN CAN, so it leaves its receiver at once), nothing
// is kept, status 130 with the cancel said, and the line works.
TEST(CliFileCommands, AnInterruptedUploadIsCancelledSafelyWithStatus130) {
  ScratchDir dir("cli-cancel");
  InProcessCli cli;
  EmulatedLink& line = cli.AddLine(kPort, {LineDevice("Rack", 0x31, 1, 1)});
  const fs::path firmware = dir.path() / "fw.bin";
  WriteFile(firmware, 400 * 1024, 5);
  const CliResult first = cli.Run({"scan", "--port", kPort, "--time", "1500"});
  ASSERT_EQ(first.status, 0) << first.err;

  const InterruptCase cases[] = {
      {"upload", {"upload", "--address", "1", firmware.string()}, "result -8\n",
       "it was not updated and stays in its boot loader"},
      {"upload of parameters", {"upload", "--address", "1", "--kind", "parameters", firmware.string()},
       "result -8\n", "it did not take the image"},
      {"update", {"update", "--time", "1500", "--device", "Rack", firmware.string()},
       "Update cancelled: the device was not updated and stays in its boot loader until firmware is sent to it "
       "whole\n",
       "cancelling the upload"},
      {"import", {"import", "--time", "1500", "--device", "Rack", firmware.string()},
       "Import cancelled: the device did not take the parameter image\n", "interrupted; the upload was cancelled"},
  };
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {c.args[0], "--port", kPort};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    const std::size_t delivered_before = line.delivered_uploads().size();
    std::uint32_t blocks_at_interrupt = 0;
    const CliResult run = cli.Run(args, [&](std::int64_t, std::string_view, std::string_view) {
      if (blocks_at_interrupt != 0 || line.upload_blocks_sent() < 5) return;  // some blocks out
      EXPECT_NE(line.Control("status").find("receiving-upload"), std::string::npos);
      blocks_at_interrupt = line.upload_blocks_sent();
      InterruptCli();
    });
    const std::string status_after = line.Control("status");
    ASSERT_NE(blocks_at_interrupt, 0u);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(status_after.find("receiving-upload"), std::string::npos) << status_after;
    for (std::size_t i = delivered_before; i < line.delivered_uploads().size(); ++i)
      EXPECT_FALSE(line.delivered_uploads()[i].upload.complete);
    // The line carries frames at once.
    const CliResult scan = cli.Run({"scan", "--port", kPort, "--time", "1500"});
    EXPECT_EQ(scan.status, 0) << scan.err;
    EXPECT_NE(scan.out.find("\tRack\t"), std::string::npos) << scan.out;
  }
}

}  // namespace
}  // namespace velmora::testing
