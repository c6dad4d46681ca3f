#pragma once
// The presets from the File menu: menu_item_file_effect opens SceneDialog for
// the selected device, and the window's reactions to the dialog's messages
// (scene_dialog.h) run here: recall (RecallPreset, then the read-back after
// 12 s, or 16 s for the factory set-up in slot 0), store (StorePreset with the
// meter poll stopped until the store has finished) and rename
// (WritePresetName). The device's tip label in the tree shows what runs.
//
// User-interface thread only.

#include <string>

#include "platform/ui/ui_types.h"

namespace velmora::protocol {
class Flows;
}

namespace velmora::console {

class NotifyTable;
class PageContext;

class PresetsCommand {
 public:
  PresetsCommand(PageContext& context, protocol::Flows& flows);
  void Bind(NotifyTable& table);

  void OnEffectMenu();
  // One of the dialog's messages; false for any other message.
  bool OnMessage(ui::UINT msg, ui::WPARAM slot, ui::LPARAM address);

 private:
  PageContext& ctx_;
  protocol::Flows& flows_;
};

}  // namespace velmora::console
