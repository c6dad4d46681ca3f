/*
 * Implements state tracking and painting for the button family. Buttons keep hot and pushed flags
 * from mouse events, choose background, text colour and state image from those flags, and send
 * "click" through Activate. Options add a selected flag that grouped members clear on one another.
 * Check boxes draw their own box when no images are given. Progress bars turn a clamped value into
 * a fill, and sliders turn mouse, wheel and key input into values snapped to the change step.
 * Subclasses reuse the base painting by overriding StateBkColor, StateTextColor and
 * PaintStatusImage, and pass anything they do not handle down the chain.
 */
#include "platform/ui/basic_controls.h"

#include <algorithm>
#include <cmath>

#include <QPolygonF>

#include "platform/ui/containers.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/render.h"

namespace velmora::ui {

// --- CButtonUI -----------------------------------------------------------------

void CButtonUI::SetAttribute(const std::string& name, const std::string& value) {
  // Known names are consumed here and any other name falls through to CLabelUI::SetAttribute. A
  // parsed colour of 0 later counts as not given, because StateBkColor and StateTextColor test the
  // colours for truth.
  if (name == "normalimage") SetNormalImage(value);
  else if (name == "hotimage") SetHotImage(value);
  else if (name == "pushedimage") SetPushedImage(value);
  else if (name == "disabledimage") SetDisabledImage(value);
  else if (name == "hotbkcolor") hot_bk_color_ = ParseColor(value);
  else if (name == "pushedbkcolor") pushed_bk_color_ = ParseColor(value);
  else if (name == "disabledbkcolor") disabled_bk_color_ = ParseColor(value);
  else if (name == "hottextcolor") hot_text_color_ = ParseColor(value);
  else if (name == "pushedtextcolor") pushed_text_color_ = ParseColor(value);
  else if (name == "glyph") glyph_ = value;
  else if (name == "iconrect") icon_rect_ = ParseRect(value);
  else CLabelUI::SetAttribute(name, value);
}

// Mouse enter and leave update the hot flag and still reach CLabelUI::DoEvent through break.
// Button down, double click and button up return early, so the label never sees them.
void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.type) {
    case UiEvent::kMouseEnter:
      hot_ = true;
      Invalidate();
      break;
    case UiEvent::kMouseLeave:
      hot_ = false;
      Invalidate();
      break;
    // A press only marks the button pushed. The click comes on release, so a press dragged off the
    // button does not activate it.
    case UiEvent::kButtonDown:
      if (IsEnabled()) {
        pushed_ = true;
        Invalidate();
      }
      return;
    // A double click sends "dbclick" and enters the pushed state again, so the release that
    // follows can still send "click" through Activate.
    case UiEvent::kDblClick:
      if (IsEnabled()) {
        pushed_ = true;
        Invalidate();
        Notify("dbclick");
      }
      return;
    // The pushed flag is cleared on any release. Activate runs only when the release lands inside
    // rect_.
    case UiEvent::kButtonUp:
      if (pushed_) {
        pushed_ = false;
        Invalidate();
        if (rect_.contains(event.x, event.y)) Activate();
      }
      return;
    case UiEvent::kKeyDown:
      // Return and space activate without a preceding press. Whether that goes through is decided
      // by CControlUI::Activate inside Activate. Other keys fall through to the label.
      if (event.key == VK_RETURN || event.key == ' ') {
        Activate();
        return;
      }
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

// "click" is sent only when the base check agrees. The result is returned so that
// COptionUI::Activate can skip its selection change on false.
bool CButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  Notify("click");
  return true;
}

// Priority is disabled, then pushed, then hot. A colour of 0 counts as unset and drops to the next
// rule. For example, a pushed button with pushed_bk_color_ 0 but hot_bk_color_ set gets the hot
// colour, because pushed also counts as hot here.
ARGB CButtonUI::StateBkColor() const {
  if (!IsEnabled()) return disabled_bk_color_ ? disabled_bk_color_ : bk_color_;
  if (pushed_ && pushed_bk_color_) return pushed_bk_color_;
  if ((hot_ || pushed_) && hot_bk_color_) return hot_bk_color_;
  return bk_color_;
}

