// MainWindow's settings path: the settings dialog, the port switch once the line
// is quiet, the offer to rescan; and what the window remembers between runs
// (its place, its pages, the file dialogs' folders).
#include <QDebug>

#include <cstdint>

#include "console/window/main_window.h"
#include "console/services/navigation.h"
#include "console/dialogs/setting_dialog.h"
#include "model/texts.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/input_pause.h"
#include "platform/ui/modal_dialog.h"
#include "platform/ui/ui_clock.h"
#include "protocol/fast_mode.h"

namespace velmora::console {

using namespace ui;

namespace {

// The file dialogs' last folders in Setting.ini [Folders], read when a dialog
// opens (another console may have chosen since) and written when it chose.
class SettingsFolderMemory final : public FolderMemory {
 public:
  explicit SettingsFolderMemory(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::string> Folder(const std::string& dialog) override { return LastFolder(dialog, folder_); }
  void Remember(const std::string& dialog, const std::string& chosen) override {
    if (const profile::Status stored = RememberFolder(dialog, chosen, folder_); !stored.ok)
      qWarning("velmora: the folder of %s is not remembered: %s", dialog.c_str(), stored.reason.c_str());
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace

void MainWindow::RestoreWindowMemory() {
  if (!options_.remember_window) return;
  folder_memory_ = std::make_unique<SettingsFolderMemory>(settings_folder_);
  SetFolderMemory(folder_memory_.get());
  const WindowMemory& memory = settings_.window;
  if (memory.normal)
    PlaceAt(QRect(memory.normal->x, memory.normal->y, memory.normal->width, memory.normal->height), false);
  // Maximised once shown where it belongs, so that restoring it goes back there.
  if (memory.maximized) Maximize();
  if (memory.pages) parts_.Get<Navigation>().ShowPages(*memory.pages);
}

void MainWindow::KeepWindowMemory() {
  // Before "windowinit" nothing was read, so nothing is known to keep.
  if (!folder_memory_ || !GetHWND()) return;
  WindowMemory now;
  const QRect normal = NormalGeometry();
  if (!normal.isEmpty()) now.normal = WindowMemory::Rect{normal.x(), normal.y(), normal.width(), normal.height()};
  now.maximized = IsMaximized();
  now.pages = parts_.Get<Navigation>().OpenPages();
  if (now == settings_.window) return;  // nothing to write: a read-only folder stays quiet
  if (const profile::Status stored = StoreWindowMemory(now, settings_folder_); !stored.ok)
    qWarning("velmora: the window's place and pages are not remembered: %s", stored.reason.c_str());
  settings_.window = now;
}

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
  constexpr std::int64_t kGiveUpMs = 10000;
  const std::int64_t give_up = ui::Clock().NowMs() + kGiveUpMs;
  while (!link_engine_->IsSendQueueEmpty()) {
    if (ui::Clock().NowMs() > give_up) {
      qWarning("velmora: the send queue did not drain; switching the port anyway");
      return;
    }
    RunWithoutUserInput(kSendQueuePollMs);
  }
}

}  // namespace velmora::console
