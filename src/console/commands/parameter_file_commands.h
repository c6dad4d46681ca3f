#pragma once
// File menu: the selected device's parameters saved to a parameter file (".ini")
// and a parameter file loaded into it, which then writes the whole device behind
// the wait dialog. A file that is not a parameter file, or one that would give
// the device zeros for channels or parameters it lacks, changes nothing unless
// the user agrees.
//
// User-interface thread only.

#include <string>

namespace velmora {
class DeviceRecord;
}  // namespace velmora

namespace velmora::protocol {
class Flows;
}  // namespace velmora::protocol

namespace velmora::console {

class NotifyTable;
class OfflineDeviceCommands;
class PageContext;
class SequenceWait;

// Whether the file at `path` may go into `device`: refused with a message, or
// a question the user answered (other channel counts, values that are no
// numbers, parameters missing).
bool AcceptParameterFile(PageContext& ctx, const DeviceRecord& device, const std::string& path);

class ParameterFileCommands {
 public:
  // A loaded file is written behind `transfer_wait`, on the sequence of `flows`;
  // an offline device is saved through `offline`.
  ParameterFileCommands(PageContext& context, protocol::Flows& flows, SequenceWait& transfer_wait,
                        OfflineDeviceCommands& offline)
      : ctx_(context), flows_(flows), transfer_wait_(transfer_wait), offline_(offline) {}
  void Bind(NotifyTable& table);

  // An offline device is saved to the chosen file, which it then belongs to,
  // and loads a file into its record alone (it has no line).
  void SaveToPc();
  void LoadFromPc();

 private:
  bool SaveOfflineToPc(DeviceRecord& record);
  bool LoadIntoOffline(DeviceRecord& record);

  PageContext& ctx_;
  protocol::Flows& flows_;
  SequenceWait& transfer_wait_;
  OfflineDeviceCommands& offline_;
};

}  // namespace velmora::console
