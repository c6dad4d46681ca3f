// velmora-bench-graph: the EQ graph's repaint with all 31 bands enabled and one
// selected: the grid, the response curve of 33 shapes, the shading and the
// handles, as one paint of the control at 1x and at 2x (a high-DPI screen), and a
// drag step (the selected band moved, then a paint). Median wall and CPU time of
// the painting thread. Goals: 2 ms at 1x; at 2x within the EQ page's frame (16 ms).
// --quick: 10 paints each.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "controls/graph_ui.h"

namespace {

using velmora::controls::CGraphUI;

std::unique_ptr<CGraphUI> BusyGraph() {
  auto graph = std::make_unique<CGraphUI>();
  graph->SetAttribute("bandradius", "9");
  graph->SetAttribute("windowbkcolor", "#FF141518");
  graph->SetAttribute("scaletextcolor", "#FF9AA0A8");
  graph->SetPos({0, 0, 700, 360});
  const int types[] = {1, 1, 1, 6, 1, 7};
  for (int i = 0; i < velmora::controls::kEqBandCount; ++i) {
    graph->SetBandLabel(i, std::to_string(i + 1));
    const int frequency = static_cast<int>(25 * std::pow(1.22, i));
    graph->SetBand(i, frequency, (i % 7 - 3) * 250, 70 + 30 * (i % 5), types[i % 6], true);
  }
  graph->SetHighPass(40, 200, true);
  graph->SetLowPass(16000, 100, true);
  return graph;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Medians {
  double wall_ms, cpu_ms;
};

Medians Time(int rounds, const std::function<void()>& work) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < rounds; ++i) {
    const auto start = velmora::bench::Clock::now();
    const double cpu_start = ThreadCpuMs();
    work();
    cpu.push_back(ThreadCpuMs() - cpu_start);
    wall.push_back(velmora::bench::Ms(velmora::bench::Clock::now() - start));
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void Repaint(double scale, int rounds) {
  auto graph = BusyGraph();
  QImage image(int(700 * scale), int(360 * scale), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  const auto paint = [&] {
    QPainter painter(&image);
    graph->DoPaint(painter, graph->GetPos());
  };
  // One paint lays out the handles; a click selects band 15 for the shading and tip.
  paint();
  const auto& r = graph->GetHandleRects()[15];
  velmora::ui::TEventUI click{velmora::ui::UiEvent::kButtonDown, r.left + r.width() / 2, r.top + r.height() / 2};
  graph->DoEvent(click);
  paint();
  const Medians whole = Time(rounds, paint);
  std::printf("graph repaint, 31 bands, %.0fx (median of %d; CPU %.2f ms):\n", scale, rounds, whole.cpu_ms);
  velmora::bench::Figure("repaint", whole.wall_ms, "ms", scale == 1.0 ? 2.0 : 16.0);
  // A drag step: the owner sets the dragged band again, then the graph paints.
  int step = 0;
  const velmora::controls::EqBand band = graph->GetBand(15);
  const Medians drag = Time(rounds, [&] {
    graph->SetBand(15, band.frequency + (++step % 50), band.gain, band.q, band.type, true);
    paint();
  });
  std::printf("graph drag step, %.0fx (CPU %.2f ms):\n", scale, drag.cpu_ms);
  velmora::bench::Figure("set band + repaint", drag.wall_ms, "ms", scale == 1.0 ? 2.0 : 16.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const velmora::bench::Options options = velmora::bench::ParseOptions(argc, argv);
  velmora::bench::Watchdog watchdog("velmora-bench-graph", std::chrono::seconds(options.quick ? 30 : 120));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = options.quick ? 10 : 300;
  Repaint(1.0, rounds);
  Repaint(2.0, rounds);
  return 0;
}
