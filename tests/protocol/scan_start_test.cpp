// The scan's start on the owner's timers, and a scan that ends once the
// devices it expects are known: on a scripted link and on the emulated line,
// in virtual time.
#include <gtest/gtest.h>

#include <algorithm>

#include "emulated_console.h"
#include "flow_rig.h"
#include "live_line.h"
#include "protocol/catalogue.h"

namespace velmora::protocol {
namespace {

using testing::EmulatedConsole;
using testing::FlowRig;
using testing::LineDevice;
using testing::Opcodes;

constexpr int kStartMs = ScanMachine::kScanBeginCount * ScanMachine::kScanBeginPauseMs;

TEST(ScanStart, SendsScanBeginTwiceFiveHundredMsApartThenRunsTheScanOnTheOwnersTimers) {
  FlowRig rig;
  ScanMachine& scan = rig.flows->scan();
  scan.BeginNewScan();
  scan.Launch();
  EXPECT_TRUE(scan.starting());
  EXPECT_FALSE(scan.finished());  // a wait on finished() covers the start too
  EXPECT_EQ(Opcodes(rig.link.sent), std::vector<std::uint8_t>{op::kScanBegin});
  rig.timers.Advance(ScanMachine::kScanBeginPauseMs - 1);
  EXPECT_EQ(rig.link.sent.size(), 1u);
  rig.timers.Advance(1);
  EXPECT_EQ(Opcodes(rig.link.sent), (std::vector<std::uint8_t>{op::kScanBegin, op::kScanBegin}));
  EXPECT_FALSE(rig.timers.IsArmed(timer_code::kScanStep));
  rig.timers.Advance(ScanMachine::kScanBeginPauseMs);
  // The pause after the second ScanBegin is over: the scan runs, its first
  // query one tick later.
  EXPECT_FALSE(scan.starting());
  EXPECT_FALSE(rig.timers.IsArmed(ScanMachine::kStartTimerId));
  EXPECT_TRUE(rig.timers.IsArmed(timer_code::kScanStep));
  EXPECT_EQ(rig.link.sent.size(), 2u);
  rig.timers.Advance(ScanMachine::kTickMs);
  EXPECT_EQ(Opcodes(rig.link.sent), (std::vector<std::uint8_t>{op::kScanBegin, op::kScanBegin, op::kScanQuery}));
  EXPECT_EQ(rig.timers.now_ms(), kStartMs + ScanMachine::kTickMs);
}

// Escape (or Ctrl-C) during the start: no second ScanBegin, no scan timer, one end.
TEST(ScanStart, AnAbortDuringTheStartEndsItWithoutAScan) {
  FlowRig rig;
  ScanMachine& scan = rig.flows->scan();
  scan.BeginNewScan();
  scan.Launch(3);
  rig.timers.Advance(100);
  scan.Abort();
  EXPECT_TRUE(scan.finished());
  EXPECT_FALSE(scan.starting());
  EXPECT_FALSE(scan.fallen_short());  // ended by hand, not short of devices
  EXPECT_TRUE(rig.timers.empty());
  rig.timers.Advance(5000);
  EXPECT_EQ(Opcodes(rig.link.sent), std::vector<std::uint8_t>{op::kScanBegin});
  EXPECT_EQ(rig.owner.scans_finished, 1);
}

struct ExpectCase {
  const char* what;
  int devices_on_line;
  int expected;
  bool ends_early;
};

class ScanExpecting : public ::testing::TestWithParam<ExpectCase> {};

// Three devices expected on a line of three end the scan with the third
// device's address confirmed: nothing goes out after it. Fewer run out the
// scan time (and say so); none expected runs it out as before.
TEST_P(ScanExpecting, EndsOnceTheExpectedDevicesAreKnownOrRunsItsTimeAndSaysItFellShort) {
  const ExpectCase& c = GetParam();
  std::vector<sim::DeviceSetup> line;
  for (int i = 1; i <= c.devices_on_line; ++i)
    line.push_back(LineDevice("DSP-" + std::to_string(i), static_cast<std::uint8_t>(i), 2, 2));
  EmulatedConsole console(line);
  constexpr std::uint32_t kScanTimeMs = 5000;
  console.settings.config_scan_time = kScanTimeMs;
  ScanMachine& scan = console.flows.scan();
  scan.BeginNewScan();
  scan.Launch(c.expected);
  ASSERT_TRUE(console.RunUntil([&] { return scan.finished(); }, 60000));

  EXPECT_EQ(console.devices.size(), static_cast<std::size_t>(c.ends_early ? c.expected : c.devices_on_line));
  EXPECT_TRUE(console.timers.empty());
  const std::vector<Bytes>& written = console.link.written();
  ASSERT_FALSE(written.empty());
  if (c.ends_early) {
    EXPECT_FALSE(scan.fallen_short());
    EXPECT_EQ(written.back(), AssignAddress(static_cast<std::uint8_t>(c.expected), console.devices.back().chip_id));
    EXPECT_LT(console.timers.now_ms(), kStartMs + static_cast<std::int64_t>(kScanTimeMs));
  } else {
    EXPECT_EQ(scan.fallen_short(), c.expected > 0);
    EXPECT_EQ(written.back()[kOffOpcode], op::kScanQuery);
    EXPECT_GE(console.timers.now_ms(), kStartMs + static_cast<std::int64_t>(kScanTimeMs));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScanExpecting,
    ::testing::Values(ExpectCase{"three expected, three there", 3, 3, true},
                      ExpectCase{"one expected of three: the first found", 3, 1, true},
                      ExpectCase{"three expected, two there", 2, 3, false},
                      ExpectCase{"none expected", 3, 0, false}),
    [](const ::testing::TestParamInfo<ExpectCase>& info) {
      std::string name = info.param.what;
      std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return name;
    });

}  // namespace
}  // namespace velmora::protocol
