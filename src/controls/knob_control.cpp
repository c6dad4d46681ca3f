/*
 * Implements a rotary knob that stores only an angle and derives its value through the knob
 * geometry functions. Layout attributes set the range, step and drawing fields and repaint. Drags,
 * the wheel and TurnTo move the angle within its range and report "valuechanged". Painting fits
 * the background to the centred square, writes the range ends, the value and the control's text,
 * then draws the foreground image rotated about the centre.
 */
#include "controls/knob_control.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "platform/ui/paint_manager.h"
#include "platform/ui/render.h"

namespace velmora::controls {
namespace {

using ui::CRenderEngine;
using ui::UiEvent;

constexpr ui::ARGB kTextColor = 0xFFFFFFFF;

// The file of an image string ("file='x.png' ..." or a bare path).
std::string ImageFile(const std::string& image) {
  // The 6 skips "file='", so "file='knob.png' dest='0,0,8,8'" yields knob.png; with no closing
  // quote the rest of the string is taken, and a string without the key is used whole.
  const auto key = image.find("file='");
  if (key == std::string::npos) return image;
  const auto start = key + 6, end = image.find('\'', start);
  return image.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

ui::CControlUI* CreateKnobControl() { return new CKnobUI; }

CKnobUI::CKnobUI() { font_ = 0; }

void CKnobUI::SetAttribute(const std::string& name, const std::string& value) {
  CControlUI::SetAttribute(name, value);
  // Every value is parsed as a number, even for names that do not use one; atof gives 0 for text
  // that is not a number.
  const double number = std::atof(value.c_str());
  if (name == "anglemax") range_.angle_max = number;
  else if (name == "anglemin") range_.angle_min = number;
  else if (name == "angleoffset") angle_offset_ = number;
  else if (name == "anglestep") angle_step_ = number;
  else if (name == "max") range_.value_max = number;
  else if (name == "min") range_.value_min = number;
  else if (name == "knobsize") knob_size_ = std::atoi(value.c_str());
  else if (name == "valuealign") value_align_ = value;
  else if (name == "value") angle_ = KnobAngleForValue(range_, number);
  else return;  // "font" and the rest are the base's
  Invalidate();
}

void CKnobUI::TurnTo(double angle) {
  angle = ClampKnobAngle(range_, angle);
  // After clamping, input at an end leaves the angle unchanged, so a wheel notch there neither
  // repaints nor notifies.
  if (angle == angle_) return;
  angle_ = angle;
  Invalidate();
  Notify("valuechanged");
}

void CKnobUI::DoEvent(ui::TEventUI& event) {
  switch (event.type) {
    case UiEvent::kButtonDown:
      dragging_ = true;
      last_x_ = event.x;
      last_y_ = event.y;
      break;
    case UiEvent::kButtonUp:
      dragging_ = false;
      break;
    case UiEvent::kMouseMove:
      if (!dragging_) break;
      // The turn is measured around the rect's centre, from the previous pointer position to the
      // current one, so the knob follows a circular drag; no turn is applied when either point is
      // the centre.
      if (auto turn = KnobDragTurn((rect_.left + rect_.right) / 2, (rect_.top + rect_.bottom) / 2,
                                   last_x_, last_y_, event.x, event.y))
        TurnTo(angle_ + *turn);
      // The reference point moves even when no turn was applied, so the next move is measured from
      // here.
      last_x_ = event.x;
      last_y_ = event.y;
      break;
    case UiEvent::kWheel:
      TurnTo(angle_ + (event.wheel_up ? angle_step_ : -angle_step_));
      break;
    default:
      CControlUI::DoEvent(event);
      break;
  }
}

void CKnobUI::PaintBkImage(QPainter& painter) {
  if (bk_image_.empty()) return;
  // Example: a 100 by 60 rect gives half 30, so the image fills the 60 by 60 square centred in it.
  const int half = std::min(rect_.width(), rect_.height()) / 2;
  const int cx = (rect_.left + rect_.right) / 2, cy = (rect_.top + rect_.bottom) / 2;
  CRenderEngine::DrawImageString(painter, manager_, {cx - half, cy - half, cx + half, cy + half},
                                 bk_image_);
}

void CKnobUI::PaintForeImage(QPainter& painter) {
  // With no knob size, nothing in the foreground is drawn, not even the texts.
  if (knob_size_ <= 0) return;
  constexpr ui::UINT kOneLine = ui::DT_SINGLELINE;
  CRenderEngine::DrawTextA(painter, manager_, rect_, KnobLimitText(range_.value_max), kTextColor,
                           font_, ui::DT_RIGHT | ui::DT_BOTTOM | kOneLine);
  CRenderEngine::DrawTextA(painter, manager_, rect_, KnobLimitText(range_.value_min), kTextColor,
                           font_, ui::DT_LEFT | ui::DT_BOTTOM | kOneLine);
  const ui::UINT value_align = value_align_ == "center" ? ui::DT_CENTER
                               : value_align_ == "left" ? ui::DT_LEFT
                                                        : ui::DT_RIGHT;
  CRenderEngine::DrawTextA(painter, manager_, rect_, KnobValueText(GetValue()), kTextColor, font_,
                           value_align | ui::DT_TOP | kOneLine);
  CRenderEngine::DrawTextA(painter, manager_, rect_, GetText(), kTextColor, font_,
                           ui::DT_LEFT | ui::DT_TOP | kOneLine);

  // The skin's images are loaded once per window; a missing one draws nothing.
  const QPixmap* image = manager_ && !fore_image_.empty() ? manager_->GetImage(ImageFile(fore_image_))
                                                          : nullptr;
  if (!image || image->isNull()) return;
  const int cx = (rect_.left + rect_.right) / 2, cy = (rect_.top + rect_.bottom) / 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Translating to the centre, rotating and translating back makes the rotation pivot on the
  // control's centre rather than on the painter's origin.
  painter.translate(cx, cy);
  painter.rotate(angle_offset_ + angle_);
  painter.translate(-cx, -cy);
  // The destination square is centred by integer halving: a rect from 0 to 100 with knobsize 40
  // starts at 30, and the whole pixmap is scaled into it.
  painter.drawPixmap(QRectF((rect_.right - knob_size_ + rect_.left) / 2,
                            (rect_.bottom - knob_size_ + rect_.top) / 2, knob_size_, knob_size_),
                     *image, QRectF(0, 0, image->width(), image->height()));
  painter.restore();
}

}  // namespace velmora::controls
