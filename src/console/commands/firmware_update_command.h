#pragma once
// Option menu: firmware to the selected device. The line is scanned again
// first, and the image goes out only when exactly that one device answers
// (the same chip id), so firmware never reaches another device. The upload
// runs on the link engine's upload thread behind FirmwareUpdateDialog; the
// parameter import of the File menu uses the same road (RunUpload).
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "link/ymodem.h"

namespace velmora::console {

class NotifyTable;
class PageContext;

class FirmwareUpdateCommand {
 public:
  explicit FirmwareUpdateCommand(PageContext& context) : ctx_(context) {}
  void Bind(NotifyTable& table);

  void Run();

 private:
  PageContext& ctx_;
};

// Sends the image at `path` to `address` behind FirmwareUpdateDialog, with the
// meter poll stopped meanwhile; returns the upload's result (0 sent, -3 the
// image could not be read). The image is read into memory, read-only, before
// anything is sent.
int RunUpload(PageContext& context, const std::string& path, std::uint8_t address, UploadKind kind);

}  // namespace velmora::console