// Uses the same order as StateBkColor, except that a disabled button falls back straight to
// EffectiveTextColor.
ARGB CButtonUI::StateTextColor() const {
  if (!IsEnabled()) return EffectiveTextColor();
  if (pushed_ && pushed_text_color_) return pushed_text_color_;
  if ((hot_ || pushed_) && hot_text_color_) return hot_text_color_;
  return EffectiveTextColor();
}

// CLabelUI::PaintBkColor reads bk_color_, so the state colour is swapped in for that one call. The
// configured colour is then restored, so later state changes start from it again.
void CButtonUI::PaintBkColor(QPainter& painter) {
  const ARGB saved = bk_color_;
  bk_color_ = StateBkColor();
  CLabelUI::PaintBkColor(painter);
  bk_color_ = saved;
}

// An image string containing '=' is taken as a full description and passed through unchanged. A
// plain path is wrapped with a dest from icon_rect_: "a.png" with icon_rect_ {4,4,20,20} becomes
// file='a.png' dest='4,4,20,20'.
std::string CButtonUI::PlaceImage(const std::string& image) const {
  if (icon_rect_.empty() || image.find('=') != std::string::npos) return image;
  return "file='" + image + "' dest='" + std::to_string(icon_rect_.left) + "," +
         std::to_string(icon_rect_.top) + "," + std::to_string(icon_rect_.right) + "," +
         std::to_string(icon_rect_.bottom) + "'";
}

void CButtonUI::PaintStatusImage(QPainter& painter) {
  const std::string* image = &normal_image_;
  // The disabled, pushed and hot images are tried in that order, each only when set, before the
  // normal image.
  if (!IsEnabled() && !disabled_image_.empty()) image = &disabled_image_;
  else if (pushed_ && !pushed_image_.empty()) image = &pushed_image_;
  else if ((hot_ || pushed_) && !hot_image_.empty()) image = &hot_image_;
  // When a state image fails to draw, the normal image is drawn in its place. The pointer
  // comparison stops the normal image from being drawn a second time after it has already failed.
  if (!image->empty() && !DrawImage(painter, PlaceImage(*image)) && image != &normal_image_ &&
      !normal_image_.empty())
    DrawImage(painter, PlaceImage(normal_image_));
  // The glyph and the label's status image are painted after the state image, so they sit on top
  // of it.
  if (!glyph_.empty()) PaintGlyph(painter);
  CLabelUI::PaintStatusImage(painter);
}

