// MainWindow's start-up work at "windowinit", in its fixed order: the settings,
// the pages from the placeholder, the port probe, the language's texts, the
// monitor refresh; then the hot-plug watch.
#include <QDebug>
#include <QTimer>

#include <climits>

#include "console/window/main_window.h"
#include "console/commands/offline_device_commands.h"
#include "console/commands/edit_history_command.h"
#include "console/window/paint_manager_config_source.h"
#include "settings/settings_folder.h"
#include "model/texts.h"
#include "protocol/fast_mode.h"
#include "console/services/control_names.h"
#include "console/pages/eq_page.h"
#include "console/services/channel_selection.h"
#include "console/services/language_texts.h"
#include "console/window/window_frame.h"

namespace velmora::console {

using namespace ui;

void MainWindow::OnWindowInit(TNotifyUI&) {
  if (CControlUI* title = context_.Find(names::kWindowTitle)) title->SetText("Velmora");
  parts_.Get<WindowFrame>().ShowMaximizeButtons();

  ReadSettings();                 // 1. the program settings
  band_counts_ = parts_.Get<EqPage>().PrepareGraphs();  // 2. the EQ graphs' band labels and counts
  RefreshPagesFromPlaceholder();  // 3. the pages show the "offline" record
  RestoreWindowMemory();          //    where the window was left, its pages open
  OpenFirstPort();                // 4. probe, open the first port, title "Velmora [port]"
  ApplyLanguageTexts();           // 5. the texts of the chosen language
  SetTimer(kMonitorRefreshTimer, kMonitorRefreshMs);  // 6. the serial monitor's refresh
  parts_.Get<EditHistoryCommand>().InstallShortcuts();  // 7. undo and redo keys

  // Ports that come and go from now on (the probe's set is the starting point).
  port_watcher_ = std::make_unique<PortWatcher>(PortSource{options_.ports, options_.port_roots});
  SetTimer(kPortWatchTimer, kPortWatchMs);

  // 8. Offline devices kept when the console was last ended without a question:
  //    asked from the queue, once the window is up behind the question.
  QTimer::singleShot(0, lifetime_.get(), [this] { parts_.Get<OfflineDeviceCommands>().OfferRecovered(); });

  if (window_init_) window_init_();
}

int MainWindow::KeepUnsavedWork() { return parts_.Get<OfflineDeviceCommands>().KeepForRecovery(); }

void MainWindow::ReadSettings() {
  settings_folder_ = options_.settings_folder.empty()
                         ? ChooseSettingsFolder(CPaintManagerUI::GetCurrentPath())
                         : options_.settings_folder;
  std::vector<std::string> warnings;
  settings_ = LoadProgramSettings(PaintManagerConfigSource(GetPaintManager()), settings_folder_, &warnings);
  for (const std::string& warning : warnings) qWarning("velmora: %s", warning.c_str());

  // Values of 0 or beyond an int keep the defaults; the settings are the one
  // source from here on (the settings dialog shows the scan time as an int).
  const ProgramSettings defaults;
  if (settings_.config_baud == 0 || settings_.config_baud > INT_MAX) settings_.config_baud = defaults.config_baud;
  if (settings_.config_scan_time == 0 || settings_.config_scan_time > INT_MAX)
    settings_.config_scan_time = defaults.config_scan_time;
  ports_->SetBaud(static_cast<int>(settings_.config_baud));
  link_engine_->SetTiming(protocol::LinkTimingFor(settings_));  // fast mode, remembered
}

void MainWindow::RefreshPagesFromPlaceholder() {
  // Both sides' pages for channel 0 (the placeholder's selection), and with them
  // the home view and the matrix, which would otherwise show the layout's values.
  ChannelSelector& channels = parts_.Get<ChannelSelector>();
  channels.RefreshAllPages();
  channels.UpdateChannelVisibility();
}

void MainWindow::OpenFirstPort() {
  // With --port only the ports given are probed, in the order given.
  const ProbeReport report = ports_->ProbePorts(PortSource{options_.ports, options_.port_roots});
  for (const auto& [name, result] : report.refused)
    qWarning("velmora: port %s not used: %s", name.c_str(), DescribeOpenResult(result).c_str());
  if (!report.opened.empty()) return;

  // Without a port nothing works; say so in the window, not only on stderr, and
  // say why each port was refused (missing, busy and held by whom, forbidden).
  const std::int32_t lang = settings_.language;
  std::string text;
  if (report.refused.empty()) {
    text = Text(lang, texts::kNoSerialPort);
  } else {
    text = Text(lang, texts::kNoPortOpened);
    for (const auto& [name, result] : report.refused) text += "\n" + name + ": " + DescribeOpenResult(result);
    text += "\n" + Text(lang, texts::kConnectOrFreeThePort);
  }
  // From the queue: "windowinit" finishes and the window is up behind the box.
  QTimer::singleShot(0, lifetime_.get(), [this, text] {
    context_.MessageBox(text, Text(settings_.language, texts::kWarning), MB_OK | MB_ICONWARNING);
  });
}

void MainWindow::ApplyLanguageTexts() { console::ApplyLanguageTexts(context_); }

void MainWindow::RefreshMonitor() {
  // Only once the monitor exists (shown or hidden); until then the text waits in
  // the engine.
  if (!debug_dialog_) return;
  debug_dialog_->SetLanguage(settings_.language);
  debug_dialog_->Refresh(*link_engine_);
}

}  // namespace velmora::console
