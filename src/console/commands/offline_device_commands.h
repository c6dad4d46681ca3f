#pragma once
// Offline devices in the File menu: Open a parameter file as an offline device
// (of the file's channel counts), New (chosen channel counts, the defaults),
// Save (back to its file, atomically; a new one asks where), Send to device
// (a chosen device on the line of the same channel counts gets the whole set,
// written and proven behind the wait dialog with progress and Cancel), Close
// (the node's button; asks first when changes are not saved) and the recent
// parameter files (File, Recent: up to ten opened or saved, kept in
// Setting.ini, a file gone since dropped).
//
// User-interface thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/dialogs/choice_dialog.h"

namespace velmora {
struct OfflineDevice;
}  // namespace velmora

namespace velmora::protocol {
class Flows;
}  // namespace velmora::protocol

namespace velmora::ui {
class CPaintManagerUI;
}  // namespace velmora::ui

namespace velmora::console {

class DeviceTree;
class NotifyTable;
class PageContext;
class SequenceWait;

class OfflineDeviceCommands {
 public:
  // The choice of `rows` under `title`: one option per row, or nothing when
  // the user cancelled. The window's runs ChoiceDialog; tests give their own.
  using Chooser =
      std::function<std::optional<std::vector<int>>(const std::string& title, const std::vector<ChoiceRow>& rows)>;

  // `settings_folder` (the window's, set once the window is created) holds
  // Setting.ini, where the recent files are kept.
  OfflineDeviceCommands(PageContext& context, DeviceTree& tree, protocol::Flows& flows, SequenceWait& wait,
                        const std::filesystem::path& settings_folder);
  void Bind(NotifyTable& table);
  void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }

  // File, Open...: asks for the file.
  void Open();
  // Opens `path` as an offline device and selects it; false when it was not
  // opened (said why). A file already open is selected again.
  bool OpenFile(const std::string& path);
  void New();
  // Saves the current offline device (a new one asks where).
  void Save();
  // Asks where, then saves; the device then belongs to that file.
  void SaveAs(OfflineDevice& device);
  // Saves `device` to `path`; false (said why) when the file could not be written.
  bool SaveTo(OfflineDevice& device, const std::string& path);
  void SendToDevice();
  // Closes the offline device (asks first when it holds unsaved changes).
  // True when it was closed.
  bool Close(std::uint32_t id);
  // Before the window closes: true when no offline device holds unsaved
  // changes, or the user saved them (all of them) or chose to lose them.
  bool MayCloseWindow();
  // Without a question (the console is being ended: SIGTERM, the session
  // going), writes every offline device with unsaved changes to the recovery
  // folder beside Setting.ini, after any kept there before. Returns how many.
  // What this run kept there before is replaced, not kept twice.
  int KeepForRecovery();
  // The console closes after its question: what this run kept is not needed.
  void DropKeptThisRun();
  // At start: offers the devices kept in the recovery folder (Open, Discard,
  // Later). Opened again they are unsaved, and belong to their files again.
  void OfferRecovered();
  std::filesystem::path RecoveryFolder() const { return settings_folder_ / "recovery"; }

  // The recent file `n` (0 the newest) of the File menu.
  void OpenRecent(int n);

  // The recent files as the menu shows them.
  const std::vector<std::string>& recent();
  // The File menu's recent items: one per file, the rest hidden.
  void FillRecentItems(ui::CPaintManagerUI& menu);

 private:
  OfflineDevice* CurrentOffline();
  OfflineDevice* FindById(std::uint32_t id);
  // Asks `text` with Save, Discard and Cancel for the devices `ids`; true when
  // they may go: saved (every one), or discarded.
  bool SavedOrDiscarded(const std::string& text, const std::vector<std::uint32_t>& ids);
  void Remember(const std::string& path);
  std::optional<std::vector<int>> Choose(const std::string& title, const std::vector<ChoiceRow>& rows);
  OfflineDevice& Add(OfflineDevice device);

  PageContext& ctx_;
  DeviceTree& tree_;
  protocol::Flows& flows_;
  SequenceWait& wait_;
  const std::filesystem::path& settings_folder_;
  Chooser chooser_;
  std::vector<std::string> recent_;
  bool recent_loaded_ = false;  // read from Setting.ini on first use
  std::uint32_t next_id_ = 1;
  std::vector<std::string> kept_this_run_;  // files of the recovery folder
};

}  // namespace velmora::console