void CButtonUI::PaintGlyph(QPainter& painter) {
  // 1.5 px strokes on a 16 px grid; with text the icon sits left of it.
  const bool with_text = !GetText().empty();
  const double size = 16;
  // With text, the 16 px icon ends 6 px before the text padding's left edge: rect_.left 100 and
  // text_padding_.left 30 give 100 + 30 - 16 - 6 = 108. Without text the icon is centred.
  const double left = with_text ? rect_.left + text_padding_.left - size - 6
                                : rect_.left + (rect_.width() - size) / 2.0;
  const double top = rect_.top + (rect_.height() - size) / 2.0;
  // save and restore keep the translation, pen and antialiasing from leaking into the text painted
  // afterwards.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(left, top);
  // The stroke follows StateTextColor, so the glyph changes with hover, press, selection and
  // enabling just like the text.
  QPen pen(ToQColor(StateTextColor()), 1.5);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Coordinates are in the 16 by 16 box set up by translate. A glyph name not listed here draws
  // nothing.
  if (glyph_ == "minimize") {
    painter.drawLine(QPointF(4, 8.5), QPointF(12, 8.5));
  } else if (glyph_ == "maximize") {
    painter.drawRect(QRectF(4, 4, 8, 8));
  } else if (glyph_ == "restore") {
    painter.drawRect(QRectF(4, 6, 6, 6));
    painter.drawPolyline(QPolygonF({QPointF(6, 6), QPointF(6, 4), QPointF(12, 4), QPointF(12, 10),
                                    QPointF(10, 10)}));
  } else if (glyph_ == "close") {
    painter.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    painter.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
  } else if (glyph_ == "scan") {
    painter.drawEllipse(QPointF(7, 7), 4, 4);
    painter.drawLine(QPointF(10, 10), QPointF(13.5, 13.5));
  } else if (glyph_ == "gear") {
    painter.drawEllipse(QPointF(8, 8), 2.2, 2.2);
    // Each of the 8 spokes is drawn along the negative y axis after rotating by i times 45 degrees
    // about the centre (8,8). The inner save and restore undo each rotation before the next spoke.
    for (int i = 0; i < 8; ++i) {
      painter.save();
      painter.translate(8, 8);
      painter.rotate(i * 45);
      painter.drawLine(QPointF(0, -4.2), QPointF(0, -6.5));
      painter.restore();
    }
    painter.drawEllipse(QPointF(8, 8), 4.2, 4.2);
  } else if (glyph_ == "file") {
    painter.drawPolyline(QPolygonF({QPointF(9, 2.5), QPointF(4, 2.5), QPointF(4, 13.5),
                                    QPointF(12, 13.5), QPointF(12, 5.5), QPointF(9, 2.5),
                                    QPointF(9, 5.5), QPointF(12, 5.5)}));
  } else if (glyph_ == "bug") {
    painter.drawPolyline(QPolygonF({QPointF(2.5, 4), QPointF(6, 8), QPointF(2.5, 12)}));
    painter.drawLine(QPointF(8, 12), QPointF(13.5, 12));
  } else if (glyph_ == "menu") {
    for (double y : {4.5, 8.0, 11.5}) painter.drawLine(QPointF(3.5, y), QPointF(12.5, y));
  } else if (glyph_ == "chevron") {
    painter.drawPolyline(QPolygonF({QPointF(4, 6), QPointF(8, 10), QPointF(12, 6)}));
  } else if (glyph_ == "sync") {
    // Qt arc angles are in sixteenths of a degree, so this draws 260 degrees starting at 30
    // degrees.
    painter.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 260 * 16);
    painter.drawPolyline(QPolygonF({QPointF(12.5, 2.5), QPointF(12.5, 6), QPointF(9, 6)}));
  } else if (glyph_ == "trash") {
    painter.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    painter.drawPolyline(QPolygonF({QPointF(4.5, 4.5), QPointF(5.5, 13.5), QPointF(10.5, 13.5),
                                    QPointF(11.5, 4.5)}));
    painter.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
  }
  painter.restore();
}

void CButtonUI::PaintText(QPainter& painter) {
  const std::string text = GetText();
  if (text.empty()) return;
  // TextBox is virtual, so CCheckBoxUI shifts the text right of its box through this same call.
  CRenderEngine::DrawTextA(painter, manager_, TextBox(), text, StateTextColor(), font_, TextDrawStyle());
}

// --- COptionUI -----------------------------------------------------------------

void COptionUI::Selected(bool selected, bool send_notify) {
  // An unchanged state returns early, with neither a repaint nor a notification.
  if (selected_ == selected) return;
  selected_ = selected;
  Invalidate();
  // Selecting a grouped option first collects the other selected members of the same group across
  // the whole tree under the manager's root. This option's "selectchanged" goes out before they
  // are cleared.
  if (selected && !group_.empty() && manager_ && manager_->GetRoot()) {
    std::vector<COptionUI*> others;
    manager_->GetRoot()->ForEach([&](CControlUI* c) {
      auto* option = dynamic_cast<COptionUI*>(c);
      if (option && option != this && option->group_ == group_ && option->selected_)
        others.push_back(option);
    });
    if (send_notify) Notify("selectchanged");
    // Each deselection re-enters Selected with false, which never scans the group again and only
    // notifies.
    for (COptionUI* other : others) other->Selected(false, send_notify);
    return;
  }
  // Reached on deselection, for ungrouped options, and when no manager or root is set.
  if (send_notify) Notify("selectchanged");
}

