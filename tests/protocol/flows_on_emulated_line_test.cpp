// What the device flows make of real devices: the emulator's line in this
// process behind the link engine's transaction, in virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "emulated_console.h"
#include "live_line.h"
#include "model/offline_devices.h"
#include "model/parameter_file.h"
#include "protocol/meter_poll.h"
#include "protocol/timer_request_id.h"
#include "scratch_dir.h"
#include "whole_file.h"

namespace velmora::protocol {
namespace {

using testing::EmulatedConsole;
using testing::LineDevice;

// A device's store filled with values the wire carries both ways.
sim::ParameterSet RandomStore(std::uint64_t seed) {
  // The generator is seeded, so a given seed yields the same store on every run; the tests here
  // use seeds 11, 23 and 31.
  std::mt19937_64 random(seed);
  // pick draws uniformly from the closed range lo..hi, so pick(0, 1) gives 0 or 1 and flag turns
  // that into a bool.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto flag = [&] { return pick(0, 1) == 1; };
  // Each band gets an enable flag, a gain in -1200..1200, a frequency in 20..20000, a Q in
  // 50..12800 and a type code from the three below.
  auto fill_eq = [&](std::array<sim::EqBand, sim::kEqBands>& eq) {
    // ExpectedRecord reads a type code of 0 as 1, so a band drawn with 0 reads back as type 1
    // while 6 and 7 pass through unchanged.
    const int types[] = {0, 6, 7};
    for (sim::EqBand& b : eq)
      b = {flag(), pick(-1200, 1200), pick(20, 20000), pick(50, 12800), types[pick(0, 2)]};
  };
  sim::ParameterSet set;
  for (sim::InputChannel& in : set.inputs) {
    // Gains are multiples of 10 from -6400 to 600, e.g. pick giving -12 stores -120.
    in.gain = pick(-640, 60) * 10;
    in.mute = flag();
    in.polarity = flag();
    in.delay_enable = flag();
    in.delay = pick(0, 2205);
    in.gate_enable = flag();
    in.gate_start = pick(-120, 50);
    in.gate_release = pick(-120, 50);
    fill_eq(in.eq);
    // Each input has eight route slots, matching the eight columns ExpectedRecord copies into
    // router and router_enable.
    for (std::size_t j = 0; j < 8; ++j) {
      in.route_enable[j] = flag();
      // A route switched off is given level 0, the same value ForgetLevelsOfRoutesOff puts in a
      // read-back record, so written and read records can agree.
      in.route_level[j] = in.route_enable[j] ? pick(0, 255) : 0;
    }
  }
  for (sim::OutputChannel& out : set.outputs) {
    out.gain = pick(-640, 60) * 10;
    out.mute = flag();
    out.polarity = flag();
    out.delay_enable = flag();
    out.delay = pick(0, 2205);
    fill_eq(out.eq);
    for (sim::Filter& f : out.filters) {
      // Type and slope come together from one of the first 20 entries of kFilterShapes, so every
      // pair drawn is one that table lists.
      const FilterShape shape = kFilterShapes[static_cast<std::size_t>(pick(0, 19))];
      f = {flag(), shape.type, shape.slope, pick(20, 20000)};
    }
    out.compressor_enable = flag();
    out.compressor_attack = pick(0, 5000);
    out.compressor_release = pick(0, 5000);
    // The threshold is drawn as 0..900 and ExpectedRecord stores its negation, e.g. 300 becomes a
    // start gate of -300.
    out.compressor_threshold = pick(0, 900);
    // The ratio is a multiple of 10 from 10 to 200, so ExpectedRecord's division by 10 is exact:
    // 70 becomes a ratio of 7.
    out.compressor_ratio_x10 = pick(1, 20) * 10;
    out.limiter_enable = flag();
    out.limiter_threshold = pick(-120, 50);
    out.limiter_release = pick(0, 255);
  }
  return set;
}

// What a full read must make of a store (no offsets configured).
DeviceRecord ExpectedRecord(DeviceRecord r, const sim::ParameterSet& set) {
  // Copies the first kBands bands of one channel into the record through its setters; side 0 is
  // the input side and side 1 the output side.
  auto eq = [&](int side, int c, const std::array<sim::EqBand, sim::kEqBands>& bands) {
    for (int b = 0; b < static_cast<int>(kBands); ++b) {
      const sim::EqBand& band = bands[static_cast<std::size_t>(b)];
      r.SetEqualizerEnable(side, c, b, band.enable);
      r.SetEqualizerGain(side, c, b, band.gain);
      r.SetEqualizerFrequence(side, c, b, band.frequency);
      r.SetEqualizerQ(side, c, b, band.q);
      r.SetEqualizerType(side, c, b, band.type_code == 0 ? 1 : band.type_code);
    }
  };
  // Only as many channels as the record says are filled, so a 2 x 2 device takes inputs 0 and 1 of
  // the store and leaves the rest out of the comparison.
  for (std::size_t c = 0; c < r.channel_count[0]; ++c) {
    const sim::InputChannel& in = set.inputs[c];
    r.gain[0][c] = in.gain;
    r.mute[0][c] = in.mute;
    r.polarity[0][c] = in.polarity;
    r.delay_enable[0][c] = in.delay_enable;
    r.delay[0][c] = in.delay;
    // Noise-gate fields are indexed by channel alone and are filled for inputs only.
    r.noise_gate_enable[c] = in.gate_enable;
    r.noise_gate_start_gate[c] = in.gate_start;
    r.noise_gate_release_gate[c] = in.gate_release;
    eq(0, static_cast<int>(c), in.eq);
    for (std::size_t j = 0; j < 8; ++j) {
      r.router_enable[c][j] = in.route_enable[j];
      r.router[c][j] = in.route_level[j];
    }
  }
  for (std::size_t c = 0; c < r.channel_count[1]; ++c) {
    const sim::OutputChannel& out = set.outputs[c];
    r.gain[1][c] = out.gain;
    r.mute[1][c] = out.mute;
    r.polarity[1][c] = out.polarity;
    r.delay_enable[1][c] = out.delay_enable;
    r.delay[1][c] = out.delay;
    eq(1, static_cast<int>(c), out.eq);
    // Outputs carry two filters each; both go through the record's setters with side 1.
    for (int f = 0; f < 2; ++f) {
      const sim::Filter& filter = out.filters[static_cast<std::size_t>(f)];
      r.SetFilterEnable(1, static_cast<int>(c), f, filter.enable);
      r.SetFilterType(1, static_cast<int>(c), f, filter.type);
      r.SetFilterSlope(1, static_cast<int>(c), f, filter.slope);
      r.SetFilterFrequence(1, static_cast<int>(c), f, filter.frequency);
    }
    r.compressor_enable[c] = out.compressor_enable;
    r.compressor_start_time[c] = out.compressor_attack;
    r.compressor_release_time[c] = out.compressor_release;
    // The record keeps the compressor threshold as a negative start gate, the negation of the
    // store's positive value.
    r.compressor_start_gate[c] = -out.compressor_threshold;
    r.compressor_ratio[c] = out.compressor_ratio_x10 / 10;
    r.limit_enable[c] = out.limiter_enable;
    r.limit_start_gate[c] = out.limiter_threshold;
    r.limit_release_time[c] = out.limiter_release;
  }
  return r;
}

// A record's whole processing set-up as parameter-file text, for comparing.
std::string ParameterText(const DeviceRecord& record) {
  // The file goes into a scratch folder and is read back whole, so two records compare as the
  // exact text the parameter-file writer produces.
  const velmora::testing::ScratchDir folder("flows");
  const auto path = folder / "record.ini";
  // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in functions
  // returning void.
  EXPECT_TRUE(WriteParameterFile(&record, path).ok);
  return velmora::testing::ReadWholeFile(path);
}

// The lines of two parameter texts that differ, "" when they are the same.
std::string DifferingLines(const DeviceRecord& got, const DeviceRecord& want) {
  // Both records go through the same writer, so only fields that writer emits take part in the
  // comparison.
  std::istringstream a(ParameterText(got)), b(ParameterText(want));
  std::string la, lb, differences;
  // A bitwise | makes both getline calls run every round; with || the second stream would not
  // advance while the first still had lines, and the loop runs until both have ended.
  while (static_cast<bool>(std::getline(a, la)) | static_cast<bool>(std::getline(b, lb))) {  // both advance
    if (la != lb) differences += "got " + la + ", want " + lb + "\n";
    // A getline that fails leaves its string untouched, so clearing makes an extra line in the
    // longer text show against an empty one, e.g. "got X, want ".
    la.clear();
    lb.clear();
  }
  return differences;
}

// A route switched off carries no level on the wire: the device keeps its own.
void ForgetLevelsOfRoutesOff(DeviceRecord& r) {
  // Both indices run to kChannels; every level whose route is off is set to 0, whatever was read.
  for (std::size_t i = 0; i < kChannels; ++i)
    for (std::size_t j = 0; j < kChannels; ++j)
      if (!r.router_enable[i][j]) r.router[i][j] = 0;
}

TEST(FlowsOnEmulatedLine, AFullReadOfASmallDeviceGivesTheEmulatorsStore) {
  // One emulated 2 x 2 device; its store is filled before the scan and the full read.
  EmulatedConsole console({LineDevice("Small", 1, 2, 2)});
  const sim::ParameterSet store = RandomStore(11);
  console.link.device(1).store().current() = store;
  // Renaming preset slot 4 makes the read fetch preset names; slot 0 stays "Factory", which the
  // last check expects.
  console.link.device(1).store().Rename(4, "Evening");
  console.ScanFor(1);
  ASSERT_EQ(console.devices.size(), 1u);
  DeviceRecord& device = console.devices[0];
  // The record as the scan left it is kept so that ExpectedRecord starts from it and fields a read
  // does not set come from the scan.
  const DeviceRecord before = device;

  ASSERT_TRUE(console.RunSequence(SequenceKind::kReadAll, device));
  // An empty result means the two parameter texts match line for line.
  EXPECT_EQ(DifferingLines(device, ExpectedRecord(before, store)), "");
  EXPECT_EQ(device.PresetName(4), "Evening");
  EXPECT_EQ(device.PresetName(0), "Factory");
}

TEST(FlowsOnEmulatedLine, WriteAllThenReadBackIsTheIdentity) {
  EmulatedConsole console({LineDevice("Small", 1, 2, 2)});
  console.ScanFor(1);
  ASSERT_EQ(console.devices.size(), 1u);
  DeviceRecord& device = console.devices[0];
  const DeviceRecord fresh = device;
  // Values the wire carries both ways; the record the pages would hold.
  const DeviceRecord written = ExpectedRecord(fresh, RandomStore(23));
  device = written;

  ASSERT_TRUE(console.RunSequence(SequenceKind::kWriteAll, device));
  // Resetting to the scanned record means any value present after the read-back must have come
  // from the device.
  device = fresh;
  ASSERT_TRUE(console.RunSequence(SequenceKind::kReadAll, device));
  // Off routes carry no level on the wire, so their levels are zeroed to match the zeros
  // RandomStore gave them.
  ForgetLevelsOfRoutesOff(device);
  EXPECT_EQ(DifferingLines(device, written), "");
}

// Fast mode on the emulated line: the same parameter file as a design read.
TEST(FlowsOnEmulatedLine, AFastReadGivesTheSameParameterFileAsADesignRead) {
  EmulatedConsole console({LineDevice("Tiny", 1, 1, 1)});
  // The store is set before the scan, so both reads below fetch the same values.
  console.link.device(1).store().current() = RandomStore(31);
  console.ScanFor(1);
  ASSERT_EQ(console.devices.size(), 1u);
  const DeviceRecord fresh = console.devices[0];

  ASSERT_TRUE(console.RunSequence(SequenceKind::kReadAll, console.devices[0]));
  const std::string design = ParameterText(console.devices[0]);
  // The second read starts from the same scanned record as the first.
  console.devices[0] = fresh;
  // Fast mode is switched both in the program settings and in the link's timing before the second
  // read.
  console.settings.fast_mode = true;
  console.link.SetTiming(LinkTiming::Fast());
  ASSERT_TRUE(console.RunSequence(SequenceKind::kReadAll, console.devices[0]));
  EXPECT_EQ(ParameterText(console.devices[0]), design);
}

TEST(FlowsOnEmulatedLine, AnUnpluggedDeviceGoesOfflineAtItsNextPoll) {
  EmulatedConsole console({LineDevice("Stays", 1, 1, 1), LineDevice("Leaves", 2, 1, 1)});
  console.ScanFor(2);
  ASSERT_EQ(console.devices.size(), 2u);
  const DeviceRecord* leaving = nullptr;
  // The device built with 2 shows it in chip_id[7], which picks out its record whatever address
  // the scan gave it.
  for (const DeviceRecord& r : console.devices)
    if (r.chip_id[7] == 2) leaving = &r;
  ASSERT_NE(leaving, nullptr);
  const std::uint32_t address = leaving->address;
  // Collects the online flags reported for the leaving device's address, in order, from reading
  // index from onwards.
  auto readings_of = [&](std::size_t from) {
    std::vector<bool> online;
    for (std::size_t i = from; i < console.readings.size(); ++i)
      if (console.readings[i].first == address) online.push_back(console.readings[i].second);
    return online;
  };

  console.flows.meters().Start();
  ASSERT_TRUE(console.RunUntil([&] { return readings_of(0).size() >= 2; }, 10000));
  // Before the unplug both polls of that device report it online.
  EXPECT_EQ(readings_of(0), (std::vector<bool>{true, true}));

  ASSERT_EQ(console.link.Control("unplug 2"), "ok");
  // Readings from this index on are the ones taken after the unplug.
  const std::size_t unplugged_at = console.readings.size();
  ASSERT_TRUE(console.RunUntil([&] { return readings_of(unplugged_at).size() >= 3; }, 10000));
  const auto after = readings_of(unplugged_at);
  // The request in flight when the cable was pulled may still be answered.
  EXPECT_FALSE(after[1]);
  EXPECT_FALSE(after[2]);
  // The other device stays online in every reading, before and after the unplug.
  for (const auto& [addr, online] : console.readings)
    if (addr != address) {
      EXPECT_TRUE(online);
    }
}

// File > New: a new design sent to a device passes sound. Pink noise on IN A
// shows on OUT 1's meter; the record's bare defaults (every route off, as a
// new design had before) leave OUT 1 at the noise floor.
TEST(FlowsOnEmulatedLine, ANewDesignSentToADevicePassesPinkNoiseFromInAToOut1) {
  // The same scenario runs twice, once with a new design and once with a bare record, each on a
  // fresh console.
  for (const bool new_design : {true, false}) {
    SCOPED_TRACE(new_design ? "new design" : "bare defaults");
    EmulatedConsole console({LineDevice("Stage", 1, 2, 2)});
    console.settings.config_energy_full = 0x40000000;  // the emulator's full scale
    console.settings.config_pink_noise_volume = 255;   // 0 dBFS
    console.ScanFor(1);
    ASSERT_EQ(console.devices.size(), 1u);
    DeviceRecord& device = console.devices[0];
    // Sent as Send to device sends it: the design's parameters, the device's identity.
    DeviceRecord design = new_design ? NewDesignRecord(2, 2, "New") : DeviceRecord(0, std::nullopt, 2, 2, "New");
    design.address = device.address;
    design.chip_id = device.chip_id;
    design.name = device.name;
    design.sync = device.sync;
    device = design;
    ASSERT_TRUE(console.RunSequence(SequenceKind::kWriteAll, device));

    const auto address = static_cast<std::uint8_t>(device.address);
    // Pink noise is switched on by handing the flows a packed timer request id for this address,
    // as a fired timer would.
    console.flows.OnTimer(TimerRequestId::PinkNoise(address, 0, true).Pack());
    console.flows.meters().Start();
    // Converts a meter energy stored in the record to dB using the settings' full scale set above.
    const auto level = [&](int side, int channel) {
      return MeterLevelDb(device.energy[static_cast<std::size_t>(side)][static_cast<std::size_t>(channel)],
                          console.settings);
    };
    // The input meter rising above -6 dB shows the noise reaches IN A before any output is
    // checked.
    ASSERT_TRUE(console.RunUntil([&] { return level(0, 0) > -6; }, 10000)) << level(0, 0);
    if (new_design) {
      EXPECT_TRUE(console.RunUntil([&] { return level(1, 0) > -6; }, 10000)) << level(1, 0);
      EXPECT_LT(level(1, 1), -60);  // IN B, silent, is OUT 2's
    } else {
      // A second poll after the noise: OUT 1 still at the floor.
      const std::size_t polls = console.readings.size();
      // Waits for two further poll readings, so OUT 1's meter has been read after the noise was
      // on.
      ASSERT_TRUE(console.RunUntil([&] { return console.readings.size() >= polls + 2; }, 10000));
      EXPECT_LT(level(1, 0), -60);
    }
  }
}

}  // namespace
}  // namespace velmora::protocol
