#include "console/window/window_parts.h"

#include "link/device_link.h"
#include "protocol/flows.h"
#include "console/commands/compare_command.h"
#include "console/commands/copy_command.h"
#include "console/commands/effects_file_commands.h"
#include "console/commands/firmware_update_command.h"
#include "console/commands/offline_device_commands.h"
#include "console/commands/parameter_file_commands.h"
#include "console/commands/presets_command.h"
#include "console/commands/return_offer.h"
#include "console/commands/scan_command.h"
#include "console/commands/sequence_wait.h"
#include "console/commands/write_verifier.h"
#include "console/pages/channel_pages.h"
#include "console/pages/delay_pages.h"
#include "console/pages/device_tree.h"
#include "console/pages/dynamics_pages.h"
#include "console/pages/energy_page.h"
#include "console/pages/eq_page.h"
#include "console/pages/matrix_page.h"
#include "console/services/channel_selection.h"
#include "console/commands/edit_history_command.h"
#include "console/window/menu_bar.h"
#include "console/services/navigation.h"
#include "console/services/control_names.h"
#include "console/window/window_frame.h"

namespace velmora::console {

WindowParts::WindowParts(WindowServices services) : services_(std::move(services)) { MakeParts(); }

WindowParts::~WindowParts() {
  while (!parts_.empty()) parts_.pop_back();
}

void WindowParts::MakeParts() {
  const WindowServices& s = services_;
  // Every part gets the window's context. Tables come from the services: the
  // refresh table to the parts that refresh other pages (the navigation, the
  // channel selection, the delay, dynamics and EQ pages, which show on the home
  // view too). A part that needs another part gets it by its constructor, as
  // Get<Class>() of a part made above it here; what a command starts (the
  // flows, the transfer wait, a rescan, the link engine) it gets the same way.
  Add<Navigation>(s.context, s.refresh);
  Add<ChannelSelector>(s.context, s.refresh);
  Add<WindowFrame>(s.context);
  Add<EnergyPage>(s.context);
  Add<DynamicsPages>(s.context, s.refresh);
  Add<DelayPages>(s.context, s.refresh);
  Add<ChannelPages>(s.context, Get<DelayPages>().units());  // the overview shows delays in their unit
  Add<MatrixPage>(s.context);
  Add<EqPage>(s.context, s.refresh);
  Add<SequenceWait>(s.context, s.flows.sequence());
  Add<DeviceTree>(s.context, s.notify, Get<Navigation>(), Get<ChannelSelector>(), s.flows, Get<SequenceWait>());
  Add<ScanCommand>(s.context, s.flows, Get<DeviceTree>(), Get<ChannelSelector>(),
                   [&link = s.link] { return link.IsOpen(); });
  Add<OfflineDeviceCommands>(s.context, Get<DeviceTree>(), s.flows, Get<SequenceWait>(), s.settings_folder);
  Add<ParameterFileCommands>(s.context, s.flows, Get<SequenceWait>(), Get<OfflineDeviceCommands>());
  Add<EffectsFileCommands>(s.context, s.flows, Get<SequenceWait>(), s.link);
  Add<FirmwareUpdateCommand>(s.context, s.flows, s.link, [this] { Get<ScanCommand>().StartScan(); });
  Add<WriteVerifier>(s.context, s.flows);
  Add<ReturnOffer>(s.context, s.flows, Get<SequenceWait>(), Get<DeviceTree>());
  Add<PresetsCommand>(s.context, s.flows);
  Add<CopyCommand>(s.context, s.flows, Get<SequenceWait>(), CopyCommand::Hooks{s.refresh_pages, {}});
  Add<CompareCommand>(s.context);
  Add<MenuBar>(s.context, s.refresh, Get<DeviceTree>(), s.flows, s.settings, s.settings_folder);
  // Offline devices with changes not saved are asked about before the window closes.
  Get<WindowFrame>().SetCloseGuard([&offline = Get<OfflineDeviceCommands>()] { return offline.MayCloseWindow(); });
  // The File menu lists the recent files as it opens.
  Get<MenuBar>().SetMenuPreparer(names::kButtonFile, [&offline = Get<OfflineDeviceCommands>()](
                                                         ui::CPaintManagerUI& menu) { offline.FillRecentItems(menu); });
  Add<EditHistoryCommand>(s.context);
}

}  // namespace velmora::console