void COptionUI::SetAttribute(const std::string& name, const std::string& value) {
  // A "selected" attribute selects without notifying, since send_notify defaults to false.
  if (name == "group") SetGroup(value);
  else if (name == "selected") Selected(ParseBool(value));
  else if (name == "selectedimage") SetSelectedImage(value);
  else if (name == "selectedhotimage") selected_hot_image_ = value;
  else if (name == "selectedbkcolor") selected_bk_color_ = ParseColor(value);
  else if (name == "selectedtextcolor") selected_text_color_ = ParseColor(value);
  else CButtonUI::SetAttribute(name, value);
}

// A grouped option only becomes selected on click, so clicking the member that is already selected
// changes nothing. An ungrouped option flips. The base Activate has already sent "click", giving
// "click" then "selectchanged".
bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  if (!group_.empty()) Selected(true, true);
  else Selected(!selected_, true);
  return true;
}

ARGB COptionUI::StateBkColor() const {
  // The selected colour takes precedence over hot and pushed only while enabled and only when it
  // is non-zero.
  if (selected_ && selected_bk_color_ && IsEnabled()) return selected_bk_color_;
  return CButtonUI::StateBkColor();
}

ARGB COptionUI::StateTextColor() const {
  if (selected_ && selected_text_color_ && IsEnabled()) return selected_text_color_;
  return CButtonUI::StateTextColor();
}

void COptionUI::PaintStatusImage(QPainter& painter) {
  // While selected, the selected-hot image is tried first when hot, then the selected image. An
  // empty image or a failed draw falls through to the button's state images.
  if (selected_) {
    if (hot_ && !selected_hot_image_.empty() && DrawImage(painter, PlaceImage(selected_hot_image_))) return;
    if (!selected_image_.empty() && DrawImage(painter, PlaceImage(selected_image_))) return;
  }
  CButtonUI::PaintStatusImage(painter);
}

// --- CCheckBoxUI ---------------------------------------------------------------

void CCheckBoxUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "checkcolor") check_color_ = ParseColor(value);
  else if (name == "drawbox") draw_box_ = ParseBool(value);
  else COptionUI::SetAttribute(name, value);
}

void CCheckBoxUI::PaintStatusImage(QPainter& painter) {
  // Any normal or selected image hands painting to the option. Only with neither image is the box
  // drawn, and draw_box_ set to false then leaves nothing drawn.
  if (!normal_image_.empty() || !selected_image_.empty()) {
    COptionUI::PaintStatusImage(painter);
    return;
  }
  if (!draw_box_) return;
  // No images: a rounded box at the left, filled with the check colour when ticked.
  const int box = std::min(14, rect_.height() - 2);
  const int top = rect_.top + (rect_.height() - box) / 2;
  // The half-pixel offsets put the 1 px outline on pixel centres under antialiasing, and the side
  // shrinks by 1 to keep the stroke inside the box.
  QRectF r(rect_.left + 1.5, top + 0.5, box - 1, box - 1);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const ARGB on = IsEnabled() ? check_color_ : 0xFF5A6068;
  if (selected_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(on));
    painter.drawRoundedRect(r, 3, 3);
    QPen tick(ToQColor(0xFF17181B), 2);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter.setPen(tick);
    // The tick points are fractions of the box side, so the tick scales with the box. For box 14,
    // the middle point lies 6.02 px right of and 9.8 px below r's top left.
    const QPointF points[3] = {{r.left() + box * 0.24, r.top() + box * 0.52},
                               {r.left() + box * 0.43, r.top() + box * 0.70},
                               {r.left() + box * 0.76, r.top() + box * 0.30}};
    painter.drawPolyline(points, 3);
  } else {
    painter.setPen(QPen(ToQColor(hot_ ? 0xFF7DC8FA : 0xFF5A6068), 1));
    painter.setBrush(ToQColor(0xFF1B1D21));
    painter.drawRoundedRect(r, 3, 3);
  }
  painter.restore();
}

