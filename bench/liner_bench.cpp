// velmora-bench-liner: repaints one compressor curve control with titles, scales,
// both handles and a 2 px curve, 320 x 260, as a page repaint draws it, and prints
// the median time of one paint at 100 % and at 200 %. Runs offscreen.

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "platform/ui/paint_manager.h"
#include "controls/liner_control.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sorts its own copy and takes the element at size / 2, the upper middle for an even count.
// kRounds is at least 10, so the vector is never empty here.
double MedianMicroseconds(std::vector<Clock::duration> v) {
  std::sort(v.begin(), v.end());
  return std::chrono::duration<double, std::micro>(v[v.size() / 2]).count();
}

}  // namespace

int main(int argc, char** argv) {
  const velmora::bench::Options bench_options = velmora::bench::ParseOptions(argc, argv);
  velmora::bench::Watchdog watchdog("velmora-bench-liner", std::chrono::seconds(bench_options.quick ? 30 : 60));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  using namespace velmora;

  constexpr int kWidth = 320, kHeight = 260;
  // A bare paint manager with no window. The control is painted directly, and font 0 is registered
  // first.
  ui::CPaintManagerUI pm;
  pm.AddFont(0, "Noto Sans CJK SC", 11, false, false, false, true);
  ui::CControlUI* curve = controls::CreateLinerControl();
  curve->ApplyAttributeList(
      "bkcolor=\"#FF17181B\" text=\"T\" ratiotext=\"R\" type=\"2\" linecolor=\"#FFFEA307\" "
      "linewidth=\"2\" xtext=\"Input (dB)\" ytext=\"Output (dB)\" xmin=\"-400\" xmax=\"0\" "
      "ymin=\"-400\" ymax=\"0\" xvalue=\"-200\" yvalue=\"-200\" ratio=\"40\" ratiomin=\"0\" "
      "ratiomax=\"100\" xscaleinterval=\"100\" yscaleinterval=\"100\" xscalezoom=\"0.1\" "
      "yscalezoom=\"0.1\"");
  // The curve becomes the manager's root control, and Resize gives it the whole 320 x 260 area.
  pm.AttachDialog(curve);
  pm.Resize(kWidth, kHeight);

  // The first kWarmUp paints are not timed, so one-off font and cache work stays out of the
  // median.
  const int kWarmUp = bench_options.quick ? 2 : 20, kRounds = bench_options.quick ? 10 : 400;
  for (double scale : {1.0, 2.0}) {
    QImage image(static_cast<int>(kWidth * scale), static_cast<int>(kHeight * scale),
                 QImage::Format_ARGB32_Premultiplied);
    // The image is allocated in device pixels. With the pixel ratio set, the painter still works
    // in the 320 x 260 logical coordinates.
    image.setDevicePixelRatio(scale);
    std::vector<Clock::duration> times;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
      const auto start = Clock::now();
      {
        // The painter's scope closes before the time is read, so ending the painter is counted in
        // each paint.
        QPainter painter(&image);
        pm.Paint(painter, {0, 0, kWidth, kHeight});
      }
      if (i >= kWarmUp) times.push_back(Clock::now() - start);
    }
    std::printf("curve control repaint, %dx%d with scales, %.0f%% (median of %d paints):\n", kWidth, kHeight,
                scale * 100, kRounds);
    // The median is converted from microseconds to milliseconds against the 16 ms goal.
    bench::Figure("repaint", MedianMicroseconds(times) / 1000.0, "ms", 16);
  }
  return 0;
}
