/*
 * Keeps one device's undo and redo stacks of whole records and decides whether a new edit opens a
 * step, joins the open one or cuts the history. NoteEdit pushes the record as it was before an
 * edit. CheckUndo and CheckRedo compare the current record with expected_. Only after kReady may
 * the caller apply UndoTarget or RedoTarget and then report it through Undone or Redone. Copies
 * and comparisons cover only the members listed in EditedParameters.
 */
#include "model/edit_history.h"

#include <tuple>
#include <utility>

namespace velmora {

namespace {

// `into` takes back from `from` what an undo never touches. A member added to
// the record is either listed here or in EditedParameters below.
void KeepWhatIsNotEdited(DeviceRecord& into, const DeviceRecord& from) {
  into.address = from.address;
  into.channel_count = from.channel_count;
  into.current_preset = from.current_preset;
  into.chip_id = from.chip_id;
  into.preset_names = from.preset_names;
  into.energy = from.energy;
  into.equalizer_band_count = from.equalizer_band_count;
  into.sync = from.sync;
}

// Every parameter a user edits, in the order of the record's definition.
auto EditedParameters(const DeviceRecord& r) {
  return std::tie(r.compressor_enable, r.compressor_ratio, r.compressor_release_time, r.compressor_start_gate,
                  r.compressor_start_time, r.delay, r.delay_enable, r.equalizer_enable, r.equalizer_frequence,
                  r.equalizer_gain, r.equalizer_q, r.equalizer_type, r.filter_enable, r.filter_frequence,
                  r.filter_slope, r.filter_type, r.gain, r.limit_enable, r.limit_release_time, r.limit_start_gate,
                  r.mute, r.name, r.noise_gate_enable, r.noise_gate_release_gate, r.noise_gate_release_time,
                  r.noise_gate_start_gate, r.noise_gate_start_time, r.polarity, r.router, r.router_enable);
}

}  // namespace

// Starting from a full copy of `from` brings across every member not listed in
// KeepWhatIsNotEdited; `into`'s own identity and reported values are then put back.
void CopyEditedParameters(DeviceRecord& into, const DeviceRecord& from) {
  DeviceRecord copy = from;
  KeepWhatIsNotEdited(copy, into);
  into = std::move(copy);
}

bool SameEditedParameters(const DeviceRecord& a, const DeviceRecord& b) {
  // std::tie holds references, so the tuples compare member by member without copying the tables.
  return EditedParameters(a) == EditedParameters(b);
}

bool OnlyNameDiffers(const DeviceRecord& a, const DeviceRecord& b) {
  // Equal names mean no name edit at all; otherwise a copy of b takes a's name, and everything
  // else must match.
  if (a.name == b.name) return false;
  DeviceRecord copy = b;
  copy.name = a.name;
  return SameEditedParameters(a, copy);
}

bool EditHistory::Continues(const EditKey& key, EditMoment at) const {
  if (!open_ || undo_.empty()) return false;
  const Step& last = undo_.back();
  // A pointer press between two edits starts a new step, even when they fall within kGroupQuietMs.
  if (last.key != key || last.at.presses != at.presses) return false;
  return at.held || at.ms - last.at.ms <= kGroupQuietMs;
}

bool EditHistory::ChangedElsewhere(const DeviceRecord& current) const {
  return expected_ && !SameEditedParameters(*expected_, current);
}

void EditHistory::Cut() {
  undo_.clear();
  redo_.clear();
  open_ = false;
  cut_ = true;
}

void EditHistory::Push(Step step) {
  undo_.push_back(std::move(step));
  // The 201st step drops the oldest one, so undo reaches back at most kMaxSteps edits.
  if (undo_.size() > kMaxSteps) undo_.pop_front();
}

void EditHistory::NoteEdit(const DeviceRecord& before, const DeviceRecord& after, const EditKey& key,
                           EditMoment at) {
  // A record changed outside the edits since the history last left it cannot be undone onto, so
  // the steps go first; expected_ then follows this edit whether or not it makes a step.
  if (ChangedElsewhere(before)) Cut();
  expected_ = after;
  if (Continues(key, at)) {
    Step& last = undo_.back();
    last.at = at;
    if (SameEditedParameters(last.record, after)) {
      // Dragged back to where it started: the gesture so far changed nothing.
      undo_.pop_back();
      open_ = false;
    }
    return;
  }
  // An edit that changed nothing leaves both the steps and the redo stack as they are.
  if (SameEditedParameters(before, after)) return;
  redo_.clear();
  Push({before, key, at});
  open_ = true;
}

EditHistory::Check EditHistory::CheckUndo(const DeviceRecord& current) {
  if (ChangedElsewhere(current)) {
    Cut();
    expected_.reset();
  }
  if (!undo_.empty()) return Check::kReady;
  return cut_ ? Check::kChangedElsewhere : Check::kNothing;
}

EditHistory::Check EditHistory::CheckRedo(const DeviceRecord& current) {
  if (ChangedElsewhere(current)) {
    Cut();
    expected_.reset();
    return Check::kChangedElsewhere;
  }
  return redo_.empty() ? Check::kNothing : Check::kReady;
}

void EditHistory::Undone(const DeviceRecord& current) {
  Step step = std::move(undo_.back());
  undo_.pop_back();
  expected_ = step.record;
  // The redo step keeps the record from before this undo, so redoing restores exactly what the
  // undo replaced.
  redo_.push_back({current, std::move(step.key), step.at});
  open_ = false;
}

void EditHistory::Redone(const DeviceRecord& current) {
  Step step = std::move(redo_.back());
  redo_.pop_back();
  expected_ = step.record;
  Push({current, std::move(step.key), step.at});
  open_ = false;
}

}  // namespace velmora
