#pragma once
// File menu: the selected device's effects image read block by block into a
// ".bin" file (the effects dump, kind 3 of the transfer sequence), and a
// parameter image sent back to it with YMODEM (the parameter import, through
// the firmware update's dialog). The dump keeps the image in memory and
// writes the file only once every block has arrived, in one go, so a device
// that stops answering never leaves part of an image behind.
//
// User-interface thread only.

#include <cstdint>
#include <string>

namespace velmora {
class CUart;
}  // namespace velmora

namespace velmora::protocol {
class Flows;
}  // namespace velmora::protocol

namespace velmora::console {

class NotifyTable;
class PageContext;

class EffectsFileCommands {
 public:
  // The dump runs on the sequence of `flows`; an import goes out on `link`'s upload thread.
  EffectsFileCommands(PageContext& context, protocol::Flows& flows, CUart& link)
      : ctx_(context), flows_(flows), link_(link) {}
  void Bind(NotifyTable& table);

  void SaveAllToPc();
  void LoadAllFromPc();

 private:
  PageContext& ctx_;
  protocol::Flows& flows_;
  CUart& link_;
};

}  // namespace velmora::console
