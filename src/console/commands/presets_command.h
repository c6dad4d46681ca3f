#pragma once
// The presets from the File menu: menu_item_file_effect opens SceneDialog for
// the selected device, and the window's reactions to the dialog's messages
// (scene_dialog.h) run here: recall (RecallPreset, then the read-back after
// 12 s, or 16 s for the factory set-up in slot 0), store (StorePreset with the
// meter poll stopped until the store has finished) and rename
// (WritePresetName). The device confirms none of them, so after each the
// window checks on the transfer sequence (preset_commands.h) while the dialog
// waits, and says the outcome: proven on the device's tip label, not taken or
// not checked in a warning box. The device's tip label in the tree shows what
// runs.
//
// User-interface thread only.

#include <cstdint>
#include <optional>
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
  // The check started after an action, until its outcome is said.
  struct PendingCheck {
    ui::UINT checked = 0;  // the dialog's message that ends it
    int slot = 0;
    std::uint32_t address = 0;
    std::string sent;  // a rename's name bytes as sent
  };
  void StartCheck(ui::UINT checked, int slot, std::uint32_t address, std::string sent = {});
  void SayOutcome(ui::UINT checked, int slot, std::uint32_t address);

  PageContext& ctx_;
  protocol::Flows& flows_;
  std::optional<PendingCheck> pending_;
};

}  // namespace velmora::console
