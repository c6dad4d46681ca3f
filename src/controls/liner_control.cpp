/*
 * Implements the transfer-curve control, which holds a LinerSettings and leaves the arithmetic to
 * the liner geometry functions. Attributes and the owner's setters change the settings without
 * notifying. Drags, arrow keys and the wheel go through SetThreshold or the ratio path, which
 * repaint and report "valuechanged". Each paint lays out the frame from the current text metrics,
 * draws the curve, and stores the plot and handle rectangles that later mouse events hit-test and
 * convert against.
 */
#include "controls/liner_control.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "platform/ui/paint_manager.h"
#include "platform/ui/render.h"

namespace velmora::controls {
namespace {

using ui::ARGB;
using ui::CRenderEngine;
using ui::UiEvent;
using ui::UiRect;

constexpr ARGB kGridColor = 0xFF5C5C5C;
constexpr ARGB kTextColor = 0xFFFFFFFF;
constexpr ARGB kHandleColor = 0xFFD4D4D4;
constexpr ARGB kHandleTextColor = 0xFF000000;
constexpr ui::UINT kOneLine = ui::DT_VCENTER | ui::DT_SINGLELINE;

// Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), one per code point; a
// two-character CJK title of six bytes counts 2.
int Utf8Chars(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(),
                                        [](char c) { return (c & 0xC0) != 0x80; }));
}

// Zero, negative or unparsable zooms become 1, so scale labels are never all zero or sign-flipped.
double ZoomValue(const std::string& value) {
  const double zoom = std::atof(value.c_str());
  return zoom > 0 ? zoom : 1.0;
}

void DrawLines(QPainter& painter, const std::vector<PixelLine>& lines, ARGB color) {
  painter.setPen(QPen(ui::ToQColor(color), 1));
  for (const PixelLine& l : lines) painter.drawLine(l.from.x, l.from.y, l.to.x, l.to.y);
}

}  // namespace

ui::CControlUI* CreateLinerControl() { return new CLinerUI; }

void CLinerUI::SetAttribute(const std::string& name, const std::string& value) {
  CControlUI::SetAttribute(name, value);
  // Every value goes through atoi, which yields 0 for non-numbers; showcontrol is on only for the
  // exact text "true".
  const int number = std::atoi(value.c_str());
  LinerSettings& s = settings_;
  if (name == "linecolor") line_color_ = ui::ParseColor(value);
  else if (name == "linewidth") line_width_ = number;
  else if (name == "ratio") s.ratio = number;
  else if (name == "ratiomax") s.ratio_max = number;
  else if (name == "ratiomin") s.ratio_min = number;
  else if (name == "ratiotext") ratio_text_ = value;
  else if (name == "showcontrol") show_control_ = value == "true";
  else if (name == "type") s.shape = number;
  else if (name == "xmax") s.x_max = number;
  else if (name == "xmin") s.x_min = number;
  else if (name == "xscaleinterval") s.x_scale_interval = number;
  else if (name == "xscalezoom") s.x_scale_zoom = ZoomValue(value);
  else if (name == "xstep") s.x_step = number;
  else if (name == "xtext") x_text_ = value;
  else if (name == "xvalue") s.x_value = number;
  else if (name == "ymax") s.y_max = number;
  else if (name == "ymin") s.y_min = number;
  else if (name == "yscaleinterval") s.y_scale_interval = number;
  else if (name == "yscalezoom") s.y_scale_zoom = ZoomValue(value);
  else if (name == "ystep") s.y_step = number;
  else if (name == "ytext") y_text_ = value;
  else if (name == "yvalue") s.y_value = number;
  else return;  // "font" and the rest are the base's
  Invalidate();
}

void CLinerUI::SetPoint(int x, int y) {
  const LinerSettings& s = settings_;
  // Both coordinates must lie in their ranges or the call is ignored; unlike SetThreshold, the two
  // may differ.
  if (x < s.x_min || x > s.x_max || y < s.y_min || y > s.y_max) return;
  settings_.x_value = x;
  settings_.y_value = y;
  Invalidate();
}

void CLinerUI::SetRatio(int ratio) {
  if (ratio < settings_.ratio_min || ratio > settings_.ratio_max) return;
  settings_.ratio = ratio;
  Invalidate();
}

void CLinerUI::SetXText(const std::string& text) {
  x_text_ = text;
  Invalidate();
}

void CLinerUI::SetYText(const std::string& text) {
  y_text_ = text;
  Invalidate();
}

void CLinerUI::SetThreshold(int value) {
  // Giving both coordinates one value keeps the point on the diagonal; a value already held
  // returns without notifying.
  if (settings_.x_value == value && settings_.y_value == value) return;
  settings_.x_value = settings_.y_value = value;
  Invalidate();
  Notify("valuechanged");
}

