// velmora-bench-dynamics-page: the compressor page of the main window (offscreen,
// project skin, no device) with its curve, threshold and ratio handles, scales and
// four slider rows: the median time of one repaint of the page's rectangle, as the
// window repaints it when the page is refreshed, and of the curve's rectangle
// alone, as a drag step repaints it, at 100 % and at 200 %.

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "console/window/main_window.h"
#include "platform/archive/skin_archive.h"
#include "platform/ui/dialog_service.h"
#include "bench_support.h"
#include "platform/ui/paint_manager.h"
#include "controls/liner_control.h"
#include "link/uart.h"
#include "platform/serial/any_port.h"

using namespace velmora;

namespace {

using Clock = std::chrono::steady_clock;

double MedianMicroseconds(std::vector<Clock::duration> v) {
  std::sort(v.begin(), v.end());
  return std::chrono::duration<double, std::micro>(v[v.size() / 2]).count();
}

}  // namespace

int main(int argc, char** argv) {
  const velmora::bench::Options bench_options = velmora::bench::ParseOptions(argc, argv);
  velmora::bench::Watchdog watchdog("velmora-bench-dynamics-page", std::chrono::seconds(bench_options.quick ? 30 : 120));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto skin = OpenSkinFolder(VELMORA_SKIN_DIR);
  if (!skin) {
    std::fprintf(stderr, "%s\n", skin.error.c_str());
    return 1;
  }
  ui::CPaintManagerUI::SetResourceSource(std::move(skin.value));
  ui::ScriptedDialogService dialogs;
  ui::CPaintManagerUI::SetDialogService(&dialogs);

  console::MainWindow::Options options;
  options.ports = {"/nonexistent/velmora-bench-port"};
  console::MainWindow window(options, [] { return std::make_unique<CUart>(std::make_unique<AnyPort>()); });
  if (!window.Create(nullptr, "Velmora", ui::WS_POPUP, 0, 0, 0, 1280, 800)) return 1;
  window.ShowWindow(true, true);
  while (!window.IsInitialized()) QApplication::processEvents();
  window.settings().language = kLanguageEnglish;

  ui::CPaintManagerUI& pm = window.GetPaintManager();
  DeviceRecord& device = *window.context().CurrentDevice();
  device.compressor_enable[0] = true;
  device.compressor_start_gate[0] = -240;
  device.compressor_ratio[0] = 60;
  pm.FindControl("window_home")->SetVisible(false);
  pm.FindControl("window_detail")->SetVisible(true);
  pm.FindControl("window_comp")->SetVisible(true);
  window.dynamics().RefreshCompressorPage(0);
  pm.LayoutIfNeeded();
  const ui::UiRect page = pm.FindControl("window_comp")->GetPos();
  const ui::UiRect curve = pm.FindControl("liner_comp")->GetPos();

  const int kWarmUp = bench_options.quick ? 2 : 20, kRounds = bench_options.quick ? 10 : 300;
  struct Area {
    const char* what;
    ui::UiRect rect;
  };
  for (const Area& area : {Area{"compressor page", page}, Area{"its curve alone (a drag step)", curve}})
  for (double scale : {1.0, 2.0}) {
    QImage image(static_cast<int>(1280 * scale), static_cast<int>(800 * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    std::vector<Clock::duration> times;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
      const auto start = Clock::now();
      {
        // Clipped to the area, as a widget's paint event is.
        QPainter painter(&image);
        const ui::UiRect& r = area.rect;
        painter.setClipRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
        pm.Paint(painter, r);
      }
      if (i >= kWarmUp) times.push_back(Clock::now() - start);
    }
    std::printf("%s repaint, %dx%d, %.0f%% (median of %d paints):\n", area.what,
                area.rect.right - area.rect.left, area.rect.bottom - area.rect.top, scale * 100, kRounds);
    velmora::bench::Figure("repaint", MedianMicroseconds(times) / 1000.0, "ms", 16);
  }
  return 0;
}
