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

namespace velmora::console {

class NotifyTable;
class PageContext;

class EffectsFileCommands {
 public:
  explicit EffectsFileCommands(PageContext& context) : ctx_(context) {}
  void Bind(NotifyTable& table);

  void SaveAllToPc();
  void LoadAllFromPc();

 private:
  PageContext& ctx_;
};

}  // namespace velmora::console
