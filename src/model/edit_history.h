#pragma once
// Undo and redo of a device's edits while the console runs, apart from any
// window: what a step holds (the device's record before it), how the edits of
// one gesture become one step (a whole slider drag, an EQ point drag, a held
// arrow key), the bound of 200 steps, and what happens when the record was
// changed by something other than an edit (a read, a file load, a copy, a
// preset recall): those changes never pass the edit helper, so there is no
// step to take them back; the history is cut there and says so, rather than
// undo an edit on top of values it never saw.
//
// Only the parameters a user edits are restored; the record's identity and
// what the device reports on its own (address, chip id, channel and band
// counts, levels, current preset, preset names, sync state) stay as they are.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "model/device_record.h"

namespace velmora {

// What a device's history is kept by: a device on the line by its chip id
// (a rescan, which may give it another address, keeps its history), an offline
// device by OfflineDevice::id, and the placeholder of an empty line.
struct HistoryOwner {
  enum class Kind : std::uint8_t { kPlaceholder, kOnLine, kOffline };
  Kind kind = Kind::kPlaceholder;
  ChipId chip{};
  std::uint32_t offline_id = 0;

  static HistoryOwner Placeholder() { return {}; }
  static HistoryOwner OnLine(const ChipId& chip) { return {Kind::kOnLine, chip, 0}; }
  static HistoryOwner Offline(std::uint32_t id) { return {Kind::kOffline, {}, id}; }
  auto operator<=>(const HistoryOwner&) const = default;
};

// When an edit came, for telling one gesture from the next: the time on a
// steady clock, how many pointer presses the console has seen so far, and
// whether a pointer button is held now.
struct EditMoment {
  std::int64_t ms = 0;
  std::uint64_t presses = 0;
  bool held = false;
};

// What an edit wrote (its writes' identifiers): the edits of one control keep
// the same key.
using EditKey = std::vector<std::uint32_t>;

// `into` takes every parameter a user edits from `from`; its identity and
// what the device reports stay.
void CopyEditedParameters(DeviceRecord& into, const DeviceRecord& from);
// The two records hold the same edited parameters.
bool SameEditedParameters(const DeviceRecord& a, const DeviceRecord& b);
// Of the edited parameters, only the device name differs.
bool OnlyNameDiffers(const DeviceRecord& a, const DeviceRecord& b);

class EditHistory {
 public:
  static constexpr std::size_t kMaxSteps = 200;
  // Edits of the same control closer than this, without a pointer press in
  // between, are one step (the wheel over a slider, a held arrow key).
  static constexpr std::int64_t kGroupQuietMs = 500;

  // An edit changed the record from `before` to `after`. It joins the last
  // step while the same control goes on changing in the same gesture;
  // otherwise it is a step of its own (an edit that changed nothing is none)
  // and what could be redone is gone.
  void NoteEdit(const DeviceRecord& before, const DeviceRecord& after, const EditKey& key, EditMoment at);

  enum class Check {
    kReady,             // the target is there to restore
    kNothing,           // no step to undo (redo)
    kChangedElsewhere,  // the record was changed outside the edits: cannot be undone
  };
  // Whether an undo (redo) can run on the device's record `current`. A record
  // that is not what the history left cuts the history there: kChangedElsewhere
  // now and for every undo until edits make new steps.
  Check CheckUndo(const DeviceRecord& current);
  Check CheckRedo(const DeviceRecord& current);
  // The record the undo (redo) restores; only after kReady.
  const DeviceRecord& UndoTarget() const { return undo_.back().record; }
  const DeviceRecord& RedoTarget() const { return redo_.back().record; }
  // The undo (redo) was applied: `current` is the record as it was before it.
  void Undone(const DeviceRecord& current);
  void Redone(const DeviceRecord& current);

  std::size_t undo_steps() const { return undo_.size(); }
  std::size_t redo_steps() const { return redo_.size(); }

 private:
  struct Step {
    DeviceRecord record;  // before the step (undo) or after it (redo)
    EditKey key;
    EditMoment at;  // of the step's last edit
  };
  bool Continues(const EditKey& key, EditMoment at) const;
  // The record was changed outside the edits since the history last left it.
  bool ChangedElsewhere(const DeviceRecord& current) const;
  void Cut();
  void Push(Step step);

  std::deque<Step> undo_;
  std::vector<Step> redo_;
  std::optional<DeviceRecord> expected_;  // the record as the history last left it
  bool open_ = false;                     // the last step may take the next edit of its control
  bool cut_ = false;                      // a change outside the edits ended the history
};

// Every device's history, made on first use and kept while the console runs.
class EditHistories {
 public:
  EditHistory& For(const HistoryOwner& owner) { return histories_[owner]; }
  // The offline device was closed: its history goes with it.
  void Forget(const HistoryOwner& owner) { histories_.erase(owner); }
  std::size_t size() const { return histories_.size(); }

 private:
  std::map<HistoryOwner, EditHistory> histories_;
};

}  // namespace velmora
