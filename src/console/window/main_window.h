#pragma once
// MainWindow: the application object. It lives from before the message loop to
// after it and owns the link engine, the device list, the per-device state, the
// window timers, the lookup tables, the window's context and its parts (the
// pages and commands, made from the list in window_parts.cpp). It routes
// notifications through the NotifyTable, window messages through its message
// table, what the flows report through FlowEvents and layout tags through the
// control factory, and keeps the start-up order; the parts do the work and
// reach the window only through PageContext (WindowContext).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "model/device_list.h"
#include "model/program_settings.h"
#include "platform/serial/port_selection.h"
#include "platform/serial/port_watcher.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/window.h"
#include "console/commands/sequence_wait.h"
#include "console/dialogs/debug_dialog.h"
#include "console/pages/device_tree.h"
#include "console/pages/dynamics_pages.h"
#include "console/services/device_state.h"
#include "console/window/flow_events.h"
#include "console/window/menu_bar.h"
#include "console/services/notify_table.h"
#include "console/services/page_refresh_table.h"
#include "console/window/window_context.h"
#include "console/window/window_parts.h"

namespace velmora::protocol {
class Flows;
}  // namespace velmora::protocol

namespace velmora::console {

class DeviceFlowsHost;
class Navigation;
class OfflineDeviceCommands;

class MainWindow : public ui::WindowImplBase {
 public:
  struct Options {
    // --port: probe only these ports (an emulator's line) instead of the system's.
    std::vector<std::string> ports;
    // Where Setting.ini is read and written; empty: beside the program, or the
    // user's configuration folder when the program's folder is not writable.
    std::filesystem::path settings_folder;
    // Where the system's enumeration and the hot-plug watcher look (tests: a fake tree).
    PortSystemRoots port_roots;
    // Whether the window comes back where it was left, with its pages, is kept
    // so when it closes, and the file dialogs open where they chose last. A
    // scripted run (screenshots, scenarios) does none of it, so that each run
    // starts alike and leaves Setting.ini as it was.
    bool remember_window = true;
  };
  // Makes the link the window owns for its whole life: in the program the link
  // engine (CUart) on the system's ports, whose threads run until the window
  // goes; in tests that engine on a fake port, or the emulated line in virtual
  // time. The window's timers, and with them the flows, run on the installed
  // ui::Clock.
  using LinkFactory = std::function<std::unique_ptr<DeviceLink>()>;

  MainWindow(Options options, LinkFactory make_link);
  ~MainWindow() override;

  std::string GetWindowClassName() const override { return "MainWindowClass"; }
  ui::UINT GetClassStyle() const override { return 11; }  // vertical, horizontal redraw; double clicks
  std::string GetSkinFile() const override { return "view/MainWindow.xml"; }

  void Notify(ui::TNotifyUI& msg) override;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam) override;
  ui::CControlUI* CreateControl(const std::string& tag) override;
  ui::LRESULT OnDestroy(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam, bool& handled) override;
  ui::LRESULT OnChar(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam, bool& handled) override;
  // Neither Return nor Escape may close the console by its title bar's button.
  std::string DefaultButton() const override { return {}; }
  std::string CancelButton() const override { return {}; }

  // Called once "windowinit" has run (start-up timing, scripts).
  void SetWindowInitCallback(std::function<void()> callback) { window_init_ = std::move(callback); }

  DeviceLink& link_engine() { return *link_engine_; }
  DebugDialog* debug_dialog() { return debug_dialog_.get(); }  // none until first shown
  // The ports known to be present, in string order; empty before "windowinit".
  const std::set<std::string>& port_names() const;
  // The open port's name; empty when none is open.
  std::string OpenPortName() const;
  const ProgramSettings& settings() const { return settings_; }
  ProgramSettings& settings() { return settings_; }
  DeviceList& devices() { return devices_; }
  protocol::Flows& flows();
  // Reads and write-alls of a whole device behind the wait dialog.
  SequenceWait& transfer_wait();
  const NotifyTable& notify_table() const { return notify_table_; }

  // The scan's state: Escape sets the flag, the scan's wait dialog watches it.
  std::uint8_t& scan_finished();
  // Whether the transfer sequence (read, write-all, effects dump) has ended.
  bool transfer_done() const;

  // Window timers are dispatched on the low byte of their identifier.
  using TimerHandler = std::function<void(std::uint32_t id)>;
  void BindTimerCode(std::uint8_t code, TimerHandler handler);

  // The console is being ended without a question (SIGTERM, the session
  // going): unsaved offline devices go to the recovery folder, offered back at
  // the next start. Returns how many were kept.
  int KeepUnsavedWork();

  // Scan: the button (after its question) and the settings dialog's rescan question
  // start it (commands/scan_command.cpp).
  void StartScan();

  // The settings dialog's fast-mode box: remembered in Setting.ini, and the
  // link engine's pacing follows at once.
  void SetFastMode(bool fast);

