/*
 * Turns compare sides into records and applies takes as edits. A device or offline side holds only
 * an address or an id, and each call looks its record up again through the page context, giving
 * nullptr once it has gone. A file side carries its own shared record, built once in LoadFile and
 * only read after that. Take goes through EditDevice with a write that carries the one parameter,
 * and then checks the record to see whether the value landed.
 */
#include "console/dialogs/compare_session.h"

#include <filesystem>

#include "model/offline_devices.h"
#include "model/parameter_file_record.h"
#include "model/sync_state.h"
#include "model/texts.h"
#include "protocol/held_record.h"
#include "protocol/proven_write_all_job.h"
#include "console/services/page_context.h"
#include "console/services/page_edit.h"

namespace velmora::console {

using Kind = CompareSide::Kind;

namespace {

OfflineDevice* OfflineById(OfflineDeviceList& list, std::uint32_t id) {
  for (OfflineDevice& device : list)
    if (device.id == id) return &device;
  return nullptr;
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

bool CompareSide::Same(const CompareSide& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    // Two unset sides count as the same.
    case Kind::kNone: return true;
    case Kind::kDevice: return address == other.address;
    case Kind::kOffline: return offline_id == other.offline_id;
    // File sides compare by record pointer, so the same file loaded twice gives two sides that are
    // not the same.
    case Kind::kFile: return file_record == other.file_record;
  }
  return false;
}

std::vector<CompareSide> CompareSession::Candidates() const {
  std::vector<CompareSide> sides;
  for (const DeviceRecord& device : ctx_.Devices()) sides.push_back(CompareSide::Device(device.address));
  for (const OfflineDevice& device : ctx_.OfflineDevices()) sides.push_back(CompareSide::Offline(device.id));
  return sides;
}

std::string CompareSession::Caption(const CompareSide& side) const {
  switch (side.kind) {
    case Kind::kNone: return {};
    case Kind::kDevice:
      if (const DeviceRecord* device = RecordOf(side)) return ctx_.DeviceCaption(*device);
      // A device no longer found is named by its bare address.
      return std::to_string(side.address);
    case Kind::kOffline: {
      const OfflineDevice* device = OfflineById(ctx_.OfflineDevices(), side.offline_id);
      const std::string name =
          device && !device->path.empty() ? FileName(device->path) : ctx_.Text(texts::kCompareNewOffline);
      return Fill(ctx_.Text(texts::kCompareOfflineMark), {name});
    }
    case Kind::kFile: return FileName(side.path);
  }
  return {};
}

DeviceRecord* CompareSession::MutableRecordOf(const CompareSide& side) const {
  switch (side.kind) {
    case Kind::kDevice: return FindDevice(ctx_.Devices(), side.address);
    case Kind::kOffline: {
      OfflineDevice* device = OfflineById(ctx_.OfflineDevices(), side.offline_id);
      return device ? &device->record : nullptr;
    }
    default: return nullptr;
  }
}

const DeviceRecord* CompareSession::RecordOf(const CompareSide& side) const {
  // MutableRecordOf gives nullptr for files, so Take can never edit a file side.
  if (side.kind == Kind::kFile) return side.file_record.get();
  return MutableRecordOf(side);
}

std::optional<CompareSide> CompareSession::LoadFile(const std::string& path, std::string& error) const {
  ParameterFileRecord file = ReadParameterFileRecord(path);
  if (!file.record) {
    error = Fill(ctx_.Text(texts::kCompareFileUnreadable), {FileName(path), file.error});
    return std::nullopt;
  }
  CompareSide side;
  side.kind = Kind::kFile;
  side.path = path;
  DeviceRecord held = *file.record;
  // held_values is worked out on a copy, so file_record keeps the values as they were read.
  side.held_values = protocol::HoldAsWrittenAll(held, ctx_.Settings());
  side.file_record = std::make_shared<const DeviceRecord>(std::move(*file.record));
  return side;
}

CompareResult CompareSession::Compare(const CompareSide& first, const CompareSide& second) const {
  CompareResult result;
  const DeviceRecord* a = RecordOf(first);
  const DeviceRecord* b = RecordOf(second);
  // With a missing side, or both sides the same set, compared stays false and the differences stay
  // empty.
  if (!a || !b || first.Same(second)) return result;
  result.compared = true;
  result.same_channels = a->channel_count == b->channel_count;
  result.differences = protocol::CompareAsWritten(*a, *b, ctx_.Settings());
  return result;
}

std::string CompareSession::Notice(const CompareSide& side) const {
  if (side.kind == Kind::kFile && side.held_values > 0)
    return Fill(ctx_.Text(texts::kCompareFileHeld), {FileName(side.path), std::to_string(side.held_values)});
  if (side.kind != Kind::kDevice) return {};
  const DeviceRecord* device = RecordOf(side);
  if (!device) return {};
  const std::string address = std::to_string(device->address);
  switch (device->sync) {
    case SyncState::kNotRead: return Fill(ctx_.Text(texts::kCompareNotRead), {address});
    case SyncState::kUnknown: return Fill(ctx_.Text(texts::kCompareUnknown), {address});
    case SyncState::kChangesNotSent: return Fill(ctx_.Text(texts::kCompareNotSent), {address});
    case SyncState::kAddressConflict: return Fill(ctx_.Text(texts::kCompareConflict), {address});
    default: return {};
  }
}

bool CompareSession::WantsRead(const CompareSide& side) const {
  if (side.kind != Kind::kDevice) return false;
  const DeviceRecord* device = RecordOf(side);
  // Changes not sent and an address conflict each get a notice but no read, since the console
  // holds those values already.
  return device && (device->sync == SyncState::kNotRead || device->sync == SyncState::kUnknown);
}

bool CompareSession::Read(const CompareSide& side) {
  return WantsRead(side) && ctx_.ReadDevice(side.address);
}

bool CompareSession::Take(const CompareSide& into, bool into_first, const ParameterDifference& difference) {
  if (!into.Editable()) return false;
  DeviceRecord* record = MutableRecordOf(into);
  if (!record) return false;
  // difference.first is the first side's value and difference.second the second's, so taking into
  // the first side stores the second side's value.
  const std::int32_t value = into_first ? difference.second : difference.first;
  EditDevice(ctx_, *record,
             {.store = [&](DeviceRecord& r) { return StoreParameterValue(r, difference, value); },
              .refresh = [&](DeviceRecord&) { ctx_.RefreshAllPages(); },
              .write = [&](const DeviceRecord& r) {
                return protocol::WriteCarrying(difference, static_cast<std::uint8_t>(r.address));
              }});
  // The edit may have been dropped (a device not read, an address conflict):
  // look the record up again, a read may have run meanwhile.
  record = MutableRecordOf(into);
  if (!record) return false;
  // Success is judged by the value now in the record, because EditDevice may have dropped the
  // edit.
  const bool taken = ParameterValue(*record, difference) == value;
  // An offline device is marked unsaved only when the value actually landed.
  if (taken && into.kind == Kind::kOffline)
    if (OfflineDevice* device = OfflineById(ctx_.OfflineDevices(), into.offline_id)) device->unsaved = true;
  return taken;
}

}  // namespace velmora::console
