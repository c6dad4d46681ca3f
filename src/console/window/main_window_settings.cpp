// MainWindow's settings path: the settings dialog, the port switch once the line
// is quiet, the offer to rescan; and the start of a scan.
#include <QDebug>

#include <chrono>

#include "console/window/main_window.h"
#include "console/dialogs/setting_dialog.h"
#include "model/texts.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/input_pause.h"
#include "platform/ui/modal_dialog.h"
#include "protocol/fast_mode.h"

namespace velmora::console {

using namespace ui;

void MainWindow::OnSetClicked() {
  SettingDialog dialog(settings_.language, static_cast<int>(settings_.config_scan_time), OpenPortName(),
                       port_names());
  dialog.SetSettingsFolder(settings_folder_);  // the network lines used last
  dialog.SetVerifyAfterWrite(settings_.verify_after_write);
  dialog.SetFastMode(settings_.fast_mode);
  if (RunModal(dialog, GetHWND(), Text(settings_.language, texts::kCaptionSetting)) != IDOK) return;
  if (dialog.verify_after_write() != settings_.verify_after_write) {
    const profile::Status stored = SetVerifyAfterWrite(settings_, dialog.verify_after_write(), settings_folder_);
    if (!stored.ok) qWarning("velmora: the verify choice is not remembered: %s", stored.reason.c_str());
  }
  if (dialog.fast_mode() != settings_.fast_mode) SetFastMode(dialog.fast_mode());
  ApplySettings(dialog.scan_time_ms(), dialog.port());
}

void MainWindow::SetFastMode(bool fast) {
  settings_.fast_mode = fast;
  link_engine_->SetTiming(protocol::LinkTimingFor(settings_));
  if (const profile::Status stored = StoreFastMode(settings_, settings_folder_); !stored.ok)
    qWarning("velmora: fast mode not remembered: %s", stored.reason.c_str());
}

void MainWindow::ApplySettings(int scan_time_ms, const std::string& port) {
  if (scan_time_ms > 0) {
    settings_.config_scan_time = static_cast<std::uint32_t>(scan_time_ms);
  }
  if (!port.empty() && port != OpenPortName()) SwitchPort(port);
  const std::int32_t lang = settings_.language;
  if (context_.MessageBox(Text(lang, texts::kRescanAfterSettings), Text(lang, texts::kQuestion),
                 MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
    StartScan();
}

void MainWindow::WaitForEmptySendQueue() {
  // The window keeps running meanwhile (timers, painting) but refuses input, so
  // that Set or Scan cannot be clicked again in the middle of a port switch. The
  // send loop drops frames while no port is open, so the queue drains; the bound
  // only guards against a line that never lets go.
  using Clock = std::chrono::steady_clock;
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  while (!link_engine_->IsSendQueueEmpty()) {
    if (Clock::now() > give_up) {
      qWarning("velmora: the send queue did not drain; switching the port anyway");
      return;
    }
    RunWithoutUserInput(kSendQueuePollMs);
  }
}

}  // namespace velmora::console
