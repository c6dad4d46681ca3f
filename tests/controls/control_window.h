#pragma once
// One custom control in an offscreen window, built from a small layout through the
// builder's callback as the main window will build it, and painted into an image.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <map>
#include <string>

#include "ui_fixture.h"
#include "controls/knob_control.h"
#include "controls/liner_control.h"

namespace velmora::controls::testing {

using ui::testing::RecordingWindow;

// The dark console's panel colour the controls sit on.
inline constexpr const char* kPanel = "#FF1F2126";

// A layout of one <Window> with the skin's font and `body` inside a dark panel.
inline std::string PanelLayout(int width, int height, const std::string& body) {
  return "<Window size=\"" + std::to_string(width) + "," + std::to_string(height) +
         "\"><Font id=\"0\" name=\"Noto Sans CJK SC\" size=\"11\" default=\"true\"/>"
         "<VerticalLayout name=\"panel\" bkcolor=\"" + kPanel + "\">" + body +
         "</VerticalLayout></Window>";
}

class ControlWindow {
 public:
  // Builds the layout (plus any images) and opens the window at its size.
  bool Open(const std::string& layout, int width, int height,
            std::map<std::string, std::string> images = {}) {
    images["view/Test.xml"] = layout;
    ui::testing::UseSkin(std::move(images));
    window.make_custom = [](const std::string& tag) -> ui::CControlUI* {
      if (tag == "Liner") return CreateLinerControl();
      if (tag == "Knob") return CreateKnobControl();
      return nullptr;
    };
    width_ = width;
    height_ = height;
    return ui::testing::Open(window, width, height);
  }

  ui::CPaintManagerUI& pm() { return window.GetPaintManager(); }
  template <typename T>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(pm().FindControl(name));
  }

  // Paints the whole window at `scale` device pixels per pixel.
  QImage Render(double scale = 1.0) {
    QImage image(static_cast<int>(width_ * scale), static_cast<int>(height_ * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    QPainter painter(&image);
    pm().Paint(painter, {0, 0, width_, height_});
    return image;
  }

  int Count(const std::string& type) const { return static_cast<int>(window.Of(type).size()); }

  RecordingWindow window;

 private:
  int width_ = 0, height_ = 0;
};

// Pixels of `image` (at 1x) whose colour is within `tolerance` of `color` on every
// channel, optionally only where `where` says.
inline int CountPixels(const QImage& image, QRgb color, int tolerance = 24,
                       const std::function<bool(int, int)>& where = {}) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (where && !where(x, y)) continue;
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(color)) <= tolerance &&
          std::abs(qGreen(p) - qGreen(color)) <= tolerance &&
          std::abs(qBlue(p) - qBlue(color)) <= tolerance)
        ++n;
    }
  return n;
}

inline bool Near(const QImage& image, int x, int y, QRgb color, int tolerance = 40) {
  const QRgb p = image.pixel(x, y);
  return std::abs(qRed(p) - qRed(color)) <= tolerance &&
         std::abs(qGreen(p) - qGreen(color)) <= tolerance &&
         std::abs(qBlue(p) - qBlue(color)) <= tolerance;
}

}  // namespace velmora::controls::testing
