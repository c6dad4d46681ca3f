// A write-all ends proven or fails: a device off the line for 0.3 s inside a
// chunk of the write-all loses frames while the status read after the chunk
// still answers. velmora-cli write must then not say success with values
// missing: its read-back finds them, rewrites them once at design timing and
// proves the device holds the file. The commands run in this process on an
// emulated line in virtual time, the unplug at an exact instant after the
// scan; the device is read back afterwards with velmora-cli read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "in_process_cli.h"
#include "live_line.h"
#include "model/parameter_file.h"
#include "model/record_comparison.h"
#include "scratch_dir.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPort = "/dev/ttyRack";

// A 2 x 2 record whose every value its fields carry, unlike the device's defaults.
DeviceRecord FileRecord(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  DeviceRecord r(1, std::nullopt, 2, 2, "Rack");
  for (int side = 0; side < 2; ++side)
    for (std::size_t c = 0; c < 2; ++c) {
      r.gain[side][c] = pick(-640, 60) * 10;
      r.delay[side][c] = pick(0, 2205);
      r.delay_enable[side][c] = pick(0, 1) == 1;
      for (std::size_t b = 0; b < kBands; ++b) {
        r.equalizer_enable[side][c][b] = pick(0, 1) == 1;
        r.equalizer_gain[side][c][b] = pick(-1200, 1200);
        r.equalizer_frequence[side][c][b] = pick(20, 20000);
        r.equalizer_q[side][c][b] = pick(50, 12800);
      }
    }
  for (std::size_t c = 0; c < 2; ++c) {
    r.noise_gate_start_gate[c] = pick(-120, 0);
    r.limit_start_gate[c] = pick(-60, 20);
    r.limit_release_time[c] = pick(1, 255);
    r.compressor_start_gate[c] = pick(-600, 0);
    r.compressor_ratio[c] = pick(1, 100);
  }
  return r;
}

struct UnplugCase {
  const char* name;
  std::vector<std::string> mode;  // timing options
  int unplug_after_ms;            // after the scan's line
  // In fast mode the unplug may meet the read-back instead; a read-back that
  // fails is an honest failure ("what it holds is unknown"), never a success.
  bool may_fail_honestly;
};

TEST(CliWriteProof, AnUnplugInsideAChunkIsFoundByTheReadBackAndRewritten) {
  // At design timing a chunk of 20 frames takes about 1.1 s; these offsets
  // fall inside the first, third and fifth chunks. Fast mode runs the whole
  // write in well under a second, so its unplug meets the write or the read-back.
  const UnplugCase cases[] = {
      {"design, first chunk", {"--design-timing"}, 400, false},
      {"design, third chunk", {"--design-timing"}, 2600, false},
      {"design, fifth chunk", {"--design-timing"}, 5000, false},
      {"fast", {}, 150, true},
      {"fast, later", {}, 600, true},
  };
  for (const UnplugCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("cli-write-proof");
    InProcessCli cli;
    EmulatedLink& line = cli.AddLine(kPort, {LineDevice("Rack", 0x51, 2, 2)});
    const std::string tty = kPort;
    const DeviceRecord written = FileRecord(static_cast<std::uint64_t>(c.unplug_after_ms));
    const fs::path file = dir.path() / "set.ini";
    ASSERT_TRUE(WriteParameterFile(&written, file).ok);

    std::vector<std::string> args{"write", "--port", tty, "--time", "1000", "--address", "1"};
    args.insert(args.end(), c.mode.begin(), c.mode.end());
    args.push_back(file.string());
    std::int64_t scanned_at = -1, unplugged_at = -1;
    bool plugged = false;
    const CliResult run = cli.Run(args, [&](std::int64_t now, std::string_view, std::string_view err) {
      if (scanned_at < 0) {
        if (err.find("scan:") != std::string_view::npos) scanned_at = now;
      } else if (unplugged_at < 0 && now >= scanned_at + c.unplug_after_ms) {
        EXPECT_EQ(line.Control("unplug 1"), "ok");
        unplugged_at = now;
      } else if (unplugged_at >= 0 && !plugged && now >= unplugged_at + 300) {
        EXPECT_EQ(line.Control("plug 1"), "ok");
        plugged = true;
      }
    });
    // The design-timing write outlasts its unplug; a fast one may be over before it.
    if (!c.may_fail_honestly) {
      EXPECT_TRUE(plugged) << "the unplug fell after the write";
    }
    if (unplugged_at >= 0 && !plugged) {
      ASSERT_EQ(line.Control("plug 1"), "ok");
    }
    // Proven, or a failure; never success with values missing.
    if (run.status != 0 && c.may_fail_honestly) {
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find("unknown"), std::string::npos) << run.err;
      std::printf("[ figure ] %s: exit %d, an honest failure: %s", c.name, run.status, run.err.c_str());
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.err.find("verified"), std::string::npos) << run.err;
    const std::size_t rewritten = run.err.find("rewritten at design timing");
    std::printf("[ figure ] %s: exit %d, %s\n", c.name, run.status,
                rewritten == std::string::npos ? "proven at the first read-back" : "proven after the rewrite");

    const fs::path back = dir.path() / "back.ini";
    const CliResult read = cli.Run({"read", "--port", tty, "--time", "1000", "--address", "1", "--out", back.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    DeviceRecord held(1, std::nullopt, 2, 2, "Rack");
    ASSERT_TRUE(ReadParameterFile(&held, back).status.ok);
    const auto differences = CompareWrittenParameters(written, held);
    EXPECT_TRUE(differences.empty()) << differences.size() << " differ, first: "
                                     << (differences.empty() ? "" : DifferenceText(differences[0], 1));
  }
}

TEST(CliWriteProof, WithoutVerificationTheSuccessSaysTheWriteWasNotReadBack) {
  ScratchDir dir("cli-write-proof");
  InProcessCli cli;
  cli.AddLine(kPort, {LineDevice("Rack", 0x52, 2, 2)});
  const DeviceRecord written = FileRecord(7);
  const fs::path file = dir.path() / "set.ini";
  ASSERT_TRUE(WriteParameterFile(&written, file).ok);
  const CliResult run = cli.Run({"write", "--port", kPort, "--time", "1000", "--address", "1",
                                      "--no-verify", file.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("not read back"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("verified"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace velmora::testing
