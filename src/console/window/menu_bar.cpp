#include "console/window/menu_bar.h"

#include <QtGlobal>

#include "model/device_list.h"
#include "model/texts.h"
#include "platform/ui/control.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "protocol/flows.h"
#include "protocol/preset_commands.h"
#include "console/services/control_names.h"
#include "console/commands/device_command_support.h"
#include "console/pages/device_tree.h"
#include "console/services/language_texts.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/page_refresh_table.h"

namespace velmora::console {

using namespace ui;
using namespace names;

namespace {

constexpr int kFactoryPreset = 0;

const char* MenuLayout(const std::string& button, bool english) {
  if (button == kButtonFile) return english ? kFileMenuLayoutEn : kFileMenuLayout;
  return english ? kOptionMenuLayoutEn : kOptionMenuLayout;
}

}  // namespace

MenuBar::MenuBar(PageContext& context, PageRefreshTable& refresh, DeviceTree& tree, protocol::Flows& flows,
                 ProgramSettings& settings, const std::filesystem::path& settings_folder)
    : ctx_(context),
      refresh_(refresh),
      tree_(tree),
      flows_(flows),
      settings_(settings),
      settings_folder_(settings_folder) {}

MenuBar::~MenuBar() = default;

void MenuBar::Bind(NotifyTable& table) {
  for (const char* button : {kButtonFile, kButtonOption})
    table.Bind("click", button, [this, button](TNotifyUI&) { PopUpMenu(button); });
  table.Bind("itemclick", kMenuItemLoadFromDevice, [this](TNotifyUI&) { OnReadAgain(); });
  table.Bind("itemclick", kMenuItemReset, [this](TNotifyUI&) { OnFactoryReset(); });
  table.Bind("itemclick", kMenuItemLanguage, [this](TNotifyUI&) { OnLanguageSwitch(); });
}

// --- The menus ---------------------------------------------------------------------------

void MenuBar::Retire(std::unique_ptr<CMenuWnd> menu) {
  if (!menu) return;
  if (!menu->IsDispatching()) return;  // deleted here, with its window
  menu->Close();
  retired_.push_back(std::move(menu));
}

void MenuBar::PopUpMenu(const std::string& button) {
  // Menus retired earlier whose choice has been handled since go now.
  std::erase_if(retired_, [](const std::unique_ptr<CMenuWnd>& menu) { return !menu->IsDispatching(); });
  Retire(std::move(menus_[button]));

  CControlUI* anchor = ctx_.Find(button);
  HWND window = ctx_.Window().GetHWND();
  if (!anchor || !anchor->GetManager() || !window) return;
  const UiRect& r = anchor->GetPos();
  const QPoint point = window->mapToGlobal(QPoint(r.left, r.bottom));
  auto menu = std::make_unique<CMenuWnd>();
  CMenuWnd& shown = *menu;
  menus_[button] = std::move(menu);
  shown.SetOpener(QRect(window->mapToGlobal(QPoint(r.left, r.top)), QSize(r.right - r.left, r.bottom - r.top)));
  if (auto prepare = preparers_.find(button); prepare != preparers_.end()) shown.SetPrepare(prepare->second);
  shown.Init(nullptr, MenuLayout(button, settings_.language == 1), point, anchor->GetManager(), nullptr,
             CMenuWnd::kAlignLeft | CMenuWnd::kAlignTop);
}

CMenuWnd* MenuBar::MenuOf(const std::string& button) const {
  auto found = menus_.find(button);
  return found == menus_.end() ? nullptr : found->second.get();
}

// --- Device commands ---------------------------------------------------------------------

void MenuBar::OnReadAgain() {
  if (DeviceRecord* device = DeviceForCommand(ctx_)) tree_.ReadBehindWaitDialog(device->address);
}

void MenuBar::OnFactoryReset() {
  DeviceRecord* device = DeviceForCommand(ctx_);
  if (!device) return;
  const std::uint32_t address = device->address;
  if (!AskToGoOn(ctx_, Fill(ctx_.Text(texts::kAskFactoryReset), {ctx_.DeviceCaption(*device)}))) return;
  // The question ran a loop of its own: the record is looked up again.
  device = FindDevice(ctx_.Devices(), address);
  if (!device) return;
  DeviceTree::WaitedRead read;
  read.tips = ctx_.Text(texts::kRestoring);
  // RecallPreset of the factory slot, the meter poll stopped, then the read
  // after the 16 s the device needs to settle.
  read.start = [this](const DeviceRecord& target) { protocol::StartPresetRecall(flows_, target, kFactoryPreset); };
  read.mark_synchronized = false;
  tree_.ReadBehindWaitDialog(device->address, read);
}

// --- Language ----------------------------------------------------------------------------

void MenuBar::OnLanguageSwitch() {
  const profile::Status stored = ToggleLanguage(settings_, settings_folder_);
  ApplyLanguageTexts(ctx_);
  tree_.ShowListHint();  // it may say how many devices are hidden

  // The pages that spell out texts, for the current device's channels.
  int input = 0, output = 0;
  if (DeviceRecord* device = ctx_.CurrentDevice()) {
    const DeviceState& state = ctx_.StateOf(*device);
    input = state.channels.input();
    output = state.channels.output();
  }
  // The home view too: values it spells out ("OFF") follow the language.
  refresh_.RefreshLanguageTexts(input, output);

  // The switch holds for this run either way; say when it will not survive it.
  if (!stored.ok)
    ctx_.MessageBox(ctx_.Text(texts::kLanguageNotStored) + stored.reason, ctx_.Text(texts::kWarning),
                    MB_OK | MB_ICONWARNING);
}

}  // namespace velmora::console
