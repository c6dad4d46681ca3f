/*
 * Maps layout tag names to functions that create the matching custom controls. Create returns
 * nullptr for an unknown tag or an empty creator, and leaves that case to the caller.
 */
#include "ui/control_factory.h"

#include "ui/level_meter.h"
#include "views/knob_control.h"
#include "views/liner_control.h"
#include "views/graph_ui.h"

namespace velmora {

const std::map<std::string, ControlFactory::Creator>& ControlFactory::Table() {
  // A function-local static is built once, on first call, and its initialisation is thread-safe.
  static const std::map<std::string, Creator> table = {
      {"Graph", views::CreateGraphControl},
      {"Knob", views::CreateKnobControl},
      {"Liner", views::CreateLinerControl},  // the dynamics curve
      {"LevelMeter", [] { return static_cast<ui::CControlUI*>(new LevelMeterUI); }},
  };
  return table;
}

ui::CControlUI* ControlFactory::Create(const std::string& tag) {
  auto found = Table().find(tag);
  if (found == Table().end() || !found->second) return nullptr;
  return found->second();
}

}  // namespace velmora
