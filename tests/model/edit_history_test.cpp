// The edit history on its own: what a step restores, which edits make one
// step, the bound, and a record changed outside the edits.
#include "model/edit_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// A 4-input, 8-output record with a fixed chip id. Each case builds a fresh one so that no history
// carries over between cases.
DeviceRecord Device() { return DeviceRecord(3, ChipId{1, 2, 3, 4, 5, 6, 7, 8}, 4, 8, "Stage"); }

// Two edit keys standing for different controls. Edit changes output channel 0 for kGainOut1 and
// output channel 1 for any other key.
const EditKey kGainOut1{0x100};
const EditKey kGainOut2{0x200};

// The record as it is after `gain` was set on OUT 1, noted as an edit.
void Edit(EditHistory& history, DeviceRecord& device, std::int32_t gain, EditMoment at,
          const EditKey& key = kGainOut1) {
  // NoteEdit takes the record as it was before the change and as it is after. The cases below show
  // that an edit which leaves the record unchanged makes no step.
  const DeviceRecord before = device;
  device.gain[kSideOutput][key == kGainOut1 ? 0 : 1] = gain;
  history.NoteEdit(before, device, key, at);
}

// Undoes while it can; the OUT 1 gains the record went through.
std::vector<std::int32_t> UndoAll(EditHistory& history, DeviceRecord& device) {
  std::vector<std::int32_t> gains;
  // Each undo follows a fixed order: check against the current record, copy the target's edited
  // parameters in, then hand Undone the record as it was before the copy. The check comes first
  // because it is what notices a change made outside the edits.
  while (history.CheckUndo(device) == EditHistory::Check::kReady) {
    const DeviceRecord before = device;
    CopyEditedParameters(device, history.UndoTarget());
    history.Undone(before);
    gains.push_back(device.gain[kSideOutput][0]);
  }
  return gains;
}

TEST(EditHistory, WhichEditsMakeOneStep) {
  // One edit in a case. As the cases use it, an EditMoment holds a time, a press number, and
  // whether the pointer is down.
  struct Edit1 {
    std::int32_t gain;
    EditMoment at;
    const EditKey* key = &kGainOut1;
  };
  struct Case {
    const char* what;
    std::vector<Edit1> edits;
    std::vector<std::int32_t> undone;  // OUT 1 after each undo
  };
  // Worked example, the third case: edits at times 0 and 501 with the pointer up lie more than the
  // quiet time apart, so they form two steps, and undoing restores -100 and then 0. In the fifth
  // case the OUT 2 edit splits the drag into three steps, and undoing the OUT 2 step leaves OUT 1
  // at -100, which is why -100 appears twice.
  const Case cases[] = {
      {"a drag held with a long pause is one step",
       {{-100, {0, 1, true}}, {-200, {40, 1, true}}, {-300, {5000, 1, true}}},
       {0}},
      {"the wheel over a slider: one step while it keeps turning",
       {{-100, {0, 0, false}}, {-200, {300, 0, false}}, {-300, {700, 0, false}}},
       {0}},
      {"a pause longer than the quiet time, the pointer up: two steps",
       {{-100, {0, 0, false}}, {-200, {501 + 0, 0, false}}},
       {-100, 0}},
      {"a new press: a new drag, a new step",
       {{-100, {0, 1, true}}, {-200, {10, 1, true}}, {-300, {20, 2, true}}},
       {-200, 0}},
      {"another control: another step, however quick",
       {{-100, {0, 1, true}}, {-200, {10, 1, true}, &kGainOut2}, {-300, {20, 1, true}}},
       {-100, -100, 0}},
      {"a drag back to where it started is no step",
       {{-100, {0, 1, true}}, {0, {10, 1, true}}},
       {}},
      {"an edit that changes nothing is no step",
       {{0, {0, 0, false}}},
       {}},
      {"the drag's end after the release joins it (no press between)",
       {{-100, {0, 1, true}}, {-150, {10, 1, true}}, {-150, {20, 1, false}}},
       {0}},
  };
  // A fresh history and record per case keep the cases independent.
  for (const Case& c : cases) {
    EditHistory history;
    DeviceRecord device = Device();
    for (const Edit1& e : c.edits) Edit(history, device, e.gain, e.at, *e.key);
    EXPECT_EQ(UndoAll(history, device), c.undone) << c.what;
    // Once every step is undone the check reports nothing left, not a change made elsewhere.
    EXPECT_EQ(history.CheckUndo(device), EditHistory::Check::kNothing) << c.what;
  }
}

