#pragma once
// What the edit helper (page_edit.h) notes with each edit it stores, as a step
// of the device's edit history (model/edit_history.h): whose history it goes
// to, and the moment it was made, by which the history tells one gesture from
// the next. Undo and redo (commands/edit_history_command.h) look the history
// up the same way.
//
// User-interface thread only.

#include "model/edit_history.h"

namespace velmora {
class DeviceRecord;
}  // namespace velmora

namespace velmora::console {

class PageContext;

// Which history a device's edits go to.
HistoryOwner OwnerOf(PageContext& ctx, const DeviceRecord& device);

// Now, as the history tells one gesture from the next (pointer presses so
// far, a button held).
EditMoment EditMomentNow();

}  // namespace velmora::console
