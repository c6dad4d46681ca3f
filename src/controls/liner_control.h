#pragma once
// CLinerUI: the static transfer curve of a noise gate, compressor or limiter (input
// level across, output level up) with optional titles and scales. The user drags
// the threshold handle (labelled with the control's text) and, on a compressor, the
// ratio handle, or moves the threshold with the arrow keys and the wheel. The
// threshold is one number: every change the user makes puts the point on the
// diagonal. Changes are reported as "valuechanged"; the owner reads them back.
//
// Layout attributes: font, linecolor, linewidth, type (0 gate, 1 limiter,
// 2 compressor), xmin, xmax, ymin, ymax, xvalue, yvalue, ratio, ratiomin, ratiomax,
// ratiotext, showcontrol, xstep, ystep, xscaleinterval, yscaleinterval,
// xscalezoom, yscalezoom, xtext, ytext.
//
// User-interface thread only.

#include <string>
#include <utility>

#include "platform/ui/control.h"
#include "controls/liner_geometry.h"

namespace velmora::controls {

class CLinerUI : public ui::CControlUI {
 public:
  std::string GetClass() const override { return "LinerUI"; }
  void SetAttribute(const std::string& name, const std::string& value) override;
  void DoEvent(ui::TEventUI& event) override;
  // Clicking it gives it the arrow keys.
  bool IsFocusable() const override { return true; }

  // The owner's operations. A point or ratio outside its range is refused (the
  // control keeps what it had); none of them notifies.
  void SetPoint(int x, int y);
  std::pair<int, int> GetPoint() const { return {settings_.x_value, settings_.y_value}; }
  void SetRatio(int ratio);
  int GetRatio() const { return settings_.ratio; }
  void SetXText(const std::string& text);
  void SetYText(const std::string& text);
  const std::string& GetXText() const { return x_text_; }
  const std::string& GetYText() const { return y_text_; }

  const LinerSettings& GetSettings() const { return settings_; }
  // Where the last paint put the plot and the handles (empty: not drawn).
  const ui::UiRect& GetPlotRect() const { return plot_; }
  const ui::UiRect& GetPointHitRect() const { return point_hit_; }
  const ui::UiRect& GetRatioHitRect() const { return ratio_hit_; }

 protected:
  void PaintForeImage(QPainter& painter) override;
  // The control's text labels the threshold handle; it is not drawn on its own.
  void PaintText(QPainter&) override {}

 private:
  TextMetrics Metrics() const;
  void PaintHandle(QPainter& painter, PixelPoint centre, const std::string& label,
                   TextMetrics metrics, ui::UiRect& hit);
  void SetThreshold(int value);  // from the user: both coordinates, then notify
  void StopDragging() { dragging_point_ = dragging_ratio_ = false; }

  LinerSettings settings_;
  ui::ARGB line_color_ = 0xFFFFFFFF;
  int line_width_ = 1;
  bool show_control_ = true;
  std::string ratio_text_, x_text_, y_text_;
  ui::UiRect plot_, point_hit_, ratio_hit_;
  bool dragging_point_ = false, dragging_ratio_ = false;
};

// A new curve control for the layout tag "Liner"; the builder's caller owns it.
ui::CControlUI* CreateLinerControl();

}  // namespace velmora::controls