TEST(EditHistory, UndoAndRedoRestoreTheEditedParametersOnly) {
  EditHistory history;
  DeviceRecord device = Device();
  // Sync is set before the edits to show that undo leaves it as it is.
  device.sync = SyncState::kInSync;
  Edit(history, device, -100, {0, 1, true});
  const DeviceRecord unnamed = device;
  device.SetName("Front");
  // The name change gets its own key and a new press number, so it forms a second step.
  history.NoteEdit(unnamed, device, {0x300}, {10, 2, false});  // a name typed
  ASSERT_EQ(history.undo_steps(), 2u);

  // What the device reports meanwhile is not the history's: levels, the preset.
  device.energy[0][0] = 77;
  // These changes come after both edits, yet the check below still reports ready, so level and
  // preset members are not compared against the history.
  device.current_preset = 4;
  DeviceRecord before = device;
  ASSERT_EQ(history.CheckUndo(device), EditHistory::Check::kReady);
  // The newest step touched only the name, so its target differs from the record in the name
  // alone.
  EXPECT_TRUE(OnlyNameDiffers(device, history.UndoTarget()));
  CopyEditedParameters(device, history.UndoTarget());
  history.Undone(before);
  EXPECT_EQ(device.name, "Stage");
  EXPECT_EQ(device.gain[kSideOutput][0], -100);
  EXPECT_EQ(device.energy[0][0], 77);
  EXPECT_EQ(device.current_preset, 4);
  EXPECT_EQ(device.sync, SyncState::kInSync);
  EXPECT_EQ(device.address, 3u);

  ASSERT_EQ(history.CheckRedo(device), EditHistory::Check::kReady);
  before = device;
  CopyEditedParameters(device, history.RedoTarget());
  history.Redone(before);
  EXPECT_EQ(device.name, "Front");
  EXPECT_EQ(history.redo_steps(), 0u);
  EXPECT_EQ(history.undo_steps(), 2u);

  // Undo twice, redo once, then a new edit: what could be redone is gone.
  UndoAll(history, device);
  EXPECT_EQ(device.gain[kSideOutput][0], 0);
  ASSERT_EQ(history.CheckRedo(device), EditHistory::Check::kReady);
  before = device;
  CopyEditedParameters(device, history.RedoTarget());
  history.Redone(before);
  EXPECT_EQ(device.gain[kSideOutput][0], -100);
  // After one redo, the undo side holds one step and the redo side one. The new edit drops the
  // redo step and brings the undo side to 2.
  Edit(history, device, -500, {100, 3, false}, kGainOut2);
  EXPECT_EQ(history.CheckRedo(device), EditHistory::Check::kNothing);
  EXPECT_EQ(history.undo_steps(), 2u);
}

TEST(EditHistory, KeepsTheLast200Steps) {
  EditHistory history;
  DeviceRecord device = Device();
  // Every edit has its own press number and lies 1000 apart from the next, so all 250 edits become
  // separate steps.
  for (int i = 1; i <= 250; ++i) Edit(history, device, -i, {i * 1000, static_cast<std::uint64_t>(i), false});
  EXPECT_EQ(history.undo_steps(), EditHistory::kMaxSteps);
  const std::vector<std::int32_t> gains = UndoAll(history, device);
  ASSERT_EQ(gains.size(), 200u);
  // Only steps 51 to 250 remain. The first undo restores -249, the value before step 250.
  EXPECT_EQ(gains.front(), -249);
  EXPECT_EQ(gains.back(), -50);  // the value before step 51, the oldest kept
}

TEST(EditHistory, AChangeOutsideTheEditsCutsTheHistoryAndSaysSo) {
  struct Case {
    const char* what;
    bool edit_after;  // an edit comes after the outside change
    std::vector<std::int32_t> undone;
  };
  const Case cases[] = {
      {"undo right after a read that changed the record", false, {}},
      {"an edit after it: only that edit can be undone", true, {-200}},
  };
  for (const Case& c : cases) {
    EditHistory history;
    DeviceRecord device = Device();
    Edit(history, device, -100, {0, 1, false});
    Edit(history, device, -200, {0, 2, false});
    // This change is not made through NoteEdit, so the record no longer matches what the history
    // last saw.
    device.delay[kSideOutput][0] = 441;  // a read, a file load, a copy or a recall
    if (c.edit_after) Edit(history, device, -300, {0, 3, false});
    // Without a later edit, nothing can be undone. With one, only that edit's step is undone
    // before the check reports the outside change, and the outside change itself is never rolled
    // back.
    EXPECT_EQ(UndoAll(history, device), c.undone) << c.what;
    EXPECT_EQ(device.delay[kSideOutput][0], 441) << c.what;
    EXPECT_EQ(history.CheckUndo(device), EditHistory::Check::kChangedElsewhere) << c.what;
    // The one step that was undone can still be redone when a later edit exists.
    EXPECT_EQ(history.CheckRedo(device), c.edit_after ? EditHistory::Check::kReady : EditHistory::Check::kNothing)
        << c.what;
  }
  // A redo after an outside change says so too, and nothing is left to redo.
  EditHistory history;
  DeviceRecord device = Device();
  Edit(history, device, -100, {0, 1, false});
  UndoAll(history, device);
  device.mute[kSideInput][0] = true;
  // The first check reports the outside change and drops the redo steps, so the second check finds
  // nothing to redo.
  EXPECT_EQ(history.CheckRedo(device), EditHistory::Check::kChangedElsewhere);
  EXPECT_EQ(history.CheckRedo(device), EditHistory::Check::kNothing);
}

TEST(EditHistory, EachDeviceHasItsOwn) {
  // Histories are kept per owner: an online device by its chip id, an offline record by a number,
  // or the placeholder.
  EditHistories histories;
  const ChipId a{1}, b{2};
  struct Case {
    HistoryOwner owner;
    std::size_t steps;
  };
  DeviceRecord device = Device();
  for (int i = 0; i < 3; ++i) {
    Edit(histories.For(HistoryOwner::OnLine(a)), device, -100 - i, {0, static_cast<std::uint64_t>(i), false});
  }
  DeviceRecord offline = Device();
  Edit(histories.For(HistoryOwner::Offline(7)), offline, -100, {0, 0, false});
  const Case cases[] = {
      {HistoryOwner::OnLine(a), 3},    {HistoryOwner::OnLine(b), 0},     {HistoryOwner::Offline(7), 1},
      {HistoryOwner::Offline(8), 0},   {HistoryOwner::Placeholder(), 0},
  };
  // For gives an empty history to any owner that was never edited, including another chip id and
  // another offline number.
  for (const Case& c : cases) EXPECT_EQ(histories.For(c.owner).undo_steps(), c.steps);
  // Forget drops an owner's history, so asking for it again gives an empty one.
  histories.Forget(HistoryOwner::Offline(7));
  EXPECT_EQ(histories.For(HistoryOwner::Offline(7)).undo_steps(), 0u);
}

}  // namespace
}  // namespace velmora