UiRect CCheckBoxUI::TextBox() const {
  UiRect r = TextRect();
  // Text starts 8 px right of the box: rect_.left 0 and height 20 give box 14, so text starts at
  // 22 or later. max keeps any larger left edge that TextRect already has.
  if (draw_box_ && normal_image_.empty() && selected_image_.empty())
    r.left = std::max(r.left, rect_.left + std::min(14, rect_.height() - 2) + 8);
  return r;
}

void CCheckBoxUI::PaintText(QPainter& painter) {
  const std::string text = GetText();
  if (text.empty()) return;
  CRenderEngine::DrawTextA(painter, manager_, TextBox(), text, StateTextColor(), font_, TextDrawStyle());
}

// --- CProgressUI ---------------------------------------------------------------

void CProgressUI::SetValue(int value) {
  // The value is clamped between whichever of min_ and max_ is smaller and larger, so an inverted
  // range still bounds it. An unchanged value skips the repaint.
  value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  if (value == value_) return;
  value_ = value;
  Invalidate();
}

// Re-applying value_ clamps it into the new range. Invalidate is called explicitly because
// SetValue skips it when the value does not move, yet the fill fraction still changes with the
// range.
void CProgressUI::SetMinValue(int value) { min_ = value; SetValue(value_); Invalidate(); }
void CProgressUI::SetMaxValue(int value) { max_ = value; SetValue(value_); Invalidate(); }

void CProgressUI::SetAttribute(const std::string& name, const std::string& value) {
  // Non-numeric text gives atoi's 0. Attribute order matters: "value" 150 read before "max" 200 is
  // clamped to the default max of 100 and stays 100.
  if (name == "min") SetMinValue(std::atoi(value.c_str()));
  else if (name == "max") SetMaxValue(std::atoi(value.c_str()));
  else if (name == "value") SetValue(std::atoi(value.c_str()));
  else if (name == "hor") horizontal_ = ParseBool(value);
  else if (name == "forecolor") fore_color_ = ParseColor(value);
  else CLabelUI::SetAttribute(name, value);
}

// An empty range gives 0 instead of dividing by zero. The clamp keeps inverted ranges within 0 to
// 1. min 0, max 200 and value 50 give 0.25.
double CProgressUI::Fraction() const {
  if (max_ == min_) return 0;
  return std::clamp(double(value_ - min_) / double(max_ - min_), 0.0, 1.0);
}

void CProgressUI::PaintStatusImage(QPainter& painter) {
  UiRect fill = rect_;
  // Horizontal bars fill from the left and vertical bars from the bottom. lround picks the nearest
  // pixel: 0.25 of 101 px gives 25.
  if (horizontal_) fill.right = rect_.left + int(std::lround(rect_.width() * Fraction()));
  else fill.top = rect_.bottom - int(std::lround(rect_.height() * Fraction()));
  // A fraction of 0 gives an empty fill, and nothing is drawn.
  if (fill.empty()) return;
  if (!fore_image_.empty()) {
    painter.save();
    // The fore image is clipped to the filled part, so only that share of it shows.
    painter.setClipRect(QRect(fill.left, fill.top, fill.width(), fill.height()), Qt::IntersectClip);
    DrawImage(painter, fore_image_);
    painter.restore();
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(IsEnabled() ? fore_color_ : 0xFF41454D));
  // Zero or negative rounding draws square corners.
  const double radius = border_round_ > 0 ? border_round_ : 0;
  painter.drawRoundedRect(QRectF(fill.left, fill.top, fill.width(), fill.height()), radius, radius);
  painter.restore();
}

// --- CSliderUI -----------------------------------------------------------------

