/*
 * Turns the presets dialog's recall, store, rename and name-list actions into queued frames or
 * jobs on the flows' transfer sequence. Afterwards it reads the sequence's finished job to say
 * what the wire proved. Recall enqueues its frame directly, stops the meter poll and schedules a
 * read-all after a pre-delay. The store and the checks run as jobs on that same sequence, so only
 * the job started last can be judged. Each Outcome function must follow the matching Start call's
 * end, because CheckReply and PresetStoreOutcome look only at the sequence's current job.
 */
#include "protocol/preset_commands.h"

#include <memory>

#include "model/preset_names.h"
#include "model/wire_text.h"
#include "protocol/check_job.h"
#include "model/texts.h"
#include "protocol/catalogue_preset.h"
#include "protocol/meter_poll.h"
#include "protocol/read_all_job.h"
#include "protocol/read_steps.h"
#include "protocol/timer_request_id.h"

namespace velmora::protocol {

namespace {
// Slot range for the record, 0 up to kPresetSlots minus one. Negative slots fail too.
bool ValidSlot(int slot) { return slot >= 0 && slot < static_cast<int>(kPresetSlots); }
// Only the low byte of the record's address goes on the wire; an address of 0x101, for example, is
// sent as 0x01.
std::uint8_t Address(const DeviceRecord& device) { return static_cast<std::uint8_t>(device.address & 0xFF); }
}  // namespace

int PresetRecallPreDelayMs(int slot) {
  return slot == 0 ? kFactoryResetPreDelayMs : kPresetRecallPreDelayMs;
}

bool StartPresetRecall(Flows& flows, const DeviceRecord& device, int slot) {
  const auto frame = RecallPreset(Address(device), slot);
  // An empty frame means RecallPreset refused the slot, so this returns before the poll is stopped
  // or anything is queued, leaving the link untouched.
  if (!frame) return false;
  // The poll stops before the recall frame is queued. Nothing in this function restarts it.
  flows.context().timers.KillTimer(timer_code::kMeterPoll);
  flows.context().link.Enqueue(*frame);
  // The read-all waits PresetRecallPreDelayMs(slot) before its first request: 16000 ms for slot 0,
  // 12000 ms for any other slot.
  flows.sequence().Start(PresetRecallPreDelayMs(slot), SequenceKind::kReadAll, device);
  return true;
}

void FinishPresetRecall(DeviceRecord& device, int slot) {
  // An out-of-range slot leaves current_preset where it was.
  if (ValidSlot(slot)) device.current_preset = slot;
}

bool PresetSlotStorable(int slot) { return slot > 0 && ValidSlot(slot); }

bool StartPresetStore(Flows& flows, const DeviceRecord& device, int slot) {
  const auto frame = StorePreset(Address(device), slot);
  // The frame is built before the storable check, but a refused slot still returns false with
  // nothing queued, because only the job sends frames.
  if (!frame || !PresetSlotStorable(slot)) return false;
  // No pre-delay: the job itself sends a status first, then the store frame, then the timed
  // statuses.
  flows.sequence().Start(0, device, std::make_unique<PresetStoreJob>(Address(device), *frame));
  return true;
}

// The poll restarts only when at least one device is known; otherwise it stays stopped.
void FinishPresetStore(Flows& flows) {
  // Not while the store's statuses run: the poll would take their replies.
  if (!flows.context().devices.empty() && flows.sequence().done())
    flows.context().timers.SetTimer(timer_code::kMeterPoll, MeterPoll::TickMs(flows.context().settings));
}

// Checks run slot, then length, then code page. The record is written only after all of them pass,
// so a rejected name changes nothing.
RenameResult RenamePreset(Flows& flows, DeviceRecord& device, int slot, std::string_view name) {
  if (!ValidSlot(slot)) return RenameResult::kBadSlot;
  const PresetNameWire wire = PresetNameToWire(name, flows.context().settings.config_code_page);
  if (wire.check == PresetNameCheck::kTooLong) return RenameResult::kNameTooLong;
  if (wire.check == PresetNameCheck::kNotInCodePage) return RenameResult::kNotInCodePage;
  // The record is written before sending because SendPresetName builds the frame from the record's
  // field, not from `name`.
  device.SetPresetName(slot, wire.bytes);
  SendPresetName(flows, device, slot);
  return RenameResult::kSent;
}

bool SendPresetName(Flows& flows, const DeviceRecord& device, int slot) {
  const auto frame = WritePresetName(device, slot);
  if (!frame) return false;
  flows.context().link.Enqueue(*frame);
  return true;
}

// Runs a ReadAllJob limited to kPresetNamesStep, after kSyncPreDelayMs.
void StartPresetNamesRead(Flows& flows, const DeviceRecord& device) {
  flows.sequence().Start(kSyncPreDelayMs, device,
                         std::make_unique<ReadAllJob>(flows.context().settings, kPresetNamesStep));
}

void StartPresetStatusCheck(Flows& flows, const DeviceRecord& device) {
  flows.sequence().Start(0, device, MakeStatusCheck(Address(device)));
}

void StartPresetNameCheck(Flows& flows, const DeviceRecord& device, int slot) {
  flows.sequence().Start(0, device, MakePresetNameCheck(Address(device), slot));
}

namespace {

// The check's reply when it ended with one.
const Bytes* CheckReply(Flows& flows) {
  const TransferSequence& sequence = flows.sequence();
  // The cast gives null when the last job was not a CheckJob, for example a store job, so a call
  // that does not match the job gets no reply.
  const auto* check = dynamic_cast<const CheckJob*>(sequence.job());
  // A reply counts only when the sequence ended without failure and the check kept a reply; a
  // running or failed check gives nullptr.
  if (!sequence.done() || sequence.failed() || !check || !check->reply()) return nullptr;
  return &*check->reply();
}

std::string Slot(int slot) { return std::to_string(slot); }

}  // namespace

bool TakeReportedPreset(Flows& flows, DeviceRecord& device) {
  const Bytes* status = CheckReply(flows);
  if (!status) return false;
  // current_preset takes whatever the status reports, as is.
  device.current_preset = ReportedPreset(*status);
  return true;
}

PresetOutcome PresetRecallOutcome(Flows& flows, int slot, std::int32_t language) {
  const Bytes* status = CheckReply(flows);
  // With no reply, answered stays false and reported_preset stays -1, the struct defaults.
  if (!status) return {PresetProof::kNotChecked, Fill(Text(language, texts::kPresetStatusNotRead), {Slot(slot)})};
  const int reported = ReportedPreset(*status);
  // Example: recalling slot 3 when the status reports 3 is proven; if it reports 5, the result is
  // not taken, with the text filled with 3 and 5.
  if (reported == slot)
    return {PresetProof::kProven, Fill(Text(language, texts::kPresetRecallProven), {Slot(slot)}), true, reported};
  return {PresetProof::kNotTaken,
          Fill(Text(language, texts::kPresetRecallNotTaken), {Slot(slot), Slot(reported)}), true, reported};
}

PresetOutcome PresetStoreOutcome(Flows& flows, int slot, std::int32_t language) {
  const TransferSequence& sequence = flows.sequence();
  const auto* store = dynamic_cast<const PresetStoreJob*>(sequence.job());
  // Any of these gives not proven with the missed and asked counts: still running, cancelled, a
  // different job (counts 0 and 0), or a status missed.
  if (!sequence.done() || sequence.cancelled() || !store || !store->heard_throughout())
    return {PresetProof::kNotChecked,
            Fill(Text(language, texts::kPresetStoreNotProven),
                 {Slot(slot), Slot(store ? store->statuses_missed() : 0), Slot(store ? store->statuses_asked() : 0)})};
  // The device heard it; the slot's contents are beyond what the wire shows.
  return {PresetProof::kNotChecked, Fill(Text(language, texts::kPresetStoreSent), {Slot(slot)}), true};
}

PresetOutcome PresetRenameOutcome(Flows& flows, DeviceRecord& device, int slot, const std::string& sent,
                                  std::int32_t language) {
  const std::string& code_page = flows.context().settings.config_code_page;
  const Bytes* reply = CheckReply(flows);
  if (!reply) return {PresetProof::kNotChecked, Fill(Text(language, texts::kPresetRenameNotChecked), {Slot(slot)})};
  // held is the reply's raw name bytes. It is compared byte for byte with `sent` before either one
  // is decoded for display.
  const std::string held = PresetNameOf(*reply);
  // The record shows what the device holds, whatever was sent.
  device.SetPresetName(slot, held);
  if (held == sent)
    return {PresetProof::kProven,
            Fill(Text(language, texts::kPresetRenameProven), {Slot(slot), DecodeWireText(held, code_page)}), true};
  return {PresetProof::kNotTaken,
          Fill(Text(language, texts::kPresetRenameNotTaken),
               {Slot(slot), DecodeWireText(sent, code_page), DecodeWireText(held, code_page)}),
          true};
}

std::string PresetRecallTip(std::int32_t language) {
  return Text(language, texts::kLoadingEffect);
}

std::string PresetStoreTip(std::int32_t language) {
  return Text(language, texts::kSaving);
}

std::string PresetFactorySlotText(std::int32_t language) { return Text(language, texts::kPresetFactorySlot); }

}  // namespace velmora::protocol
