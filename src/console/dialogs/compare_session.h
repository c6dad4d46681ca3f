#pragma once
// What the Compare dialog works on, free of its controls: the sides to choose
// from (a device on the line, an offline device, a parameter file), their
// records (looked up again each time: a read, a rescan or a closed offline
// device may have changed them while a modal loop ran), what a device's sync
// state means for its values, and one side's value taken into the other as an
// edit of the user's would be (EditDevice with the write that carries the
// parameter), so the sync state decides as it does for any edit: a device not
// read is asked about, one off the line keeps it as a change not sent, an
// offline device keeps it in its record. A file is read once, when chosen, and
// never changed. The sides are compared as the wire carries their values
// (protocol/held_record.h): no difference means writing one to the device of
// the other changes nothing. The comparison is the one the verify report and
// `velmora-cli diff` use (model/record_comparison.h).
//
// It lives beside its dialog, so that the dialog needs nothing of the command
// that opens it.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/device_record.h"
#include "model/record_comparison.h"

namespace velmora::console {

class PageContext;

struct CompareSide {
  enum class Kind { kNone, kDevice, kOffline, kFile };
  Kind kind = Kind::kNone;
  std::uint32_t address = 0;     // kDevice
  std::uint32_t offline_id = 0;  // kOffline: OfflineDevice::id
  std::string path;              // kFile
  std::shared_ptr<const DeviceRecord> file_record;  // kFile: as read
  int held_values = 0;  // kFile: values beyond what their fields carry

  static CompareSide Device(std::uint32_t address) {
    CompareSide side;
    side.kind = Kind::kDevice;
    side.address = address;
    return side;
  }
  static CompareSide Offline(std::uint32_t id) {
    CompareSide side;
    side.kind = Kind::kOffline;
    side.offline_id = id;
    return side;
  }

  bool Editable() const { return kind == Kind::kDevice || kind == Kind::kOffline; }
  bool Same(const CompareSide& other) const;
};

struct CompareResult {
  bool compared = false;  // both sides there and not one and the same set
  bool same_channels = true;
  std::vector<ParameterDifference> differences;  // `console` the first side's value, `device` the second's
};

class CompareSession {
 public:
  explicit CompareSession(PageContext& context) : ctx_(context) {}

  // The devices on the line, then the offline devices, in the tree's order.
  std::vector<CompareSide> Candidates() const;
  // How the dialog names a side: "1  Stage left", "[offline] stage.ini", "stage.ini".
  std::string Caption(const CompareSide& side) const;
  // The side's record now; nullptr when it has gone (a device removed, an
  // offline device closed).
  const DeviceRecord* RecordOf(const CompareSide& side) const;
  // A parameter file as a side of its own channel counts; nothing, with the
  // reason in `error` (in the console's language), when it cannot be read.
  std::optional<CompareSide> LoadFile(const std::string& path, std::string& error) const;

  CompareResult Compare(const CompareSide& first, const CompareSide& second) const;

  // What a device's sync state says about the values compared; empty when
  // they are the device's own (read, in sync), and for other sides.
  std::string Notice(const CompareSide& side) const;
  // A device whose values the console has not read (or no longer knows).
  bool WantsRead(const CompareSide& side) const;
  // Reads the device behind the wait dialog; false when nothing was read.
  bool Read(const CompareSide& side);

  // Takes the other side's value of `difference` into `into` (the first side
  // when `into_first`) as an edit; true when its record now holds that value.
  bool Take(const CompareSide& into, bool into_first, const ParameterDifference& difference);

 private:
  DeviceRecord* MutableRecordOf(const CompareSide& side) const;

  PageContext& ctx_;
};

}  // namespace velmora::console