void CSliderUI::SetAttribute(const std::string& name, const std::string& value) {
  // Both names set the step, and SetChangeStep turns zero or negative steps into 1.
  if (name == "step" || name == "changestep") SetChangeStep(std::atoi(value.c_str()));
  else if (name == "thumbsize") thumb_ = ParseSize(value);
  else if (name == "thumbimage") thumb_image_ = value;
  else if (name == "thumbhotimage") thumb_hot_image_ = value;
  else if (name == "thumbpushedimage") thumb_pushed_image_ = value;
  else if (name == "thumbcolor") thumb_color_ = ParseColor(value);
  else CProgressUI::SetAttribute(name, value);
}

// The thumb travels over the length minus its own size, so it stays inside at both ends. Width
// 112, thumb 12 and fraction 0.5 put its left edge 50 px in. A vertical thumb rises from the
// bottom as the value grows.
UiRect CSliderUI::ThumbRect() const {
  const double f = Fraction();
  if (horizontal_) {
    const int travel = rect_.width() - thumb_.cx;
    const int left = rect_.left + int(std::lround(travel * f));
    const int top = rect_.top + (rect_.height() - thumb_.cy) / 2;
    return {left, top, left + thumb_.cx, top + thumb_.cy};
  }
  const int travel = rect_.height() - thumb_.cy;
  const int top = rect_.bottom - thumb_.cy - int(std::lround(travel * f));
  const int left = rect_.left + (rect_.width() - thumb_.cx) / 2;
  return {left, top, left + thumb_.cx, top + thumb_.cy};
}

// This inverts ThumbRect by measuring the pointer from the thumb's centre at the minimum end.
// Keeping travel at least 1 avoids dividing by zero when the thumb fills the control. With left 0,
// width 112, thumb 12 and x 56, f is (56 - 6) / 100 = 0.5, which is 50 on a 0 to 100 range.
int CSliderUI::ValueAt(int x, int y) const {
  double f;
  if (horizontal_) {
    const int travel = std::max(1, rect_.width() - thumb_.cx);
    f = double(x - rect_.left - thumb_.cx / 2) / travel;
  } else {
    const int travel = std::max(1, rect_.height() - thumb_.cy);
    f = double(rect_.bottom - thumb_.cy / 2 - y) / travel;
  }
  f = std::clamp(f, 0.0, 1.0);
  int value = min_ + int(std::lround(f * (max_ - min_)));
  // Snap to the change step counted from the minimum.
  if (step_ > 1) value = min_ + int(std::lround(double(value - min_) / step_)) * step_;
  return std::clamp(value, std::min(min_, max_), std::max(min_, max_));
}

void CSliderUI::DoEvent(TEventUI& event) {
  // A disabled slider skips its own input handling and gives every event to the progress bar.
  if (!IsEnabled()) {
    CProgressUI::DoEvent(event);
    return;
  }
  switch (event.type) {
    case UiEvent::kButtonDown:
    case UiEvent::kDblClick:
      // Any press starts a drag. A press off the thumb first jumps to the pointer's value. A press
      // on the thumb keeps the value, so grabbing the thumb does not shift it.
      dragging_ = true;
      if (!ThumbRect().contains(event.x, event.y)) {
        const int value = ValueAt(event.x, event.y);
        if (value != value_) {
          SetValue(value);
          Notify("movevaluechanged");
        }
      }
      return;
    case UiEvent::kMouseMove:
      // While dragging, every move that changes the value sends "movevaluechanged". Otherwise only
      // the thumb's hot flag is tracked, with a repaint when it flips.
      if (dragging_) {
        const int value = ValueAt(event.x, event.y);
        if (value != value_) {
          SetValue(value);
          Notify("movevaluechanged");
        }
      } else {
        const bool hot = ThumbRect().contains(event.x, event.y);
        if (hot != thumb_hot_) {
          thumb_hot_ = hot;
          Invalidate();
        }
      }
      return;
    case UiEvent::kButtonUp:
      // The release sends "valuechanged" once per drag, even if the value did not change.
      if (dragging_) {
        dragging_ = false;
        Invalidate();
        Notify("valuechanged");
      }
      return;
    case UiEvent::kMouseLeave:
      // After the hot flag is cleared, break passes the leave on to CProgressUI::DoEvent.
      thumb_hot_ = false;
      Invalidate();
      break;
    case UiEvent::kWheel:
      // Wheel up adds one step and wheel down removes one. SetValue clamps, and "valuechanged" is
      // sent even when clamping left the value as it was.
      SetValue(value_ + (event.wheel_up ? step_ : -step_));
      Notify("valuechanged");
      return;
    case UiEvent::kKeyDown:
      // This relies on the arrow key codes running consecutively from VK_LEFT to VK_DOWN. Up and
      // right increase the value; left and down decrease it.
      if (event.key >= VK_LEFT && event.key <= VK_DOWN) {
        const bool up = event.key == VK_UP || event.key == VK_RIGHT;
        SetValue(value_ + (up ? step_ : -step_));
        Notify("valuechanged");
        return;
      }
      break;
    default:
      break;
  }
  CProgressUI::DoEvent(event);
}

