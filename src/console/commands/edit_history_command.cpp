/*
 * Undoes and redoes the current device's edits, and works out which writes carry the change
 * between two records. Restore drives both directions through EditDevice with a ParameterEdit: its
 * store checks the history against the record, copies the target's parameters in and moves the
 * history, while refresh and write act only once store has run. WritesBetween turns a before and
 * an after record into write requests, each listed once. EditHistoryCommand binds the menu items
 * and owns the window's shortcuts.
 */
#include "console/commands/edit_history_command.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "model/offline_devices.h"
#include "model/record_comparison.h"
#include "model/texts.h"
#include "model/wire_text.h"
#include "platform/ui/control.h"
#include "platform/ui/window.h"
#include "protocol/proven_write_all_job.h"
#include "console/services/control_names.h"
#include "console/services/edit_history_notes.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/page_edit.h"

namespace velmora::console {

std::vector<protocol::TimerRequestId> WritesBetween(const DeviceRecord& from, const DeviceRecord& to,
                                                    std::uint8_t address) {
  std::vector<protocol::TimerRequestId> ids;
  // A linear search keeps the first-seen order; when two differences map to the same request, it
  // is listed only once.
  const auto add = [&ids](const protocol::TimerRequestId& id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  // Each parameter the comparison finds different maps to the write request that carries it.
  for (const ParameterDifference& d : CompareWrittenParameters(to, from)) add(protocol::WriteCarrying(d, address));
  // What the comparison leaves out because a device does not report it, but
  // an edit writes.
  if (from.name != to.name) add(protocol::TimerRequestId::DeviceName(address));
  // One noise-gate write per input channel covers both times, so a channel whose start and release
  // times both changed adds it once.
  for (std::size_t ch = 0; ch < kChannels; ++ch)
    if (from.noise_gate_start_time[ch] != to.noise_gate_start_time[ch] ||
        from.noise_gate_release_time[ch] != to.noise_gate_release_time[ch])
      add(protocol::TimerRequestId::Write(protocol::timer_code::kNoiseGate, address, kSideInput,
                                          static_cast<int>(ch)));
  return ids;
}

namespace {

enum class Direction { kUndo, kRedo };

bool Restore(PageContext& ctx, Direction direction) {
  DeviceRecord* device = DeviceToEdit(ctx);
  EditHistories* histories = ctx.Histories();
  if (!device || !histories) return false;
  // Each owner has its own history, chosen for the device being edited.
  EditHistory& history = histories->For(OwnerOf(ctx, *device));
  const bool undo = direction == Direction::kUndo;
  const auto say_changed_elsewhere = [&ctx] {
    ctx.MessageBox(ctx.Text(texts::kUndoAfterOutsideChange), ctx.Text(texts::kTips),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
  };
  // With no step kept, an undo still checks the record, so that a change made outside the edits
  // can be reported.
  if (undo ? history.undo_steps() == 0 : history.redo_steps() == 0) {
    // Nothing kept; an undo says why when a change outside the edits ended the history.
    if (undo && history.CheckUndo(*device) == EditHistory::Check::kChangedElsewhere) say_changed_elsewhere();
    return false;
  }
  // Whether the record is still what the history left is asked once the edit
  // is stored: a device whose settings must be read first is asked about before.
  const bool name_only = OnlyNameDiffers(*device, undo ? history.UndoTarget() : history.RedoTarget());

  std::optional<DeviceRecord> before;
  EditHistory::Check check = EditHistory::Check::kNothing;
  ParameterEdit edit{
      .store =
          [&](DeviceRecord& d) {
            // The check runs on the record the helper hands over, which may be one just read from
            // the device.
            check = undo ? history.CheckUndo(d) : history.CheckRedo(d);
            // Any result but kReady leaves the record untouched and tells the helper that nothing
            // was stored.
            if (check != EditHistory::Check::kReady) return false;
            // The record as it was is kept, both for the history's step and for the writes below.
            before = d;
            CopyEditedParameters(d, undo ? history.UndoTarget() : history.RedoTarget());
            if (undo)
              history.Undone(*before);
            else
              history.Redone(*before);
            return true;
          },
      .refresh =
          [&](DeviceRecord& d) {
            // When store refused, there is nothing to redraw or to write.
            if (!before) return;
            ctx.RefreshAllPages();
            // An offline device has address 0 and no name box in the tree, since boxes are
            // numbered from address minus one.
            if (d.address != 0)
              if (ui::CControlUI* name = ctx.Find(names::Member(names::kEditDeviceName, static_cast<int>(d.address) - 1)))
                name->SetText(DecodeWireText(d.name, ctx.Settings().config_code_page));
          },
      .write =
          [&](const DeviceRecord& d) {
            // Only what differs between the saved record and the restored one is written, with the
            // name and the gate times included.
            return EditWrites(WritesBetween(*before, d, static_cast<std::uint8_t>(d.address)));
          },
      .needs_read = !name_only,
      .takes_step = false,
  };
  EditDevice(ctx, *device, edit);
  // The refusal is reported after EditDevice returns, so that it follows the helper's own dialogs.
  if (check == EditHistory::Check::kChangedElsewhere) say_changed_elsewhere();
  // True only when store ran to its end.
  return before.has_value();
}

}  // namespace

bool UndoCurrentDevice(PageContext& ctx) { return Restore(ctx, Direction::kUndo); }
bool RedoCurrentDevice(PageContext& ctx) { return Restore(ctx, Direction::kRedo); }

EditHistoryCommand::EditHistoryCommand(PageContext& context) : ctx_(context) {}

EditHistoryCommand::~EditHistoryCommand() {
  // A QPointer becomes null once the window has deleted its child, and deleting null does nothing,
  // so either may be destroyed first.
  for (const QPointer<QShortcut>& shortcut : shortcuts_) delete shortcut.data();
}

void EditHistoryCommand::Bind(NotifyTable& table) {
  table.Bind("itemclick", names::kMenuItemUndo, [this](ui::TNotifyUI&) { UndoCurrentDevice(ctx_); });
  table.Bind("itemclick", names::kMenuItemRedo, [this](ui::TNotifyUI&) { RedoCurrentDevice(ctx_); });
}

void EditHistoryCommand::InstallShortcuts() {
  QWidget* window = ctx_.Window().GetHWND();
  // With no window yet, or with the keys already installed, nothing is added, so a second call
  // does not create the shortcuts twice.
  if (!window || !shortcuts_.empty()) return;
  const auto add = [&](const QKeySequence& keys, bool (*run)(PageContext&)) {
    auto* shortcut = new QShortcut(keys, window);
    // A text box with the focus takes the keys for its own text first.
    shortcut->setContext(Qt::WindowShortcut);
    // The destructor deletes every shortcut, so none of them fires after this command is gone.
    QObject::connect(shortcut, &QShortcut::activated, [this, run] { run(ctx_); });
    shortcuts_.emplace_back(shortcut);
  };
  add(QKeySequence(Qt::CTRL | Qt::Key_Z), &UndoCurrentDevice);
  add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &RedoCurrentDevice);
  // Two key combinations redo: this one and Ctrl+Shift+Z.
  add(QKeySequence(Qt::CTRL | Qt::Key_Y), &RedoCurrentDevice);
}

}  // namespace velmora::console
