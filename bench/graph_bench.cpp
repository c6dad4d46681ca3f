// The EQ graph's repaint with all 31 bands enabled and one selected: the grid, the
// response curve of 33 shapes, the shading and the handles, as one paint of the
// control at 1x and at 2x (a high-DPI screen). Goal: 2 ms at 1x.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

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

void Repaint(benchmark::State& state, double scale) {
  auto graph = BusyGraph();
  QImage image(int(700 * scale), int(360 * scale), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  {
    // One paint lays out the handles; a click selects band 15 for the shading and tip.
    QPainter painter(&image);
    graph->DoPaint(painter, graph->GetPos());
  }
  const auto& r = graph->GetHandleRects()[15];
  velmora::ui::TEventUI click{velmora::ui::UiEvent::kButtonDown, r.left + r.width() / 2,
                              r.top + r.height() / 2};
  graph->DoEvent(click);
  for (auto _ : state) {
    QPainter painter(&image);
    graph->DoPaint(painter, graph->GetPos());
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_GraphRepaint31Bands(benchmark::State& state) { Repaint(state, 1.0); }
void BM_GraphRepaint31BandsAt2x(benchmark::State& state) { Repaint(state, 2.0); }
BENCHMARK(BM_GraphRepaint31Bands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphRepaint31BandsAt2x)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
