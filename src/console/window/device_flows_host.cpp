/*
 * Gives the protocol's flows a timer host: the window's own timers and the user-interface clock.
 */
#include "console/window/device_flows_host.h"

#include "platform/ui/ui_clock.h"
#include "platform/ui/window.h"

namespace velmora::console {

// `*this` becomes the flows' TimerHost; timers_ is declared before flows_, so it is bound first.
DeviceFlowsHost::DeviceFlowsHost(ui::CWindowWnd& timers, const Resources& r, protocol::FlowOwner& owner)
    : timers_(timers),
      flows_(protocol::FlowContext{r.link, r.devices, r.placeholder, r.settings, r.band_counts, *this, owner}) {}

void DeviceFlowsHost::SetTimer(std::uint32_t id, int ms) { timers_.SetTimer(id, ms); }
void DeviceFlowsHost::KillTimer(std::uint32_t id) { timers_.KillTimer(id); }
std::int64_t DeviceFlowsHost::NowMs() const { return ui::Clock().NowMs(); }

}  // namespace velmora::console
