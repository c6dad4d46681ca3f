#pragma once
// The main window as its pages and commands reach it (PageContext): the device
// list with the tree's selection, the settings, the per-device state, the
// window's controls and message boxes, the deferred writes on the window's
// timers, the channel selection and the refresh of every page. The window owns every
// part; this object only points at them.
//
// User-interface thread only.

#include "console/services/page_context.h"

namespace velmora::ui {
class WindowImplBase;
}  // namespace velmora::ui

namespace velmora::console {

class DeviceFlowsHost;
class WindowParts;

class WindowContext final : public PageContext {
 public:
  // Every reference outlives the context. The channel selection is one of the
  // window's parts, which are made on this context: it is reached only once the
  // window runs, never while the parts are being made.
  struct Parts {
    ui::WindowImplBase& window;
    DeviceList& devices;
    OfflineDeviceList& offline_devices;
    DeviceRecord& placeholder;
    const ProgramSettings& settings;
    DeviceStates& states;
    DeviceFlowsHost& flows;
    const WindowParts& parts;
  };
  explicit WindowContext(const Parts& parts) : parts_(parts) {}

  DeviceRecord* CurrentDevice() override;
  DeviceList& Devices() override { return parts_.devices; }
  OfflineDeviceList& OfflineDevices() override { return parts_.offline_devices; }
  const ProgramSettings& Settings() const override { return parts_.settings; }
  DeviceStates& States() override { return parts_.states; }
  EditHistories* Histories() override { return &histories_; }
  ui::CControlUI* Find(const std::string& name) override;
  ui::CWindowWnd& Window() override;
  int MessageBox(const std::string& text, const std::string& caption, ui::UINT type) override;
  int Ask(const ui::Question& question) override;
  void ArmWrite(const protocol::TimerRequestId& id, int ms) override;
  void WriteNow(const protocol::TimerRequestId& id) override;
  bool ReadDevice(std::uint32_t address) override;
  void SelectChannel(ui::TNotifyUI& msg) override;
  void RefreshAllPages() override;

 private:
  Parts parts_;
  EditHistories histories_;  // kept while the console runs, by chip id and offline id
};

}  // namespace velmora::console
