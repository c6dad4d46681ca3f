#pragma once
// Undo and redo of the current device's edits (model/edit_history.h keeps the
// steps): Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, and the Option menu has
// both. The edit helper (page_edit.h) notes every edit as it stores it; an undo
// or a redo goes back through the same helper, so it meets the device's sync
// state exactly as an edit does (asks for a read, is kept while the device is
// off the line, is refused in an address conflict) and arms the writes of
// what it changed. A record changed by a read, a file load, a copy or a
// preset recall cannot be undone on the device: the history says so and
// starts again from there.
//
// User-interface thread only.

#include <QPointer>
#include <QShortcut>

#include <vector>

#include "model/edit_history.h"
#include "protocol/timer_request_id.h"

namespace velmora::console {

class NotifyTable;
class PageContext;

// The writes that take a device holding `from` to `to`: the write carrying
// each compared parameter that differs, and those of what the comparison
// leaves out (the name, the noise gates' times), each once.
std::vector<protocol::TimerRequestId> WritesBetween(const DeviceRecord& from, const DeviceRecord& to,
                                                    std::uint8_t address);

// The current device's last step undone (redone). Nothing to undo: nothing
// happens. False when nothing was restored.
bool UndoCurrentDevice(PageContext& ctx);
bool RedoCurrentDevice(PageContext& ctx);

// The menu items and the keys.
class EditHistoryCommand {
 public:
  explicit EditHistoryCommand(PageContext& context);
  ~EditHistoryCommand();
  EditHistoryCommand(const EditHistoryCommand&) = delete;
  EditHistoryCommand& operator=(const EditHistoryCommand&) = delete;

  void Bind(NotifyTable& table);
  // The keys on the main window; once it exists (its "windowinit").
  void InstallShortcuts();

 private:
  PageContext& ctx_;
  // Children of the main window's widget, which may go before or after this part.
  std::vector<QPointer<QShortcut>> shortcuts_;
};

}  // namespace velmora::console
