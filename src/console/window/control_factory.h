#pragma once
// The main window's own controls by layout tag. The comparison is exact and
// case-sensitive; a tag without a row is left to the toolkit's own builder. The table is made on first use and kept for the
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
  // Tag -> creator.
  static const std::map<std::string, Creator>& Table();
  // The new control, or nullptr when the tag is not ours.
  static ui::CControlUI* Create(const std::string& tag);
};

}  // namespace velmora::console
