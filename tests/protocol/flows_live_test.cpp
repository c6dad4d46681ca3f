// The device flows end to end: the console's link engine and serial port with
// their threads, a real pseudo-terminal, and the emulated line behind it. What
// the flows make of the devices is checked in virtual time in
// flows_on_emulated_line_test.cpp; this keeps the whole stack honest.
#include <gtest/gtest.h>

#include "live_line.h"

namespace velmora::protocol {
namespace {

using testing::EmulatedLine;
using testing::LiveConsole;
using testing::LineDevice;

TEST(FlowsLive, AScanFindsThreeDevicesWithTheirAddressesNamesAndCounts) {
  EmulatedLine emulator({LineDevice("Stage left", 1, 2, 2), LineDevice("Stage right", 2, 1, 1), LineDevice("Delay tower", 3, 8, 4)});
  emulator.Run();
  LiveConsole console(emulator.tty());
  console.ScanFor(3);
  emulator.Stop();

  ASSERT_EQ(console.devices.size(), 3u);
  for (std::size_t p = 0; p < 3; ++p) {
    const DeviceRecord& r = console.devices[p];
    EXPECT_EQ(r.address, p + 1);
    const int number = r.chip_id[7];  // the tag given to device 1..3 of the line
    ASSERT_GE(number, 1);
    ASSERT_LE(number, 3);
    const sim::Device& d = *emulator.line().device(number);
    EXPECT_EQ(d.address(), r.address);
    EXPECT_EQ(r.name, d.name());
    EXPECT_EQ(r.channel_count[0], static_cast<std::uint32_t>(d.inputs()));
    EXPECT_EQ(r.channel_count[1], static_cast<std::uint32_t>(d.outputs()));
  }
}

}  // namespace
}  // namespace velmora::protocol
