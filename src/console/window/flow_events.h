#pragma once
// Where what the device flows report goes in the main window: found devices,
// the end of a sequence, fast-mode fallbacks and the online marks to the device
// tree (a device back on the line then to the return offer); the scan's end to the scan command; the transfer's progress to its wait
// dialog; a read-back's end to the write verifier; the levels to the energy page;
// an address conflict the meters found to the device's node and the banner.
//
// User-interface thread only.

#include <filesystem>

#include "protocol/flow_owner.h"

namespace velmora {
class DeviceLink;
}  // namespace velmora

namespace velmora::console {

class WindowContext;
class WindowParts;

class FlowEvents final : public protocol::FlowOwner {
 public:
  // Every reference outlives the router. The receivers are the window's parts,
  // reached only once the flows run, so the parts may be made after the router.
  struct Receivers {
    const DeviceLink& link;
    WindowContext& context;  // not constructed yet when the router is
    const WindowParts& parts;
    // Where a device that needs design timing is remembered (Setting.ini).
    ProgramSettings& settings;
    const std::filesystem::path& settings_folder;
  };
  explicit FlowEvents(const Receivers& receivers) : to_(receivers) {}

  bool IsPortOpen() const override;
  void OnDeviceFound(const DeviceRecord& record) override;
  void OnScanFinished(std::size_t devices_found) override;
  void OnSequenceProgress(protocol::SequenceKind kind, int done, int total) override;
  void OnSequenceEnded(protocol::SequenceKind kind, bool failed) override;
  void OnFastModeFallback(protocol::SequenceKind kind, const DeviceRecord& record) override;
  void OnMeterReading(const DeviceRecord& record, bool online) override;
  void OnAddressConflict(const DeviceRecord& record) override;

 private:
  Receivers to_;
};

}  // namespace velmora::console
