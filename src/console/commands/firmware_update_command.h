#pragma once
// Option menu: firmware to the selected device. The line is scanned again
// first, and the image goes out only when exactly that one device answers
// (the same chip id), so firmware never reaches another device. The upload
// runs on the link engine's upload thread behind FirmwareUpdateDialog; the
// parameter import of the File menu uses the same road (RunUpload).
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "link/ymodem.h"

namespace velmora {
class DeviceLink;
}  // namespace velmora

namespace velmora::protocol {
class Flows;
}  // namespace velmora::protocol

namespace velmora::console {

class NotifyTable;
class PageContext;

class FirmwareUpdateCommand {
 public:
  // `rescan` scans the line again behind its wait dialog (the list is rebuilt
  // on return); the image goes out on `link`'s upload thread with the meter
  // poll of `flows` stopped.
  FirmwareUpdateCommand(PageContext& context, protocol::Flows& flows, DeviceLink& link, std::function<void()> rescan)
      : ctx_(context), flows_(flows), link_(link), rescan_(std::move(rescan)) {}
  void Bind(NotifyTable& table);

  void Run();

 private:
  PageContext& ctx_;
  protocol::Flows& flows_;
  DeviceLink& link_;
  std::function<void()> rescan_;
};

// Sends the image at `path` to `address` behind FirmwareUpdateDialog, with the
// meter poll stopped meanwhile; returns the upload's result (0 sent, -3 the
// image could not be read). The image is read into memory, read-only, before
// anything is sent.
int RunUpload(PageContext& context, DeviceLink& link, protocol::Flows& flows, const std::string& path, std::uint8_t address, UploadKind kind);

}  // namespace velmora::console
