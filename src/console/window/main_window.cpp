#include "console/window/main_window.h"

#include "console/commands/offline_device_commands.h"
#include "console/commands/presets_command.h"
#include "console/commands/scan_command.h"
#include "console/commands/sequence_wait.h"
#include "console/dialogs/scene_dialog.h"
#include "console/pages/device_tree.h"
#include "console/pages/dynamics_pages.h"
#include "console/window/control_factory.h"
#include "console/services/control_names.h"
#include "console/window/device_flows_host.h"
#include "console/window/menu_bar.h"
#include "console/services/navigation.h"
#include "console/window/window_frame.h"
#include "protocol/flows.h"

namespace velmora::console {

using namespace ui;

namespace {

TitleLabel WindowTitle(CPaintManagerUI& pm) {
  return {[&pm] {
            CControlUI* title = pm.FindControl(names::kWindowTitle);
            return title ? title->GetText() : std::string();
          },
          [&pm](const std::string& text) {
            if (CControlUI* title = pm.FindControl(names::kWindowTitle)) title->SetText(text);
          }};
}

}  // namespace

MainWindow::MainWindow(Options options, LinkFactory make_link)
    // 1. The base class and the plain members (their defaults are in the header).
    : options_(std::move(options)),
      // 2-3. The link: the engine's fields, its two locks (queue/port first, then
      //      monitor text) and its three threads (send loop, monitor reader, upload).
      link_engine_(make_link()),
      // 4. The set of present ports starts empty; the probe at "windowinit" fills it.
      ports_(std::make_unique<PortSelection>(*link_engine_, WindowTitle(GetPaintManager()),
                                             static_cast<int>(settings_.config_baud))),
      flow_events_({*link_engine_, context_, parts_, settings_, settings_folder_}),
      device_flows_(std::make_unique<DeviceFlowsHost>(
          *this, DeviceFlowsHost::Resources{*link_engine_, devices_, placeholder_, settings_, band_counts_},
          flow_events_)),
      // 5. The lookup tables: the navigation-button table is fixed (Navigation);
      //    the parts bind their notifications and register their page refreshes
      //    as they are made, in the order of their list.
      context_({*this, devices_, offline_devices_, placeholder_, settings_, states_, *device_flows_, parts_}),
      parts_({context_, notify_table_, refresh_table_, device_flows_->flows(), *link_engine_, settings_,
              settings_folder_, [this] { RefreshPagesFromPlaceholder(); }}) {
  BindWindow();
  BuildTimerTable();
  // A long wait keeps the window closable from its own frame.
  SetLiveWhileBlocked({names::kButtonClose, names::kButtonMinimize});
}

MainWindow::~MainWindow() {
  if (GetFolderMemory() == folder_memory_.get()) SetFolderMemory(nullptr);
  // Teardown, in this order:
  debug_dialog_.reset();  // 1. the serial monitor
  port_watcher_.reset();  // 2. the set of ports
  ports_.reset();
  device_flows_.reset();  // the machines hold the link engine; they go first
  link_engine_.reset();   // 3. stops the upload thread, the send loop, the monitor reader
}                         // 4. the parts, the context and the tables, as members

void MainWindow::BindWindow() {
  notify_table_.Bind("windowinit", names::kMainWindow, [this](TNotifyUI& msg) { OnWindowInit(msg); });
  notify_table_.Bind("click", names::kButtonSet, [this](TNotifyUI&) { OnSetClicked(); });
  notify_table_.Bind("click", names::kButtonDebug, [this](TNotifyUI&) {
    if (!debug_dialog_) debug_dialog_ = std::make_unique<DebugDialog>();
    debug_dialog_->SetLanguage(settings_.language);
    debug_dialog_->Toggle();
  });
}

void MainWindow::BuildTimerTable() {
  // Codes 128..142 are the flows' own: the deferred writes, the scan, the transfer
  // sequence, the meter poll.
  BindTimerCode(kMonitorRefreshTimer, [this](std::uint32_t) { RefreshMonitor(); });
  BindTimerCode(kPortWatchTimer, [this](std::uint32_t) {
    WatchPorts();
    // Without a port nothing can answer: no device shows online.
    if (!link_engine_->IsOpen()) tree().ShowAllOffline();
  });
}

protocol::Flows& MainWindow::flows() { return device_flows_->flows(); }

SequenceWait& MainWindow::transfer_wait() { return parts_.Get<SequenceWait>(); }

std::uint8_t& MainWindow::scan_finished() { return parts_.Get<ScanCommand>().finished(); }

void MainWindow::StartScan() { parts_.Get<ScanCommand>().StartScan(); }

DeviceTree& MainWindow::tree() { return parts_.Get<DeviceTree>(); }

DynamicsPages& MainWindow::dynamics() { return parts_.Get<DynamicsPages>(); }

MenuBar& MainWindow::menus() { return parts_.Get<MenuBar>(); }

Navigation& MainWindow::navigation() { return parts_.Get<Navigation>(); }
OfflineDeviceCommands& MainWindow::offline_commands() { return parts_.Get<OfflineDeviceCommands>(); }

void MainWindow::HostClosed() {
  if (parts_.Get<WindowFrame>().MayClose()) Close(IDCANCEL);
}

bool MainWindow::transfer_done() const { return device_flows_->flows().sequence().done(); }

void MainWindow::BindTimerCode(std::uint8_t code, TimerHandler handler) {
  device_flows_->timer_table().Register(code, std::move(handler));
}

// --- Window messages ---------------------------------------------------------------

const std::map<UINT, MainWindow::MessageHandler>& MainWindow::MessageTable() {
  // WM_CHAR reaches OnChar through the base.
  static const std::map<UINT, MessageHandler> table = {
      {WM_CREATE, &MainWindow::OnCreateMessage},
      {WM_DEVICECHANGE, &MainWindow::OnDeviceChangeMessage},
      {WM_TIMER, &MainWindow::OnTimerMessage},
      // The presets dialog's messages (dialogs/scene_dialog.h).
      {preset_message::kRecallStarts, &MainWindow::OnPresetMessage},
      {preset_message::kRecallFinished, &MainWindow::OnPresetMessage},
      {preset_message::kStoreStarts, &MainWindow::OnPresetMessage},
      {preset_message::kStoreFinished, &MainWindow::OnPresetMessage},
      {preset_message::kNameChanged, &MainWindow::OnPresetMessage},
      {preset_message::kRecallChecked, &MainWindow::OnPresetMessage},
      {preset_message::kStoreChecked, &MainWindow::OnPresetMessage},
      {preset_message::kNameChecked, &MainWindow::OnPresetMessage},
  };
  return table;
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  auto found = MessageTable().find(msg);
  if (found != MessageTable().end()) {
    bool handled = false;
    const LRESULT result = (this->*found->second)(msg, wparam, lparam, handled);
    if (handled) return result;
  }
  return WindowImplBase::HandleMessage(msg, wparam, lparam);
}

LRESULT MainWindow::OnCreateMessage(UINT, WPARAM, LPARAM, bool& handled) {
  GetPaintManager().SetForceUseSharedRes(true);
  handled = false;  // the base class builds the layout
  return 0;
}

LRESULT MainWindow::OnTimerMessage(UINT, WPARAM wparam, LPARAM, bool& handled) {
  // 134 and codes without a handler stay unhandled.
  handled = device_flows_->OnTimer(static_cast<std::uint32_t>(wparam));
  return 0;
}

LRESULT MainWindow::OnPresetMessage(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) {
  handled = parts_.Get<PresetsCommand>().OnMessage(msg, wparam, lparam);
  return 0;
}

LRESULT MainWindow::OnChar(UINT, WPARAM wparam, LPARAM, bool& handled) {
  // Escape ends a running scan early, with the devices found so far.
  ScanCommand& scan = parts_.Get<ScanCommand>();
  if (wparam == VK_ESCAPE && !scan.finished()) {
    KillTimer(kScanStepTimer);
    scan.Finish();
    handled = true;
  }
  return 0;
}

LRESULT MainWindow::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
  KeepWindowMemory();
  // A read or write-all still running ends here as if cancelled (a read puts the
  // record back); its wait dialog closes with the message loop.
  protocol::TransferSequence& sequence = device_flows_->flows().sequence();
  if (!sequence.done()) {
    sequence.Cancel();
    sequence.Tick();
  }
  PostQuitMessage(0);
  handled = true;
  return 0;
}

CControlUI* MainWindow::CreateControl(const std::string& tag) {
  if (CControlUI* control = ControlFactory::Create(tag)) return control;
  return WindowImplBase::CreateControl(tag);
}

void MainWindow::Notify(TNotifyUI& msg) {
  notify_table_.Route(msg, [this](TNotifyUI& m) { WindowImplBase::Notify(m); });
}

}  // namespace velmora::console
