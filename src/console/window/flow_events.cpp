#include "console/window/flow_events.h"

#include "link/device_link.h"
#include "console/commands/return_offer.h"
#include "console/commands/scan_command.h"
#include "console/commands/sequence_wait.h"
#include "console/commands/write_verifier.h"
#include "console/pages/device_tree.h"
#include "console/pages/energy_page.h"
#include "console/services/sync_display.h"
#include "console/window/window_context.h"
#include "console/window/window_parts.h"

namespace velmora::console {

bool FlowEvents::IsPortOpen() const { return to_.link.IsOpen(); }

void FlowEvents::OnDeviceFound(const DeviceRecord& record) { to_.parts.Get<DeviceTree>().OnDeviceFound(record); }

void FlowEvents::OnScanFinished(std::size_t) { to_.parts.Get<ScanCommand>().finished() = 1; }

void FlowEvents::OnSequenceProgress(protocol::SequenceKind kind, int done, int total) {
  to_.parts.Get<SequenceWait>().OnProgress(kind, done, total);
}

void FlowEvents::OnSequenceEnded(protocol::SequenceKind kind, bool failed) {
  // A proven write-all's verdict is the verifier's to report; the rest goes to the tree.
  if (!to_.parts.Get<WriteVerifier>().OnSequenceEnded(kind, failed))
    to_.parts.Get<DeviceTree>().OnSequenceEnded(kind, failed);
}

void FlowEvents::OnFastModeFallback(protocol::SequenceKind kind, const DeviceRecord& record) {
  // It starts at design timing next time; a setting that cannot be stored
  // still holds for this run.
  RememberDesignTiming(to_.settings, record.chip_id, to_.settings_folder);
  to_.parts.Get<DeviceTree>().OnFastModeFallback(kind, record);
}

void FlowEvents::OnMeterReading(const DeviceRecord& record, bool online) {
  // A device back on the line gets one offer: write the console's values, read, or later.
  if (to_.parts.Get<DeviceTree>().SetOnline(record.address, online)) to_.parts.Get<ReturnOffer>().Offer(record.address);
  if (&record == to_.context.CurrentDevice()) to_.parts.Get<EnergyPage>().RefreshMeters();
}

void FlowEvents::OnAddressConflict(const DeviceRecord& record) { ShowSyncState(to_.context, record); }

}  // namespace velmora::console
