#pragma once
// The main window's own controls by layout tag. The comparison is exact and
// case-sensitive; a tag without a row, or whose control is not built yet, is left
// to the toolkit's own builder. The table is made on first use and kept for the
// life of the process.

#include <functional>
#include <map>
#include <string>

namespace velmora::ui {
class CControlUI;
}

namespace velmora::console {

class ControlFactory {
 public:
  using Creator = std::function<ui::CControlUI*()>;
  // Tag -> creator; an empty creator is a tag whose control is still to come.
  static const std::map<std::string, Creator>& Table();
  // The new control, or nullptr when the tag is not ours (or not built yet).
  static ui::CControlUI* Create(const std::string& tag);
};

}  // namespace velmora::console
