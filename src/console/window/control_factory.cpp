/*
 * Maps the main window's layout tags to constructors for its custom controls, so the window can
 * build them before falling back to the toolkit's builder.
 */
#include "console/window/control_factory.h"

#include "controls/level_meter.h"
#include "controls/knob_control.h"
#include "controls/liner_control.h"
#include "controls/graph_ui.h"

namespace velmora::console {

const std::map<std::string, ControlFactory::Creator>& ControlFactory::Table() {
  // A function-local static, built once on the first call.
  static const std::map<std::string, Creator> table = {
      {"Graph", controls::CreateGraphControl},
      {"Knob", controls::CreateKnobControl},
      {"Liner", controls::CreateLinerControl},  // the dynamics curve
      {"LevelMeter", [] { return static_cast<ui::CControlUI*>(new controls::LevelMeterUI); }},
  };
  return table;
}

ui::CControlUI* ControlFactory::Create(const std::string& tag) {
  auto found = Table().find(tag);
  // An unknown tag gives nullptr, which sends the caller to the toolkit.
  if (found == Table().end()) return nullptr;
  return found->second();
}

}  // namespace velmora::console
