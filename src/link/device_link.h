#pragma once
// The whole link as the window and velmora-cli use it: the queue the flows
// talk through, the port under it (open, close, removal), the serial monitor's
// feeds and the YMODEM upload. CUart is the real one, on a port and its own
// threads; tests give the window and the commands an emulated line in virtual
// time behind the same interface, so both run unchanged on either.

#include <cstdint>
#include <string>

#include "link/link_queue.h"
#include "link/monitor_text.h"
#include "link/ymodem.h"
#include "platform/serial/port.h"

namespace velmora {

class DeviceLink : public LinkQueue, public PortControl {
 public:
  // Whether the port went away since the last call (an unplugged adapter, a
  // dropped connection); the flag is cleared by taking it.
  virtual bool TakePortRemoved() = 0;

  // The serial monitor: received bytes as text or hex, and every frame with
  // its time for the decoded monitor.
  virtual void SetHexMonitor(bool hex) = 0;
  virtual bool hex_monitor() const = 0;
  virtual std::string TakeMonitorText() = 0;
  virtual MonitorFeed& frame_feed() = 0;

  // A YMODEM upload of the file to the device at `address`; the queue pauses
  // while it runs. False when it could not start (upload_result says why).
  virtual bool StartUpload(const std::string& path, std::uint8_t address, UploadKind kind) = 0;
  virtual bool IsUploading() const = 0;
  // Asks the running upload to stop safely; nothing when none runs.
  virtual void CancelUpload() = 0;
  // The last upload's outcome: upload_result::kSent or a failure.
  virtual int upload_result() const = 0;
  virtual int UploadPercent() const = 0;
  virtual std::uint32_t upload_blocks_sent() const = 0;
  virtual std::uint32_t upload_file_size() const = 0;
};

}  // namespace velmora
