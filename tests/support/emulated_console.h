#pragma once
// The device flows on the emulated line in this process, in virtual time: the
// in-process twin of LiveConsole (live_line.h), for tests that check what the
// flows make of real devices without a pseudo-terminal, threads or a real
// clock. Time passes only as the tick scheduler fires.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "emulated_link.h"
#include "protocol/flows.h"
#include "protocol/tick_scheduler.h"

namespace velmora::testing {

class EmulatedConsole : public protocol::FlowOwner {
 public:
  explicit EmulatedConsole(std::vector<sim::DeviceSetup> devices, sim::LineOptions options = {});

  // A scan with no fixed budget that ends once `count` devices are recorded.
  void ScanFor(std::size_t count);
  // Kind 0 or 1 until the sequence ends; true when it did not fail.
  bool RunSequence(protocol::SequenceKind kind, DeviceRecord& device);
  // Fires the timers until `done` or `limit_ms` of virtual time; the result of `done`.
  bool RunUntil(const std::function<bool()>& done, std::int64_t limit_ms);

  bool IsPortOpen() const override { return true; }
  void OnMeterReading(const DeviceRecord& r, bool online) override { readings.emplace_back(r.address, online); }

  DeviceList devices;
  DeviceRecord placeholder = MakePlaceholderRecord();
  ProgramSettings settings;
  BandCounts bands;
  protocol::TickScheduler timers;
  EmulatedLink link;
  protocol::Flows flows;
  std::vector<std::pair<std::uint32_t, bool>> readings;
};

}  // namespace velmora::testing