void CSliderUI::PaintStatusImage(QPainter& painter) {
  // Track, filled part, then the thumb.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const UiRect thumb = ThumbRect();
  QRectF track, filled;
  if (horizontal_) {
    const double cy = rect_.top + rect_.height() / 2.0;
    // The 4 px track runs between the thumb centres at the two ends. The filled part runs from the
    // track's start to the current thumb centre; for a vertical slider, from the thumb centre down
    // to the track's bottom.
    track = QRectF(rect_.left + thumb_.cx / 2.0, cy - 2, rect_.width() - thumb_.cx, 4);
    filled = QRectF(track.left(), track.top(), thumb.left + thumb_.cx / 2.0 - track.left(), 4);
  } else {
    const double cx = rect_.left + rect_.width() / 2.0;
    track = QRectF(cx - 2, rect_.top + thumb_.cy / 2.0, 4, rect_.height() - thumb_.cy);
    const double thumb_mid = thumb.top + thumb_.cy / 2.0;
    filled = QRectF(track.left(), thumb_mid, 4, track.bottom() - thumb_mid);
  }
  painter.setBrush(ToQColor(0xFF363A42));
  painter.drawRoundedRect(track, 2, 2);
  painter.setBrush(ToQColor(IsEnabled() ? fore_color_ : 0xFF41454D));
  painter.drawRoundedRect(filled, 2, 2);
  painter.restore();

  // The pushed image is used while dragging, then the hot image, then the thumb image, each only
  // when set.
  const std::string& image = dragging_ && !thumb_pushed_image_.empty() ? thumb_pushed_image_
                             : thumb_hot_ && !thumb_hot_image_.empty() ? thumb_hot_image_
                                                                        : thumb_image_;
  // A thumb image that draws replaces the painted thumb. Otherwise a rounded thumb is painted,
  // highlighted while dragging or hot.
  if (!image.empty() && CRenderEngine::DrawImageString(painter, manager_, thumb, image)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ToQColor(0xFF17181B), 1));
  painter.setBrush(ToQColor(dragging_ || thumb_hot_ ? 0xFFFFFFFF : thumb_color_));
  painter.drawRoundedRect(QRectF(thumb.left + 0.5, thumb.top + 0.5, thumb.width() - 1,
                                 thumb.height() - 1), 3, 3);
  if (!horizontal_) {  // a fader cap: a line across its middle
    painter.setPen(QPen(ToQColor(0xFF17181B), 1.5));
    const double mid = thumb.top + thumb.height() / 2.0;
    painter.drawLine(QPointF(thumb.left + 3, mid), QPointF(thumb.right - 3, mid));
  }
  painter.restore();
}

}  // namespace velmora::ui
