#pragma once
// The device flows run by the main window: the protocol's machines (scan,
// transfer sequence, meter poll, deferred writes) over the window's link
// engine, device list and settings, with a window's own timers under them.
// What the machines report goes to the FlowOwner given (the main window, which
// passes it on to its pages). The host sees nothing else of the window.
//
// User-interface thread only: the timers fire there and the machines talk to
// the link engine only through its queues.

#include <cstdint>

#include "protocol/flows.h"

namespace velmora::ui {
class CWindowWnd;
}

namespace velmora::console {

class DeviceFlowsHost final : public protocol::TimerHost {
 public:
  // What the machines work on; every reference outlives the host.
  struct Resources {
    LinkQueue& link;
    DeviceList& devices;
    DeviceRecord& placeholder;
    const ProgramSettings& settings;
    const BandCounts& band_counts;
  };
  DeviceFlowsHost(ui::CWindowWnd& timers, const Resources& resources, protocol::FlowOwner& owner);

  // A fired window timer; false when no handler takes its code (134, unknown).
  bool OnTimer(std::uint32_t id) { return flows_.OnTimer(id); }
  protocol::TimerCodeTable& timer_table() { return flows_.timer_table(); }
  protocol::Flows& flows() { return flows_; }

  // TimerHost: the window's timers, on the user-interface thread's clock.
  void SetTimer(std::uint32_t id, int ms) override;
  void KillTimer(std::uint32_t id) override;
  std::int64_t NowMs() const override;

 private:
  ui::CWindowWnd& timers_;
  protocol::Flows flows_;
};

}  // namespace velmora::console
