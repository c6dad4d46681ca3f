// The input EQ page's repaint in the main window on the project skin: every
// control of the page (graph with 31 enabled bands and a selected one, strip,
// editor, pass filters) painted at 1x and 2x, and the same after a refresh from
// the record, which is what each step of a drag on the graph costs. Goal: 16 ms
// at 200 %. --quick: 10 paints each.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "console/window/main_window.h"
#include "platform/archive/skin_archive.h"
#include "platform/ui/paint_manager.h"
#include "console/services/control_names.h"
#include "link/uart.h"
#include "platform/serial/any_port.h"

namespace {

using namespace velmora;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median wall time, and beside it the painting thread's median CPU time: on a
// busy machine the difference is time spent waiting for a processor.
double MedianMs(int runs, const std::function<void()>& work, double* cpu_ms) {
  std::vector<double> times, cpu;
  QElapsedTimer clock;
  for (int i = 0; i < runs; ++i) {
    const double cpu_start = ThreadCpuMs();
    clock.start();
    work();
    times.push_back(clock.nsecsElapsed() / 1e6);
    cpu.push_back(ThreadCpuMs() - cpu_start);
  }
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());
  *cpu_ms = cpu[cpu.size() / 2];
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bench::Options bench_options = bench::ParseOptions(argc, argv);
  bench::Watchdog watchdog("velmora-bench-eq-page", std::chrono::seconds(bench_options.quick ? 30 : 120));
  const int rounds = bench_options.quick ? 10 : 200;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto skin = OpenSkinFolder(VELMORA_SKIN_DIR);
  if (!skin) {
    std::fprintf(stderr, "%s\n", skin.error.c_str());
    return 1;
  }
  ui::CPaintManagerUI::SetResourceSource(std::move(skin.value));
  console::MainWindow::Options options;
  options.ports = {"/nonexistent/velmora-bench-port"};
  console::MainWindow window(options, [] { return std::make_unique<CUart>(std::make_unique<AnyPort>()); });
  if (!window.Create(nullptr, "Velmora", ui::WS_POPUP, 0, 0, 0, 1280, 800)) return 1;
  window.ShowWindow(true, true);
  while (!window.IsInitialized()) QApplication::processEvents();

  // The detail view with the input EQ page, its placeholder channel fully in use.
  ui::CPaintManagerUI& pm = window.GetPaintManager();
  pm.FindControl(names::kWindowHome)->SetVisible(false);
  pm.FindControl(names::kWindowDetail)->SetVisible(true);
  ui::CControlUI* page = pm.FindControl(names::kWindowInputEq);
  page->SetVisible(true);
  DeviceRecord& d = *window.context().CurrentDevice();
  for (int b = 0; b < 31; ++b) {
    d.equalizer_enable[0][0][b] = true;
    d.equalizer_gain[0][0][b] = (b % 7 - 3) * 250;
    d.equalizer_q[0][0][b] = 70 + 30 * (b % 5);
    d.equalizer_type[0][0][b] = b % 6 == 3 ? 6 : b % 6 == 5 ? 7 : 1;
  }
  d.filter_enable[0][0][0] = d.filter_enable[0][0][1] = true;
  d.filter_frequence[0][0][0] = 40;
  d.filter_frequence[0][0][1] = 16000;
  window.context().StateOf(0).eq.selected_band[0][0] = 15;
  const auto refresh = [&] { window.refresh_table().RefreshPage(names::kWindowInputEq, 0); };
  refresh();
  pm.LayoutIfNeeded();
  const ui::UiRect rect = page->GetPos();
  std::printf("input EQ page: %d x %d px\n", rect.width(), rect.height());

  for (double scale : {1.0, 2.0}) {
    QImage image(int(1280 * scale), int(800 * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    const auto paint = [&] {
      QPainter painter(&image);
      page->DoPaint(painter, rect);
    };
    paint();  // fonts and caches
    std::printf("at %.0fx (medians of %d):\n", scale, rounds);
    double cpu_ms = 0;
    const double whole = MedianMs(rounds, paint, &cpu_ms);
    std::printf("  (CPU of the painting thread: %.2f ms)\n", cpu_ms);
    bench::Figure("repaint of the whole page", whole, "ms", 16);
    // A drag step: the graph's band moves, the page refreshes from the record and repaints.
    int step = 0;
    const double drag = MedianMs(
        rounds,
        [&] {
          d.equalizer_frequence[0][0][15] = 1000 + (++step % 50);
          refresh();
          paint();
        },
        &cpu_ms);
    std::printf("  (CPU of the painting thread: %.2f ms)\n", cpu_ms);
    bench::Figure("one drag step (refresh from the record + repaint)", drag, "ms", 16);
  }
  return 0;
}
