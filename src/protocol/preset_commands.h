#pragma once
// The preset commands as the presets dialog and velmora-cli both drive them.
// None of them shows anything; the owner puts PresetTip texts into the
// device's tip label and shows its wait dialog around them.
//
//   recall:  StartPresetRecall sends RecallPreset and starts the read-back (a
//            read-all after 16 s for slot 0, the factory set-up, or 12 s for
//            the others); when the sequence has ended, FinishPresetRecall
//            moves the mark (current_preset) to the slot.
//   store:   StartPresetStore runs a PresetStoreJob on the transfer sequence
//            (the meter poll stops meanwhile): a status, StorePreset, then
//            statuses through kPresetStoreWaitMs and one after it. Slot 0
//            holds the factory set-up, which a device never overwrites: it is
//            refused. FinishPresetStore restarts the meter poll. The mark
//            stays where it was.
//   rename:  RenamePreset checks the name and turns it into the wire's code
//            page (PresetNameToWire), stores it in the record and sends
//            WritePresetName (SendPresetName: the slot's field as it stands).
//   list:    StartPresetNamesRead reads the 17 names alone (ReadPresetName
//            for slots 0..16) into the record.
//
// Proof. The devices confirm none of these by themselves, so each is checked
// afterwards, as one request asked again like a read (CheckJob), and said
// as proven, not taken, or not checked where the wire cannot show it:
//   recall:  the status reply's current preset is the slot (after the read-back);
//   store:   every status around it answered at once (the device was there
//            to hear it); what the slot holds the wire cannot show, so that
//            is said as not checked, and a status missed says not proven;
//   rename:  ReadPresetName gives back the name sent.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/device_record.h"
#include "protocol/flows.h"
#include "protocol/preset_store_job.h"

namespace velmora::protocol {

// 16000 ms for slot 0, 12000 ms for the others.
int PresetRecallPreDelayMs(int slot);

// False (nothing sent) for a slot outside 0..16.
bool StartPresetRecall(Flows& flows, const DeviceRecord& device, int slot);
void FinishPresetRecall(DeviceRecord& device, int slot);

// Whether a store into `slot` may be sent: 1..16 (slot 0 is the factory set-up).
bool PresetSlotStorable(int slot);
// False (nothing sent) for a slot that is not storable.
bool StartPresetStore(Flows& flows, const DeviceRecord& device, int slot);
void FinishPresetStore(Flows& flows);

// `name` is UTF-8; the record keeps it in the settings' config_code_page.
enum class RenameResult { kSent, kNameTooLong, kNotInCodePage, kBadSlot };
RenameResult RenamePreset(Flows& flows, DeviceRecord& device, int slot, std::string_view name);
// Sends the slot's name field as the record holds it; false for a bad slot.
bool SendPresetName(Flows& flows, const DeviceRecord& device, int slot);

void StartPresetNamesRead(Flows& flows, const DeviceRecord& device);

// Start the check of a recall or a store (the status request), or of a rename
// (the slot's name read back), on the transfer sequence: no pre-delay.
void StartPresetStatusCheck(Flows& flows, const DeviceRecord& device);
void StartPresetNameCheck(Flows& flows, const DeviceRecord& device, int slot);

// The preset the device reports running, from the status check that ended
// last (StartPresetStatusCheck), into the record's current_preset (-1 when it
// reports none); false, the record unchanged, when the check got no answer.
bool TakeReportedPreset(Flows& flows, DeviceRecord& device);

enum class PresetProof { kProven, kNotTaken, kNotChecked };
struct PresetOutcome {
  PresetProof proof = PresetProof::kNotChecked;
  std::string text;  // in the language asked for
  bool answered = false;  // the check's request got its answer
  int reported_preset = -1;  // a recall's check: the preset the device reports running
  bool ok() const { return proof == PresetProof::kProven; }
};
// What the check that ran last on `flows` (ended) proved. `sent` is the
// name's bytes as sent (the record's field), in the settings' code page.
PresetOutcome PresetRecallOutcome(Flows& flows, int slot, std::int32_t language);
PresetOutcome PresetStoreOutcome(Flows& flows, int slot, std::int32_t language);
PresetOutcome PresetRenameOutcome(Flows& flows, DeviceRecord& device, int slot, const std::string& sent,
                                  std::int32_t language);

// Tip-label texts (`language` 1 English, 0 Chinese).
std::string PresetRecallTip(std::int32_t language);  // "Loading effect..."
std::string PresetStoreTip(std::int32_t language);   // "Saving..."
// Why slot 0 is not stored into.
std::string PresetFactorySlotText(std::int32_t language);

}  // namespace velmora::protocol
