#pragma once
// CKnobUI: a rotary knob. The background image fills the largest centred square;
// the foreground image, knobsize pixels square, turns about the centre by the
// knob's angle (plus angleoffset; positive is clockwise). The range ends are
// written in the bottom corners and the value at the top. The value is not kept:
// it follows from the angle by the linear mapping between anglemin..anglemax and
// min..max. Dragging clockwise around the centre or turning the wheel up raises it;
// every change is reported as "valuechanged".
//
// Layout attributes: anglemax, anglemin, angleoffset, anglestep, max, min (decimal
// numbers), font, knobsize (integers), valuealign ("center", "left", otherwise
// right) and value, which uses the ranges and so must come after them.
//
// User-interface thread only.

#include <string>

#include "platform/ui/control.h"
#include "controls/knob_geometry.h"

namespace velmora::controls {

class CKnobUI : public ui::CControlUI {
 public:
  CKnobUI();
  std::string GetClass() const override { return "KnobUI"; }
  void SetAttribute(const std::string& name, const std::string& value) override;
  void DoEvent(ui::TEventUI& event) override;

  double GetAngle() const { return angle_; }
  double GetValue() const { return KnobValueForAngle(range_, angle_); }
  const KnobRange& GetRange() const { return range_; }
  int GetKnobSize() const { return knob_size_; }

 protected:
  void PaintBkImage(QPainter& painter) override;
  void PaintForeImage(QPainter& painter) override;
  // The control's text is drawn with the other texts of the foreground.
  void PaintText(QPainter&) override {}

 private:
  void TurnTo(double angle);  // from the user: clamped, then notify

  KnobRange range_;
  double angle_ = 0.0, angle_offset_ = 0.0, angle_step_ = 1.0;
  int knob_size_ = 0;
  std::string value_align_;
  bool dragging_ = false;
  int last_x_ = 0, last_y_ = 0;
};

// A new knob for the layout tag "Knob"; the builder's caller owns it.
ui::CControlUI* CreateKnobControl();

}  // namespace velmora::controls
