// The console itself on three emulated devices: the main window (offscreen)
// scans the line and synchronises every device through its tree, as a user
// would; then its peak resident memory. The emulator runs in the same process
// (a few hundred kilobytes of state), so the figure is an upper bound.
#include "bench_support.h"
#include "live_line.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <fstream>
#include <string>

#include "console/window/main_window.h"
#include "platform/archive/skin_archive.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/paint_manager.h"
#include "link/uart.h"
#include "platform/serial/any_port.h"

using namespace velmora;

namespace {

long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Line-buffered, so each progress line reaches a pipe as soon as it is printed.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bench::Options bench_options = bench::ParseOptions(argc, argv);
  // The whole run, including the spin on IsInitialized below, fails after 90 s in quick form and
  // 300 s otherwise.
  bench::Watchdog watchdog("velmora-bench-console", std::chrono::seconds(bench_options.quick ? 90 : 300));
  // Set before QApplication is constructed, which is when Qt chooses its platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto skin = OpenSkinFolder(VELMORA_SKIN_DIR);
  if (!skin) {
    std::fprintf(stderr, "%s\n", skin.error.c_str());
    return 1;
  }
  ui::CPaintManagerUI::SetResourceSource(std::move(skin.value));
  // Declared before the window, so it is destroyed after it. Its recorded messages mark a failed
  // synchronisation further down.
  ui::ScriptedDialogService dialogs;
  ui::CPaintManagerUI::SetDialogService(&dialogs);

  std::vector<sim::DeviceSetup> line_devices = {testing::LineDevice("DSP-1", 1, 8, 8),
                                                 testing::LineDevice("DSP-2", 2, 4, 4),
                                                 testing::LineDevice("DSP-3", 3, 2, 6)};
  // The quick form replaces the three devices with one 2 x 2 device.
  if (bench_options.quick) line_devices = {testing::LineDevice("DSP-1", 1, 2, 2)};
  // Taken before the list is moved into the line, so it still holds the device count.
  const std::size_t expected = line_devices.size();
  testing::EmulatedLine line(std::move(line_devices));
  // The emulator is already running when the window gets its pty as its only port.
  line.Run();
  console::MainWindow::Options options;
  options.ports = {line.tty()};
  console::MainWindow window(options, [] { return std::make_unique<CUart>(std::make_unique<AnyPort>()); });
  window.settings().language = kLanguageEnglish;
  if (!window.Create(nullptr, "Velmora", ui::WS_POPUP, 0, 0, 0, 1280, 800))
    bench::Fail("velmora-bench-console", "the window was not created");
  window.ShowWindow(true, true);
  watchdog.Phase("start-up");
  while (!window.IsInitialized()) QApplication::processEvents();
  // Lowered to 2000 ms after start-up and before the scan.
  if (bench_options.quick) window.settings().config_scan_time = 2000;
  std::printf("peak resident memory after start-up: %.1f MB\n", PeakResidentKb() / 1024.0);

  QElapsedTimer clock;
  clock.start();
  watchdog.Phase("scan");
  // The elapsed time and device count printed next are read as soon as StartScan returns, so they
  // assume it returns only when the scan has finished.
  window.StartScan();
  std::printf("scan (%u ms scan time, 1 s of ScanBegin pauses): %zu devices in %.1f s\n",
              window.settings().config_scan_time, window.devices().size(), clock.elapsed() / 1000.0);
  if (window.devices().size() != expected)
    bench::Fail("velmora-bench-console", "the scan found " + std::to_string(window.devices().size()) + " of " +
                                             std::to_string(expected) + " devices");
  watchdog.Phase("synchronising");
  auto* tree = dynamic_cast<ui::CTreeViewUI*>(window.GetPaintManager().FindControl("treeview_device_list"));
  // Tree items are selected from 1 while records are read at k - 1, so item k is taken to be
  // device record k - 1.
  for (std::size_t k = 1; k <= window.devices().size(); ++k) {
    clock.restart();
    tree->SelectItem(static_cast<int>(k), true);  // reads it behind the wait dialog
    const DeviceRecord& r = window.devices()[k - 1];
    std::printf("synchronise %s (%u x %u): %.1f s including the pre-delay%s\n", r.name.c_str(),
                r.channel_count[0], r.channel_count[1], clock.elapsed() / 1000.0,
                dialogs.messages().empty() ? "" : " (failed)");
  }
  std::printf("with the devices synchronised:\n");
  // A missed 200 MB goal is only printed and the exit status stays 0.
  bench::Figure("peak resident memory", PeakResidentKb() / 1024.0, "MB", 200);
  return 0;
}
