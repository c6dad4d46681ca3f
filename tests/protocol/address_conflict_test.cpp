// Two devices answering one address, on the emulated line: a scan while two
// devices were off the line gives the third their address, and plugging them
// back makes every answer at that address collide. The read and the effects
// dump say so (SequenceFailure::kAddressConflict, the record's SyncState) and
// never take it for a device too slow for fast mode; a device that is merely
// silent fails as before, with the fall-back notice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulated_console.h"
#include "live_line.h"
#include "protocol/effects_dump_job.h"
#include "protocol/meter_poll.h"
#include "protocol/proven_write_all_job.h"
#include "protocol/transfer_sequence.h"

namespace velmora::protocol {
namespace {

using testing::LineDevice;

struct Console : testing::EmulatedConsole {
  using EmulatedConsole::EmulatedConsole;
  void OnFastModeFallback(SequenceKind, const DeviceRecord&) override { ++fallbacks; }
  void OnAddressConflict(const DeviceRecord&) override { ++conflicts; }
  int fallbacks = 0;
  int conflicts = 0;  // said by the meter poll
};

enum class Line { kConflict, kSilent };
enum class Job { kRead, kDump, kVerifiedWrite, kMeters };

struct ConflictCase {
  const char* name;
  Line line;
  Job job;
  SequenceFailure failure;  // of the sequence; kNone for the meters
  SyncState sync;
  int fallbacks;  // notices of a fall-back from fast mode
  int conflicts;  // notices of the meter poll
};

class AddressConflict : public ::testing::TestWithParam<ConflictCase> {};

int NumberWithAddress(Console& c, std::uint8_t address) {
  for (int n = 1; n <= 3; ++n)
    if (c.link.device(n).address() == address) return n;
  return 0;
}

TEST_P(AddressConflict, IsSaidAsSuchAndNeverAsAFastModeFallBack) {
  const ConflictCase& c = GetParam();
  Console console({LineDevice("DSP-1", 1, 2, 2), LineDevice("DSP-2", 2, 2, 2), LineDevice("DSP-3", 3, 2, 2)});
  console.ScanFor(3);
  ASSERT_EQ(console.devices.size(), 3u);
  if (c.line == Line::kConflict) {
    // The holder of address 1 and one other leave; the rescan gives the third address 1.
    const int first = NumberWithAddress(console, 1);
    const int other = first % 3 + 1;
    ASSERT_EQ(console.link.Control("unplug " + std::to_string(first)), "ok");
    ASSERT_EQ(console.link.Control("unplug " + std::to_string(other)), "ok");
    console.ScanFor(1);
    ASSERT_EQ(console.devices.size(), 1u);
    ASSERT_EQ(console.link.Control("plug " + std::to_string(first)), "ok");
    ASSERT_EQ(console.link.Control("plug " + std::to_string(other)), "ok");
  } else {
    ASSERT_EQ(console.link.Control("unplug " + std::to_string(NumberWithAddress(console, 1))), "ok");
  }
  DeviceRecord& device = console.devices[0];
  ASSERT_EQ(device.address, 1u);
  console.settings.fast_mode = true;
  console.link.SetTiming(LinkTiming::Fast());

  TransferSequence& sequence = console.flows.sequence();
  switch (c.job) {
    case Job::kRead:
      EXPECT_FALSE(console.RunSequence(SequenceKind::kReadAll, device));
      break;
    case Job::kDump:
      sequence.Start(kEffectsDumpPreDelayMs, device, std::make_unique<EffectsDumpJob>(4));
      console.RunUntil([&] { return sequence.done(); }, 60000);
      break;
    case Job::kVerifiedWrite:
      sequence.Start(0, device, std::make_unique<ProvenWriteAllJob>(console.settings));
      console.RunUntil([&] { return sequence.done(); }, 120000);
      break;
    case Job::kMeters: {
      // Noise garbles some answers; only polls garbled through and through,
      // several in a row, make a conflict.
      console.flows.meters().Start();
      const int polls = 4 * MeterPoll::kConflictPolls;
      console.RunUntil([&] { return console.readings.size() >= static_cast<std::size_t>(polls); }, 60000);
      ASSERT_GE(console.readings.size(), static_cast<std::size_t>(polls));
      for (auto r = console.readings.rbegin(); r != console.readings.rend(); ++r)
        if (r->first == device.address) {
          EXPECT_FALSE(r->second);  // shown offline either way
          break;
        }
      EXPECT_EQ(device.sync, c.sync);
      EXPECT_EQ(console.conflicts, c.conflicts);
      return;
    }
  }
  EXPECT_TRUE(sequence.done() && sequence.failed());
  EXPECT_EQ(sequence.failure(), c.failure);
  EXPECT_EQ(device.sync, c.sync);
  EXPECT_EQ(console.fallbacks, c.fallbacks);
}

INSTANTIATE_TEST_SUITE_P(
    OnTheLine, AddressConflict,
    ::testing::Values(
        ConflictCase{"ReadOfTwoDevicesAtOneAddress", Line::kConflict, Job::kRead,
                     SequenceFailure::kAddressConflict, SyncState::kAddressConflict, 0, 0},
        ConflictCase{"DumpOfTwoDevicesAtOneAddress", Line::kConflict, Job::kDump,
                     SequenceFailure::kAddressConflict, SyncState::kAddressConflict, 0, 0},
        ConflictCase{"VerifiedWriteToTwoDevicesAtOneAddress", Line::kConflict, Job::kVerifiedWrite,
                     SequenceFailure::kAddressConflict, SyncState::kAddressConflict, 0, 0},
        ConflictCase{"MetersOfTwoDevicesAtOneAddress", Line::kConflict, Job::kMeters, SequenceFailure::kNone,
                     SyncState::kAddressConflict, 0, 1},
        // Silence is no sign of a device too slow for fast mode.
        ConflictCase{"ReadOfASilentDevice", Line::kSilent, Job::kRead, SequenceFailure::kNone,
                     SyncState::kNotRead, 0, 0},
        ConflictCase{"MetersOfASilentDevice", Line::kSilent, Job::kMeters, SequenceFailure::kNone,
                     SyncState::kNotRead, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddressConflictText, NamesTheDeviceTheAddressAndTheRemedyInBothLanguages) {
  const std::string english = AddressConflictText(1, "DSP-1", 1);
  EXPECT_NE(english.find("two devices answer address 1 (DSP-1)"), std::string::npos) << english;
  EXPECT_NE(english.find("Scan the line again"), std::string::npos);
  EXPECT_EQ(english.find("fast mode"), std::string::npos);
  EXPECT_NE(AddressConflictText(0, "DSP-1", 1).find("重新扫描"), std::string::npos);
}

}  // namespace
}  // namespace velmora::protocol
