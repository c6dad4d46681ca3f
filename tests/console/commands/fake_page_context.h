#pragma once
// A PageContext with no main window around it, for testing one page or command
// on its own: every control it asks for is a label made on demand, message boxes
// are recorded (text and caption) and answered OK, writes and selections go
// nowhere. The device list and settings are the test's own.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/text_controls.h"
#include "console/services/page_context.h"

namespace velmora::console::testing {

class FakePageContext : public PageContext {
 public:
  FakePageContext(DeviceList& devices, ProgramSettings& settings, ui::CWindowWnd& window)
      : devices_(devices), settings_(settings), window_(window) {}

  DeviceRecord* CurrentDevice() override { return current; }
  DeviceList& Devices() override { return devices_; }
  OfflineDeviceList& OfflineDevices() override { return offline_devices_; }
  const ProgramSettings& Settings() const override { return settings_; }
  DeviceStates& States() override { return states_; }
  ui::CControlUI* Find(const std::string& name) override {
    auto& label = labels_[name];
    if (!label) label = std::make_unique<ui::CLabelUI>();
    return label.get();
  }
  ui::CWindowWnd& Window() override { return window_; }
  int MessageBox(const std::string& text, const std::string& caption, ui::UINT) override {
    messages.push_back(text);
    captions.push_back(caption);
    return ui::IDOK;
  }
  int Ask(const ui::Question& question) override {
    messages.push_back(question.text);
    captions.push_back(question.caption);
    return question.cancel_answer;
  }
  void ArmWrite(const protocol::TimerRequestId&, int) override {}
  void WriteNow(const protocol::TimerRequestId&) override {}
  void SelectChannel(ui::TNotifyUI&) override {}
  void RefreshAllPages() override {}

  DeviceRecord* current = nullptr;
  std::vector<std::string> messages;
  std::vector<std::string> captions;

 private:
  DeviceList& devices_;
  ProgramSettings& settings_;
  ui::CWindowWnd& window_;
  DeviceStates states_;
  OfflineDeviceList offline_devices_;
  std::map<std::string, std::unique_ptr<ui::CLabelUI>> labels_;
};

}  // namespace velmora::console::testing