  // WM_DEVICECHANGE: wParam kDeviceArrival or kDeviceRemoveComplete, lParam a
  // DeviceBroadcastPort*, valid for the call (the message is sent, never posted).
  static constexpr ui::WPARAM kDeviceArrival = 0x8000;
  static constexpr ui::WPARAM kDeviceRemoveComplete = 0x8004;
  static constexpr std::uint32_t kDeviceTypePort = 3;
  struct DeviceBroadcastPort {
    std::uint32_t device_type = kDeviceTypePort;
    std::string name;
  };

  static constexpr std::uint32_t kScanStepTimer = 140;
  static constexpr std::uint32_t kMeterPollTimer = 142;
  static constexpr std::uint32_t kMonitorRefreshTimer = 143;
  static constexpr int kMonitorRefreshMs = 200;
  // The hot-plug watch. Timers are dispatched on their low byte and 128..143 are
  // the device timers (deferred writes, scan, sequence, meters, monitor), so this
  // one takes the next code, which no TimerRequestId carries.
  static constexpr std::uint32_t kPortWatchTimer = 144;
  static constexpr int kPortWatchMs = 500;
  // How often the settings path looks whether the send queue has drained.
  static constexpr int kSendQueuePollMs = 10;

  // What the pages and commands reach of the window.
  PageContext& context() { return context_; }
  // Where the flows' reports go.
  protocol::FlowOwner& flow_events() { return flow_events_; }

  // The page refreshes (the benches time one page's).
  const PageRefreshTable& refresh_table() const { return refresh_table_; }
  // The parts the tests and scripts drive.
  DeviceTree& tree();
  DynamicsPages& dynamics();
  MenuBar& menus();
  Navigation& navigation();
  // The window manager's close asks first, as the close button does.
  void HostClosed() override;
  OfflineDeviceCommands& offline_commands();

 private:
  using MessageHandler = ui::LRESULT (MainWindow::*)(ui::UINT, ui::WPARAM, ui::LPARAM, bool&);
  static const std::map<ui::UINT, MessageHandler>& MessageTable();
  ui::LRESULT OnCreateMessage(ui::UINT, ui::WPARAM, ui::LPARAM, bool& handled);
  ui::LRESULT OnTimerMessage(ui::UINT, ui::WPARAM, ui::LPARAM, bool& handled);
  ui::LRESULT OnDeviceChangeMessage(ui::UINT, ui::WPARAM, ui::LPARAM, bool& handled);
  ui::LRESULT OnPresetMessage(ui::UINT, ui::WPARAM, ui::LPARAM, bool& handled);

  // The window's own notifications (start-up, Set, the serial monitor).
  void BindWindow();
  void BuildTimerTable();
  void OnWindowInit(ui::TNotifyUI& msg);

  // Start-up (main_window_init.cpp).
  void ReadSettings();
  void RefreshPagesFromPlaceholder();
  void OpenFirstPort();
  void ApplyLanguageTexts();
  void RefreshMonitor();               // timer 143; hook: the serial monitor fills it

  // Ports (main_window_ports.cpp).
  void WatchPorts();                   // timer kPortWatchTimer
  void SendDeviceChange(ui::WPARAM event, const std::string& name);
  void OnPortArrived(const std::string& name);
  void OnPortRemoved(const std::string& name);
  void SwitchPort(const std::string& name);

  // Settings (main_window_settings.cpp).
  void OnSetClicked();
  // The settings dialog's OK path: take the scan time, switch the port once the
  // send queue is empty, offer a rescan.
  void ApplySettings(int scan_time_ms, const std::string& port);
  void WaitForEmptySendQueue();
  // The window as it was left (Setting.ini [Window]): placed and maximised
  // within the screen, its pages open; and kept when the window goes, if it
  // changed. The file dialogs' last folders go through folder_memory_.
  void RestoreWindowMemory();
  void KeepWindowMemory();

  Options options_;

  // The console's own state, with its defaults before the settings are read.
  ProgramSettings settings_;
  std::filesystem::path settings_folder_;
  std::unique_ptr<ui::FolderMemory> folder_memory_;  // the file dialogs' last folders, in Setting.ini
  DeviceRecord placeholder_ = MakePlaceholderRecord();
  DeviceList devices_;
  OfflineDeviceList offline_devices_;
  BandCounts band_counts_;
  DeviceStates states_;  // per device address, with the placeholder's (0) from the start

  // Owned resources, in the order the destructor releases them.
  std::unique_ptr<DebugDialog> debug_dialog_;  // the serial monitor, once shown
  std::unique_ptr<DeviceLink> link_engine_;
  // The port set: which ports are present and which is open (over the engine's
  // port), and the watcher that notices ports coming and going.
  std::unique_ptr<PortSelection> ports_;
  std::unique_ptr<PortWatcher> port_watcher_;
  bool in_port_watch_ = false;  // a question is open inside a watch tick
  // Where the flows' reports go, and the protocol's machines over the engine,
  // with the timer-code table.
  FlowEvents flow_events_;
  std::unique_ptr<DeviceFlowsHost> device_flows_;

  // The tables, the context and the parts, in the order they are built.
  NotifyTable notify_table_;
  PageRefreshTable refresh_table_;
  WindowContext context_;
  WindowParts parts_;

  std::function<void()> window_init_;
};

}  // namespace velmora::console
