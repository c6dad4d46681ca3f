#pragma once
// The windows under test read the project's own skin folder, as `--skin skin` would.

#include <gtest/gtest.h>

#include "platform/archive/skin_archive.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/paint_manager.h"

namespace velmora::testing {

inline void UseProjectSkin() {
  auto skin = OpenSkinFolder(VELMORA_SKIN_DIR);
  ASSERT_TRUE(skin) << skin.error;
  ui::CPaintManagerUI::SetResourceSource(std::move(skin.value));
}

// Message boxes answered by script for the scope, such as the one a window
// without a port shows at start: a test never waits for a person.
class AnsweredDialogs {
 public:
  AnsweredDialogs() { ui::CPaintManagerUI::SetDialogService(&service_); }
  ~AnsweredDialogs() { ui::CPaintManagerUI::SetDialogService(nullptr); }
  ui::ScriptedDialogService& service() { return service_; }

 private:
  ui::ScriptedDialogService service_;
};

}  // namespace velmora::testing
