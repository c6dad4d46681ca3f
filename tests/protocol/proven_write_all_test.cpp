// The proven write-all on the emulated line, in virtual time: written fast,
// read back at the same pace, what differs rewritten once at design timing
// and read back again; success only when the device holds every parameter.
#include <gtest/gtest.h>

#include <string>

#include "emulated_console.h"
#include "live_line.h"
#include "model/record_comparison.h"
#include "protocol/held_record.h"
#include "protocol/proven_write_all_job.h"
#include "protocol/catalogue_opcodes.h"
#include "protocol/read_back_job.h"

namespace velmora::protocol {
namespace {

using testing::EmulatedConsole;
using testing::LineDevice;

// A record whose values all fit their fields and differ from the device's defaults.
void FillRecord(DeviceRecord& r) {
  for (int side = 0; side < 2; ++side)
    for (std::size_t c = 0; c < 2; ++c) {
      r.gain[side][c] = -1200 + static_cast<int>(c) * 100;
      r.delay[side][c] = 300 + static_cast<int>(c);
      for (std::size_t b = 0; b < kBands; ++b) {
        r.equalizer_enable[side][c][b] = b % 2 == 0;
        r.equalizer_gain[side][c][b] = static_cast<int>(b) * 10 - 150;
      }
    }
  for (std::size_t c = 0; c < 2; ++c) {
    r.limit_enable[c] = true;
    r.limit_start_gate[c] = -10;
    r.limit_release_time[c] = 100;
  }
}

struct ProvenCase {
  const char* name;
  bool fast;
  std::int64_t unplug_at_ms;  // virtual time after the start; -1: none
  std::uint8_t ignored_opcode;  // a write the device hears but never applies; 0: none
  bool succeeds;
  int rewrites;  // 1 yes, 0 no, -1 either (an unplug that meets a status read costs the chunk instead)
};

TEST(ProvenWriteAll, EndsProvenAfterOneRewriteOrFailsNamingWhatDiffers) {
  const ProvenCase cases[] = {
      {"healthy, fast", true, -1, 0, true, 0},
      {"healthy, design", false, -1, 0, true, 0},
      {"unplugged 0.3 s inside the first chunk, design", false, 500, 0, true, 1},
      {"unplugged 0.3 s later in the write, design", false, 2500, 0, true, -1},
      {"unplugged 0.3 s later still, design", false, 4700, 0, true, -1},
      {"unplugged 0.3 s in the write, fast", true, 100, 0, true, -1},
      {"unplugged 0.3 s in the read-back, fast", true, 900, 0, true, -1},
      {"limiter frames never applied", true, -1, 0x1F, false, 1},
  };
  for (const ProvenCase& c : cases) {
    SCOPED_TRACE(c.name);
    sim::DeviceSetup setup = LineDevice("Rack", 0x61, 2, 2);
    if (c.ignored_opcode) setup.faults.ignored_opcodes.insert(c.ignored_opcode);
    EmulatedConsole console({setup});
    console.ScanFor(1);
    ASSERT_EQ(console.devices.size(), 1u);
    console.settings.fast_mode = c.fast;
    console.settings.verify_after_write = true;
    DeviceRecord& device = console.devices[0];
    FillRecord(device);

    TransferSequence& sequence = console.flows.sequence();
    const std::int64_t start = console.timers.NowMs();
    sequence.Start(kWriteAllPreDelayMs, SequenceKind::kWriteAll, device);
    bool unplugged = false, plugged = c.unplug_at_ms < 0;
    console.RunUntil(
        [&] {
          const std::int64_t t = console.timers.NowMs() - start;
          if (!unplugged && c.unplug_at_ms >= 0 && t >= c.unplug_at_ms) {
            unplugged = true;
            console.link.Control("unplug 1");
          }
          if (unplugged && !plugged && t >= c.unplug_at_ms + 300) {
            plugged = true;
            console.link.Control("plug 1");
          }
          return sequence.done();
        },
        300000);
    ASSERT_TRUE(sequence.done());
    const auto* job = dynamic_cast<const ProvenWriteAllJob*>(sequence.job());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(!sequence.failed(), c.succeeds) << static_cast<int>(sequence.failure());
    if (c.rewrites >= 0) {
      EXPECT_EQ(!job->first_differences().empty(), c.rewrites == 1);
    }
    if (c.succeeds) {
      // What the device holds, read afresh: exactly the record.
      sequence.Start(kWriteAllPreDelayMs, device, std::make_unique<ReadBackJob>(console.settings, device));
      ASSERT_TRUE(console.RunUntil([&] { return sequence.done(); }, 120000));
      ASSERT_FALSE(sequence.failed());
      const auto* read = dynamic_cast<const ReadBackJob*>(sequence.job());
      ASSERT_NE(read, nullptr);
      EXPECT_TRUE(CompareWrittenParameters(device, read->read_back()).empty());
      continue;
    }
    EXPECT_EQ(sequence.failure(), SequenceFailure::kReadBackDiffers);
    ASSERT_FALSE(job->differences().empty());
    for (const ParameterDifference& d : job->differences())
      EXPECT_NE(DifferenceText(d, 1).find("limiter"), std::string::npos) << DifferenceText(d, 1);
  }
}

// What a failed verify names and what a comparison of the same two sets names
// (`velmora-cli diff`, the Compare dialog) are one list, whichever side the
// comparison takes first: the record has a route off where the device has it
// on (same level), one on where the device has it off, and a level of its own
// behind a route both have on.
TEST(ProvenWriteAll, AFailedVerifyNamesWhatTheComparisonOfTheSameStateNames) {
  for (const std::uint8_t ignored : {op::kWriteMatrixRow, op::kWriteLimiter, op::kWriteEqBand}) {
    SCOPED_TRACE(static_cast<int>(ignored));
    sim::DeviceSetup setup = LineDevice("Rack", 0x63, 2, 2);
    setup.faults.ignored_opcodes.insert(ignored);
    EmulatedConsole console({setup});
    console.ScanFor(1);
    ASSERT_EQ(console.devices.size(), 1u);
    console.settings.fast_mode = true;
    console.settings.verify_after_write = true;
    DeviceRecord& device = console.devices[0];
    TransferSequence& sequence = console.flows.sequence();
    ASSERT_TRUE(console.RunSequence(SequenceKind::kReadAll, device));
    FillRecord(device);
    device.router_enable[0][0] = false;  // the device's own level (100) stays behind it
    device.router_enable[0][1] = true;
    device.router[0][1] = 40;
    device.router[1][1] = 30;

    sequence.Start(kWriteAllPreDelayMs, SequenceKind::kWriteAll, device);
    ASSERT_TRUE(console.RunUntil([&] { return sequence.done(); }, 300000));
    const auto* job = dynamic_cast<const ProvenWriteAllJob*>(sequence.job());
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(sequence.failure(), SequenceFailure::kReadBackDiffers);
    const std::vector<ParameterDifference> verified = job->differences();

    sequence.Start(kWriteAllPreDelayMs, device, std::make_unique<ReadBackJob>(console.settings, device));
    ASSERT_TRUE(console.RunUntil([&] { return sequence.done(); }, 120000));
    ASSERT_FALSE(sequence.failed());
    const DeviceRecord held = dynamic_cast<const ReadBackJob*>(sequence.job())->read_back();
    const auto record_first = CompareAsWritten(device, held, console.settings);
    EXPECT_EQ(record_first, verified);
    const auto device_first = CompareAsWritten(held, device, console.settings);
    ASSERT_EQ(device_first.size(), verified.size());
    for (std::size_t i = 0; i < verified.size(); ++i) {
      EXPECT_EQ(device_first[i].parameter, verified[i].parameter) << i;
      EXPECT_EQ(device_first[i].channel, verified[i].channel) << i;
      EXPECT_EQ(device_first[i].index, verified[i].index) << i;
      EXPECT_EQ(device_first[i].first, verified[i].second) << i;
    }
  }
}

TEST(ProvenWriteAll, ADeviceRememberedForDesignTimingStartsThereAndTheRewriteSlowsDown) {
  EmulatedConsole console({LineDevice("Rack", 0x62, 1, 1)});
  console.ScanFor(1);
  ASSERT_EQ(console.devices.size(), 1u);
  DeviceRecord& device = console.devices[0];
  console.settings.fast_mode = true;
  console.settings.verify_after_write = true;
  TransferSequence& sequence = console.flows.sequence();
  sequence.Start(kWriteAllPreDelayMs, SequenceKind::kWriteAll, device);
  EXPECT_TRUE(sequence.fast());
  ASSERT_TRUE(console.RunUntil([&] { return sequence.done(); }, 120000));
  EXPECT_FALSE(sequence.failed());

  RememberDesignTiming(console.settings, device.chip_id, std::nullopt);
  sequence.Start(kWriteAllPreDelayMs, SequenceKind::kWriteAll, device);
  EXPECT_FALSE(sequence.fast());
  ASSERT_TRUE(console.RunUntil([&] { return sequence.done(); }, 120000));
  EXPECT_FALSE(sequence.failed());
  EXPECT_FALSE(sequence.fell_back());  // design timing from the start: no notice
}

}  // namespace
}  // namespace velmora::protocol
