#include "console/window/main_window.h"

#include "console/window/device_flows_host.h"
#include "platform/serial/any_port.h"
#include "platform/ui/list_controls.h"
#include "protocol/deferred_writes.h"
#include "console/window/control_factory.h"
#include "console/window/control_names.h"
#include "console/dialogs/scene_dialog.h"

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

MainWindow::MainWindow(Options options, PortFactory make_port)
    // 1. The base class and the plain members (their defaults are in the header).
    : options_(std::move(options)),
      // 2-3. The link engine: its fields, its two locks (queue/port first, then
      //      monitor text) and its three threads (send loop, monitor reader, upload).
      link_engine_(std::make_unique<CUart>(make_port ? make_port() : std::make_unique<AnyPort>())),
      // 4. The set of present ports starts empty; the probe at "windowinit" fills it.
      ports_(std::make_unique<PortSelection>(*link_engine_, WindowTitle(GetPaintManager()),
                                             static_cast<int>(settings_.config_baud))),
      device_flows_(std::make_unique<DeviceFlowsHost>(
          *this, DeviceFlowsHost::Resources{*link_engine_, devices_, placeholder_, settings_, band_counts_},
          *this)),
      sequence_wait_(*this, device_flows_->flows().sequence()),
      tree_(*this, notify_table_, navigation_, channels_, device_flows_->flows(), sequence_wait_),
      scan_(*this, device_flows_->flows(), tree_, channels_, [this] { return link_engine_->IsOpen(); }),
      verifier_(*this, device_flows_->flows()),
      menus_(*this, refresh_table_, tree_, device_flows_->flows(), settings_, settings_folder_) {
  // 5. The lookup tables: the navigation-button table is fixed (Navigation), then
  //    the notification table, the timer-code table and the page refreshes, which
  //    the pages register as they bind.
  BindPages();
  BuildTimerTable();
  // A long wait keeps the window closable from its own frame.
  SetLiveWhileBlocked({names::kButtonClose, names::kButtonMinimize});
}

MainWindow::~MainWindow() {
  // Teardown, in this order:
  debug_dialog_.reset();                                         // 1. the serial monitor
  if (effects_dump_file_.is_open()) effects_dump_file_.close();  // 2. a dump in progress
  port_watcher_.reset();                                         // 3. the set of ports
  ports_.reset();
  device_flows_.reset();  // the machines hold the link engine; they go first
  link_engine_.reset();   // 4. stops the upload thread, the send loop, the monitor reader
}                         // 5. the tables and the pages, as members

void MainWindow::BindPages() {
  notify_table_.Bind("windowinit", names::kMainWindow, [this](TNotifyUI& msg) { OnWindowInit(msg); });
  notify_table_.Bind("click", names::kButtonSet, [this](TNotifyUI&) { OnSetClicked(); });
  notify_table_.Bind("click", names::kButtonDebug, [this](TNotifyUI&) {
    if (!debug_dialog_) debug_dialog_ = std::make_unique<DebugDialog>();
    debug_dialog_->Toggle();
  });
  frame_.Bind(notify_table_);
  scan_.Bind(notify_table_);
  menus_.Bind(notify_table_);
  tree_.Bind();
  navigation_.Bind(notify_table_);
  channels_.Bind(notify_table_);
  energy_.Bind(notify_table_, refresh_table_);
  dynamics_.Bind(notify_table_, refresh_table_);
  channel_pages_.Bind(notify_table_, refresh_table_);
  delay_pages_.Bind(notify_table_, refresh_table_);
  matrix_.Bind(notify_table_, refresh_table_);
  eq_.Bind(notify_table_, refresh_table_);
  parameter_files_.Bind(notify_table_);
  effects_files_.Bind(notify_table_);
  firmware_update_.Bind(notify_table_);
  presets_.Bind(notify_table_);
  copy_.Bind(notify_table_);
}

void MainWindow::BuildTimerTable() {
  // Codes 128..142 are the flows' own: the deferred writes, the scan, the transfer
  // sequence, the meter poll.
  BindTimerCode(kMonitorRefreshTimer, [this](std::uint32_t) { RefreshMonitor(); });
  BindTimerCode(kPortWatchTimer, [this](std::uint32_t) {
    WatchPorts();
    // Without a port nothing can answer: no device shows online.
    if (!link_engine_->IsOpen()) tree_.ShowAllOffline();
  });
}

protocol::Flows& MainWindow::flows() { return device_flows_->flows(); }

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
      // The presets dialog's messages (ui/scene_dialog.h).
      {preset_message::kRecallStarts, &MainWindow::OnPresetMessage},
      {preset_message::kRecallFinished, &MainWindow::OnPresetMessage},
      {preset_message::kStoreStarts, &MainWindow::OnPresetMessage},
      {preset_message::kStoreFinished, &MainWindow::OnPresetMessage},
      {preset_message::kNameChanged, &MainWindow::OnPresetMessage},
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
  handled = presets_.OnMessage(msg, wparam, lparam);
  return 0;
}

LRESULT MainWindow::OnChar(UINT, WPARAM wparam, LPARAM, bool& handled) {
  // Escape ends a running scan early, with the devices found so far.
  if (wparam == VK_ESCAPE && !scan_.finished()) {
    KillTimer(kScanStepTimer);
    scan_.Finish();
    handled = true;
  }
  return 0;
}

LRESULT MainWindow::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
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

// --- PageContext and FlowOwner --------------------------------------------------------

DeviceRecord* MainWindow::CurrentDevice() {
  // The root node is the tree's item 0, so the selected item's index is the
  // device's 1-based position in the list.
  auto* tree = dynamic_cast<CTreeViewUI*>(Find(names::kTreeView));
  return ::velmora::CurrentDevice(devices_, placeholder_, tree ? tree->GetCurSel() : -1);
}

void MainWindow::ArmWrite(const protocol::TimerRequestId& id, int ms) {
  protocol::ArmDeferredWrite(*device_flows_, id, ms);
}

void MainWindow::WriteNow(const protocol::TimerRequestId& id) { device_flows_->OnTimer(id.Pack()); }

bool MainWindow::IsPortOpen() const { return link_engine_->IsOpen(); }

void MainWindow::OnMeterReading(const DeviceRecord& record, bool online) {
  tree_.SetOnline(record.address, online);
  if (&record == CurrentDevice()) energy_.RefreshMeters();
}

}  // namespace velmora::console
