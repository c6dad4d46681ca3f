/*
 * Builds the single timer dispatch: the deferred write handlers join the table first, then one
 * handler each routes scan, sequence tick and meter poll timers to its machine.
 */
#include "protocol/flows.h"

#include "protocol/timer_request_id.h"

namespace velmora::protocol {

Flows::Flows(FlowContext context)
    : context_(context), scan_(context_), sequence_(context_), meters_(context_) {
  RegisterWriteHandlers(table_, context_);
  table_.Register(timer_code::kScanStep, [this](std::uint32_t id) { scan_.OnTimer(id); });
  table_.Register(timer_code::kSequenceTick, [this](std::uint32_t) { sequence_.Tick(); });
  table_.Register(timer_code::kMeterPoll, [this](std::uint32_t) { meters_.Tick(); });
}

}  // namespace velmora::protocol
