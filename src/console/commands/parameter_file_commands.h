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
class PageContext;
class SequenceWait;

class ParameterFileCommands {
 public:
  // A loaded file is written behind `transfer_wait`, on the sequence of `flows`.
  ParameterFileCommands(PageContext& context, protocol::Flows& flows, SequenceWait& transfer_wait)
      : ctx_(context), flows_(flows), transfer_wait_(transfer_wait) {}
  void Bind(NotifyTable& table);

  void SaveToPc();
  void LoadFromPc();

 private:
  // Whether the file at `path` may go into `device`: refused with a message, or
  // a question the user answered.
  bool AcceptFile(const DeviceRecord& device, const std::string& path);

  PageContext& ctx_;
  protocol::Flows& flows_;
  SequenceWait& transfer_wait_;
};

}  // namespace velmora::console
