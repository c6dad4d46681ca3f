#include "console/commands/scan_command.h"

#include <cstdio>

#include "platform/ui/input_pause.h"
#include "platform/ui/window.h"
#include "protocol/flows.h"
#include "console/services/channel_selection.h"
#include "console/services/control_names.h"
#include "console/pages/device_tree.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/dialogs/wait_dialog.h"

namespace velmora::console {

using namespace ui;

namespace {
// How often the window looks whether the scan's start is over.
constexpr int kStartWatchMs = 20;
}  // namespace

ScanCommand::ScanCommand(PageContext& context, protocol::Flows& flows, DeviceTree& tree,
                         ChannelSelector& channels, std::function<bool()> port_open)
    : ctx_(context), flows_(flows), tree_(tree), channels_(channels), port_open_(std::move(port_open)) {}

void ScanCommand::Bind(NotifyTable& table) {
  table.Bind("click", names::kButtonScan, [this](TNotifyUI&) { OnScanButton(); });
}

void ScanCommand::OnScanButton() {
  if (!ctx_.Devices().empty() &&
      ctx_.MessageBox(ctx_.Text(texts::kRescanQuestion), ctx_.Text(texts::kComfirm), MB_OKCANCEL | MB_ICONQUESTION) !=
          IDOK)
    return;
  StartScan();
}

void ScanCommand::Finish() {
  finished_ = 1;
  flows_.scan().Abort();
}

void ScanCommand::StartScan() {
  protocol::ScanMachine& scan = flows_.scan();
  // 1. No poll, no device selected.
  flows_.meters().Stop();
  // 2. The per-device state, the records and the tree nodes go.
  ctx_.States().Reset();
  scan.BeginNewScan();
  tree_.Clear();
  channels_.RefreshAllPages();
  channels_.UpdateChannelVisibility();
  // 3. Nothing to scan without a port.
  if (!port_open_()) {
    ctx_.MessageBox(ctx_.Text(texts::kNoUartDevice), ctx_.Text(texts::kWarning), MB_OK | MB_ICONWARNING);
    return;
  }
  // 4. Every device forgets its address: ScanBegin twice with a pause after
  // each, on the window's timers. No input meanwhile, so that nothing starts
  // another operation in the middle of the scan's start.
  const HWND window = ctx_.Window().GetHWND();
  scan.Launch();
  while (scan.starting()) {
    RunWithoutUserInput(kStartWatchMs);
    if (!IsWindow(window)) return;  // the program is quitting
  }
  // 5. The scan timer runs.
  finished_ = scan.finished() ? 1 : 0;
  // 6. The wait dialog closes once the scan has finished (or Escape ended it).
  // The bar follows the time the scan is known to take (more once it goes on
  // because devices still answer), beside the devices found so far.
  const auto progress = [&scan]() -> std::optional<int> {
    const int planned = scan.planned_ms();
    if (planned <= 0) return std::nullopt;
    return scan.elapsed_ms() * 100 / planned;
  };
  const auto detail = [this, &scan] {
    char elapsed[16], planned[16];
    std::snprintf(elapsed, sizeof elapsed, "%.1f", scan.elapsed_ms() / 1000.0);
    std::snprintf(planned, sizeof planned, "%.1f", scan.planned_ms() / 1000.0);
    return Fill(ctx_.Text(texts::kScanProgress), {std::to_string(scan.devices_found()), elapsed, planned});
  };
  const std::optional<int> waited = RunWaitDialog(window, {.title = ctx_.Text(texts::kCaptionScanning),
                                                           .text = ctx_.Text(texts::kScanning),
                                                           .done = [this] { return finished_ != 0; },
                                                           .progress = progress,
                                                           .detail = detail});
  if (!waited) {
    Finish();
    return;
  }
  if (*waited < 0) return;  // the program is quitting
  // 7. Levels and online state from now on.
  tree_.ShowDeviceCount(true);
  if (scan.devices_found() > 0) flows_.meters().Start();
}

}  // namespace velmora::console