void CLinerUI::DoEvent(ui::TEventUI& event) {
  // Handles respond only while the control is enabled and its handles are shown.
  const bool interactive = IsEnabled() && show_control_;
  switch (event.type) {
    case UiEvent::kButtonDown:
      if (!interactive) break;
      // Where the two handle boxes overlap, the threshold handle wins.
      if (point_hit_.contains(event.x, event.y)) dragging_point_ = true;
      else if (ratio_hit_.contains(event.x, event.y)) dragging_ratio_ = true;
      break;
    case UiEvent::kMouseMove:
      if (!IsEnabled()) break;
      // Leaving the control's rect ends any drag, so coming back with the button still down does
      // not resume it.
      if (!rect_.contains(event.x, event.y)) {
        StopDragging();
      } else if (dragging_point_) {
        // Positions are converted against plot_ from the last paint; a gate reads the threshold
        // from x, the other shapes from y.
        if (auto v = ThresholdFromDrag(settings_, plot_, event.x, event.y)) SetThreshold(*v);
      } else if (dragging_ratio_) {
        // The ratio is set here directly because SetRatio does not notify; RatioFromDrag has
        // already refused ratios outside ratiomin..ratiomax.
        auto ratio = RatioFromDrag(settings_, plot_, event.y);
        if (ratio && *ratio != settings_.ratio) {
          settings_.ratio = *ratio;
          Invalidate();
          Notify("valuechanged");
        }
      }
      break;
    case UiEvent::kButtonUp:
      // A release inside the rect reports "click" even when the control is not interactive.
      if (rect_.contains(event.x, event.y)) Notify("click");
      StopDragging();
      break;
    case UiEvent::kMouseLeave:
      StopDragging();
      CControlUI::DoEvent(event);
      break;
    case UiEvent::kKeyDown: {
      const int key = event.key;
      const bool arrow = key == ui::VK_LEFT || key == ui::VK_UP || key == ui::VK_RIGHT ||
                         key == ui::VK_DOWN;
      if (!interactive || !arrow) {
        CControlUI::DoEvent(event);
        break;
      }
      // Up and Right raise the threshold by one step, Left and Down lower it; a step past the
      // range is ignored.
      if (auto v = SteppedThreshold(settings_, key == ui::VK_UP || key == ui::VK_RIGHT))
        SetThreshold(*v);
      StopDragging();
      break;
    }
    case UiEvent::kWheel:
      // A curve that cannot be moved lets the wheel scroll the page it sits on.
      if (!interactive) {
        CControlUI::DoEvent(event);
        break;
      }
      if (auto v = SteppedThreshold(settings_, event.wheel_up)) SetThreshold(*v);
      StopDragging();
      break;
    default:
      CControlUI::DoEvent(event);
      break;
  }
}

// With a paint manager, the metrics come from its font table for font_; otherwise a fixed font is
// measured with Qt, so layout still works without a manager.
TextMetrics CLinerUI::Metrics() const {
  if (manager_) {
    const ui::TFontInfo& font = manager_->GetFontInfo(font_);
    return {font.ave_char_width, font.height + font.external_leading};
  }
  const QFontMetrics fm(QFont("Noto Sans CJK SC", 9));
  return {fm.averageCharWidth(), fm.height() + fm.leading()};
}

void CLinerUI::PaintForeImage(QPainter& painter) {
  const TextMetrics metrics = Metrics();
  const LinerFrame frame =
      LayOutLinerFrame(rect_, settings_, metrics, Utf8Chars(y_text_), !x_text_.empty());
  // Stored for the mouse handlers, which convert pointer positions against it.
  plot_ = frame.plot;

  painter.save();
  // Titles, grid and scales are drawn without antialiasing; only the curve and handles turn it on
  // below.
  painter.setRenderHint(QPainter::Antialiasing, false);
  CRenderEngine::DrawTextA(painter, manager_, frame.y_title, y_text_, kTextColor, font_,
                           ui::DT_LEFT | kOneLine);
  CRenderEngine::DrawTextA(painter, manager_, frame.x_title, x_text_, kTextColor, font_,
                           ui::DT_CENTER | kOneLine);
  DrawLines(painter, frame.grid, kGridColor);
  DrawLines(painter, frame.axes, kTextColor);
  for (const ScaleLabel& label : frame.y_labels)
    CRenderEngine::DrawTextA(painter, manager_, label.rect, label.text, kTextColor, font_,
                             ui::DT_RIGHT | kOneLine);
  for (const ScaleLabel& label : frame.x_labels)
    CRenderEngine::DrawTextA(painter, manager_, label.rect, label.text, kTextColor, font_,
                             ui::DT_CENTER | kOneLine);

  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(ui::ToQColor(line_color_), std::max(line_width_, 1));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  auto draw = [&](const PixelLine& l) {
    painter.drawLine(QPointF(l.from.x, l.from.y), QPointF(l.to.x, l.to.y));
  };

  // A handle can only be grabbed where it is drawn now.
  point_hit_ = ratio_hit_ = {};
  // A disabled control shows only the plot's diagonal, and its hit rects stay empty.
  if (!IsEnabled()) {
    draw(LinerDiagonal(plot_));
    painter.restore();
    return;
  }
  const LinerCurve curve = TraceLinerCurve(plot_, settings_);
  // TraceLinerCurve leaves drawn false for settings it cannot plot, and then no handle is placed.
  if (curve.drawn) {
    for (const PixelLine& segment : curve.segments) draw(segment);
    if (show_control_) {
      // A handle with an empty label is neither drawn nor grabbable.
      if (!GetText().empty()) PaintHandle(painter, curve.threshold, GetText(), metrics, point_hit_);
      if (!ratio_text_.empty())
        PaintHandle(painter, curve.ratio_point, ratio_text_, metrics, ratio_hit_);
    }
  }
  painter.restore();
}

void CLinerUI::PaintHandle(QPainter& painter, PixelPoint c, const std::string& label,
                           TextMetrics metrics, UiRect& hit) {
  // The hit box is also the drawn circle's bounds: a square of side twice half the larger of line
  // height and character width.
  hit = HandleBox(c, metrics);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ui::ToQColor(kHandleColor));
  painter.drawEllipse(QRectF(hit.left, hit.top, hit.width(), hit.height()));
  // The label width is estimated as code points times the average character width; for example, 3
  // characters at width 7 give half 10.
  const int half = Utf8Chars(label) * metrics.char_width / 2;
  CRenderEngine::DrawTextA(painter, manager_,
                           {c.x - half, c.y - metrics.line_height / 2, c.x + half,
                            c.y + metrics.line_height / 2},
                           label, kHandleTextColor, font_, ui::DT_CENTER | kOneLine);
}

}  // namespace velmora::controls
