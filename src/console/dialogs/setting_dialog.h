#pragma once
// SettingDialog: the serial port, the scan time and fast mode, chosen in one modal run.
// The caller fills it, shows it with ShowModal and, on IDOK, reads back the
// chosen port and scan time (the main window then switches the port and offers a
// rescan).
//
// Besides the present ports, the port list offers the network lines used last
// (tcp://HOST:PORT, rfc2217://HOST:PORT), and an address typed into
// edit_network_port is the chosen port. A typed text that is no such address
// is refused with a message and the dialog stays open. On OK a network line
// chosen either way moves to the front of the recent list, kept in Setting.ini
// (section "Network", keys Recent1..Recent5) in the settings folder, when the
// caller named one; nothing else outside changes.
//
// The check box checkbox_verify_after_write shows the caller's choice of
// reading a device back after each write-all; verify_after_write() is the
// choice when the dialog closed with OK (the caller stores it).

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace velmora::console {

class SettingDialog : public ui::WindowImplBase {
 public:
  SettingDialog(std::int32_t language, int scan_time_ms, std::string port, std::set<std::string> ports);

  std::string GetWindowClassName() const override { return "SettingDialog"; }
  std::string GetSkinFile() const override { return "view/SettingDialog.xml"; }

  void Notify(ui::TNotifyUI& msg) override;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam) override;

  // Where Setting.ini lives; without it no recent lines are offered or kept.
  void SetSettingsFolder(std::filesystem::path folder) { settings_folder_ = std::move(folder); }

  void SetVerifyAfterWrite(bool on) { verify_after_write_ = on; }
  bool verify_after_write() const { return verify_after_write_; }

  // Fast mode's check box: shown as given, read back on OK.
  void SetFastMode(bool fast) { fast_mode_ = fast; }
  bool fast_mode() const { return fast_mode_; }
  int scan_time_ms() const { return scan_time_ms_; }
  const std::string& port() const { return port_; }

  static constexpr int kStepIgnoreMs = 50;  // step events closer together than this are one
  static constexpr int kRecentNetworkPorts = 5;

  // The recent network lines in Setting.ini, most recent first.
  static std::vector<std::string> RecentNetworkPorts(const std::filesystem::path& folder);
  static void RememberNetworkPort(const std::filesystem::path& folder, const std::string& name);

 private:
  void OnWindowInit();
  // False (and says why) when a typed address is not one.
  bool TakeNetworkPortText();
  // Takes a valid scan time from the edit; false (and a message) for anything else.
  bool TakeScanTimeText();
  void StepScanTime(ui::TNotifyUI& msg);
  void ShowScanTime();

  std::int32_t language_;
  int scan_time_ms_;
  std::string port_;
  std::set<std::string> ports_;
  std::filesystem::path settings_folder_;
  bool fast_mode_ = false;
  std::uint32_t last_step_ms_ = 0;
  bool stepped_ = false;
  bool verify_after_write_ = false;
};

}  // namespace velmora::console
