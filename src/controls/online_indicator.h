#pragma once
// A device node's online mark: a status light the meter poll sets, which the user
// cannot toggle (no mouse, no keyboard, no focus). It keeps the check-box
// interface (GetCheck/SetCheck) that the poll and the skin's style use.

#include "platform/ui/basic_controls.h"

namespace velmora::controls {

class OnlineIndicatorUI : public ui::CCheckBoxUI {
 public:
  OnlineIndicatorUI() { SetMouseEnabled(false); }
  std::string GetClass() const override { return "OnlineIndicatorUI"; }
  bool IsFocusable() const override { return false; }
  void DoEvent(ui::TEventUI& event) override { CControlUI::DoEvent(event); }
  bool Activate() override { return false; }
  void SetAttribute(const std::string& name, const std::string& value) override {
    if (name == "mouse") return;  // never takes the mouse, whatever a style says
    CCheckBoxUI::SetAttribute(name, value);
  }

 protected:
  // A dot: the check colour when online, a dim ring when not.
  void PaintStatusImage(QPainter& painter) override;
  void PaintText(QPainter&) override {}
};

}  // namespace velmora::controls
