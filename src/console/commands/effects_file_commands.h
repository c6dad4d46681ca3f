#pragma once
// File menu: the selected device's effects image read block by block into a
// ".bin" file (the effects dump, kind 3 of the transfer sequence), and a
// parameter image sent back to it with YMODEM (the parameter import, through
// the firmware update's dialog, asked first: afterwards the device's record is
// not in sync until it is read). The dump runs behind the wait dialog with its
// percentage and Cancel, ends with the file named, keeps the image in memory and
// writes the file only once every block has arrived, in one go, so a device
// that stops answering never leaves part of an image behind.
//
// User-interface thread only.

#include <cstdint>
#include <string>

namespace velmora {
class DeviceLink;
}  // namespace velmora

namespace velmora::protocol {
class Flows;
}  // namespace velmora::protocol

namespace velmora::console {

class NotifyTable;
class PageContext;
class SequenceWait;

class EffectsFileCommands {
 public:
  // The dump runs on the sequence of `flows` behind `wait` (progress and
  // Cancel); an import goes out on `link`'s upload thread.
  EffectsFileCommands(PageContext& context, protocol::Flows& flows, SequenceWait& wait, DeviceLink& link)
      : ctx_(context), flows_(flows), wait_(wait), link_(link) {}
  void Bind(NotifyTable& table);

  void SaveAllToPc();
  void LoadAllFromPc();

 private:
  PageContext& ctx_;
  protocol::Flows& flows_;
  SequenceWait& wait_;
  DeviceLink& link_;
};

}  // namespace velmora::console
