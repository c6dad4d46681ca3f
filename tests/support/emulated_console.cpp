/*
 * Drives the device flows in virtual time: the tick scheduler supplies the link's clock and sends
 * each fired timer to the flows. RunUntil advances time only by firing the next timer. ScanFor and
 * RunSequence each start one flow and drive it through RunUntil.
 */
#include "emulated_console.h"

#include "protocol/scan_machine.h"
#include "protocol/transfer_sequence.h"

namespace velmora::testing {

// This relies on the header's member order: timers before link, whose clock reads it, and link and
// the records before flows, which takes references to them.
EmulatedConsole::EmulatedConsole(std::vector<sim::DeviceSetup> devices_on_line, sim::LineOptions options)
    : timers([this](std::uint32_t id) { flows.OnTimer(id); }),
      link(std::move(devices_on_line), [this] { return timers.NowMs(); }, options),
      flows(protocol::FlowContext{link, devices, placeholder, settings, bands, timers, *this}) {}

bool EmulatedConsole::RunUntil(const std::function<bool()>& done, std::int64_t limit_ms) {
  const std::int64_t end = timers.NowMs() + limit_ms;
  // FireNext false means no timer is left, so time cannot move and the loop stops.
  while (!done() && timers.NowMs() < end && timers.FireNext()) {
  }
  return done();
}

void EmulatedConsole::ScanFor(std::size_t count) {
  constexpr std::uint32_t kNoBudgetMs = 45000;  // only ends a scan that cannot finish
  settings.config_scan_time = kNoBudgetMs;
  protocol::ScanMachine& scan = flows.scan();
  flows.meters().Stop();
  scan.BeginNewScan();
  scan.Launch(static_cast<int>(count));
  // 6 s of slack past the scan's own budget; Abort then stops the scan even if it never finished.
  RunUntil([&] { return scan.finished(); }, kNoBudgetMs + 6000);
  scan.Abort();
}

bool EmulatedConsole::RunSequence(protocol::SequenceKind kind, DeviceRecord& device) {
  protocol::TransferSequence& sequence = flows.sequence();
  sequence.Start(kind == protocol::SequenceKind::kWriteAll ? protocol::kWriteAllPreDelayMs
                                                           : protocol::kSyncPreDelayMs,
                 kind, device);
  // 120 s of virtual time; true only when the sequence ended within it and did not fail.
  const bool ended = RunUntil([&] { return sequence.done(); }, 120000);
  flows.meters().Stop();
  return ended && !sequence.failed();
}

}  // namespace velmora::testing
