/*
 * Tracks which input and output channel each device has selected, and what the channel-dependent
 * views show. A control's name is looked up in FamilyTable to get its side and channel.
 * SelectChannel stores that channel in the device's state, swaps the list images and asks the
 * refresh table to refresh that side. RefreshAllPages greys the value views until the device's
 * settings are read, then refreshes every page with the stored channels and crosspoint.
 * UpdateChannelVisibility shows or hides rows and matrix cells to match the device's channel
 * counts.
 */
#include "console/services/channel_selection.h"

#include <algorithm>

#include "model/sync_state.h"
#include "platform/ui/control.h"
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/page_edit.h"
#include "console/services/page_refresh_table.h"

namespace velmora::console {

using namespace ui;
using namespace names;

// Built on first use from 15 input stems and 18 output stems times 8 members, giving 264 names.
// For example, "slider_gain_input_3" maps to (0, 3) and "checkbox_comp_5" to (1, 5).
const std::map<std::string, std::pair<int, int>>& ChannelSelector::FamilyTable() {
  static const std::map<std::string, std::pair<int, int>> table = [] {
    static const char* const kOutputFamilies[] = {
        kButtonComp,          kButtonCompStartGate,  kButtonLimit,           kButtonLimitStartGate,
        kLinerLimit,          kButtonOutputDelay,    kButtonOutputDelayValue, kButtonOutputEq,
        kCheckboxComp,        kCheckboxLimit,        kCheckboxDelayOutput,   kCheckboxEqEnableOutput,
        kCheckboxMuteOutput,  kCheckboxPolarityOutput, kEditGainOutput,      kSliderGainOutput,
        kListHeaderItemOutput, kListItemOutput};
    static const char* const kInputFamilies[] = {
        kButtonInputDelay,     kButtonInputDelayValue, kButtonInputEq,        kButtonNoiseGate,
        kButtonNoiseGateStartGate, kLinerNoiseGate,    kCheckboxNoiseGate,    kCheckboxDelayInput,
        kCheckboxEqEnableInput, kCheckboxMuteInput,    kCheckboxPolarityInput, kEditGainInput,
        kSliderGainInput,      kListHeaderItemInput,   kListItemInput};
    std::map<std::string, std::pair<int, int>> rows;
    for (int k = 0; k < kFamilySize; ++k) {
      for (const char* stem : kInputFamilies) rows[Member(stem, k)] = {0, k};
      for (const char* stem : kOutputFamilies) rows[Member(stem, k)] = {1, k};
    }
    return rows;
  }();
  return table;
}

ChannelSelector::ChannelSelector(PageContext& context, const PageRefreshTable& refresh)
    : ctx_(context), refresh_(refresh) {}

void ChannelSelector::Bind(NotifyTable& table) {
  // The family number passed by the table is ignored; SelectChannel finds side and channel from
  // the sender's name.
  auto select = [this](TNotifyUI& msg, int) { SelectChannel(msg); };
  table.BindFamily("headerclick", kListHeaderItemInput, select);
  table.BindFamily("headerclick", kListHeaderItemOutput, select);
  table.BindFamily("itemclick", kListItemInput, select);
  table.BindFamily("itemclick", kListItemOutput, select);
  for (const char* stem : {kEditGainInput, kEditGainOutput, kSliderGainInput, kSliderGainOutput})
    table.BindFamily("setfocus", stem, select);
}

void ChannelSelector::SetListImage(int side, int channel, bool selected) {
  const char* image = side == 0 ? (selected ? kChannelInputSelectedImage : kChannelInputImage)
                                : (selected ? kChannelOutputSelectedImage : kChannelOutputImage);
  // Side 0 uses the input list's elements and side 1 the output list's.
  if (CControlUI* element = ctx_.Find(Member(side == 0 ? kListInput : kListOutput, channel)))
    element->SetBkImage(image);
}

// Names not in FamilyTable are ignored. Choosing the already selected channel returns before any
// image change or refresh.
void ChannelSelector::SelectChannel(TNotifyUI& msg) {
  DeviceRecord* device = ctx_.CurrentDevice();
  if (!device || !msg.pSender) return;
  auto found = FamilyTable().find(msg.pSender->GetName());
  if (found == FamilyTable().end()) return;
  const auto [side, channel] = found->second;
  int& selected = ctx_.StateOf(*device).channels.channel[side];
  if (selected == channel) return;
  // The new channel is highlighted before the old one is cleared; then the state is updated and
  // only that side is refreshed.
  SetListImage(side, channel, true);
  SetListImage(side, selected, false);
  selected = channel;
  refresh_.RefreshSide(side, channel);
}

void ChannelSelector::ShowSelection(const DeviceRecord& device) {
  const ChannelSelection& selection = ctx_.StateOf(device).channels;
  // For each side, exactly the selected channel gets the selected image.
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < kFamilySize; ++k) SetListImage(side, k, k == selection.channel[side]);
}

void ChannelSelector::GreyValuesUnlessRead(const DeviceRecord& device) {
  // The placeholder and offline devices hold the console's own values; a
  // device on the line is greyed until its settings are read.
  const bool read = device.address == 0 || device.sync != SyncState::kNotRead;
  // The views that show a device's settings (the level meters show the line's).
  static const char* const kValueViews[] = {kWindowHome,      kWindowInput,       kWindowNoiseGate, kWindowInputEq,
                                            kWindowInputDelay, kWindowMatrixMix,  kWindowOutputEq,  kWindowOutputDelay,
                                            kWindowComp,       kWindowLimit,      kWindowOutput};
  for (const char* name : kValueViews) {
    CControlUI* view = ctx_.Find(name);
    // Views already in the wanted state are skipped, so their close buttons are not touched.
    if (!view || view->IsEnabled() == read) continue;
    // A container passes its state to every control in it; the refresh that
    // follows disables again what the pages keep disabled.
    view->SetEnabled(read);
    // A page stays closable, greyed or not.
    const std::string page = name;
    // For example, "window_noise_gate" yields "button_close_noise_gate".
    if (CControlUI* close = ctx_.Find(kCloseButtonPrefix + page.substr(page.find('_') + 1))) close->SetEnabled(true);
  }
}

void ChannelSelector::RefreshAllPages() {
  const DeviceRecord* device = ctx_.CurrentDevice();
  if (!device) return;
  // Greying runs before the refresh, so the refresh can disable again what the pages keep
  // disabled.
  GreyValuesUnlessRead(*device);
  const DeviceState& state = ctx_.StateOf(*device);
  refresh_.RefreshAll(state.channels.input(), state.channels.output(), state.crosspoint);
}

void ChannelSelector::UpdateChannelVisibility() {
  PageContext& ctx = ctx_;
  const DeviceRecord* device = ctx.CurrentDevice();
  if (!device) {
    DeviceToEdit(ctx);  // devices exist but none is selected: say so
    return;
  }
  auto show = [&ctx](const std::string& name, bool visible) {
    if (CControlUI* control = ctx.Find(name))
      if (control->IsOwnVisible() != visible) control->SetVisible(visible);
  };
  // Side 0 counts inputs and side 1 outputs, as the table channel counts.
  const int inputs = static_cast<int>(ChannelsInTables(*device, 0));
  const int outputs = static_cast<int>(ChannelsInTables(*device, 1));
  for (int k = 0; k < kFamilySize; ++k) {
    // Each show call changes visibility only when it differs. With 4 inputs, rows 0..3 of every
    // input stem are shown and 4..7 hidden.
    for (const char* stem : kInputChannelStems) show(Member(stem, k), k < inputs);
    for (const char* stem : kOutputChannelStems) show(Member(stem, k), k < outputs);
  }
  for (int i = kFirstDelayStem; i < kEndDelayStems; ++i) {
    // The delay pages' fillers appear whenever a side has fewer than 8 channels.
    show(std::string(kInputChannelStems[i]) + "_hide", inputs < kFamilySize);
    show(std::string(kOutputChannelStems[i]) + "_hide", outputs < kFamilySize);
  }
  const int wider = std::max(inputs, outputs);
  for (int k = 0; k < kFamilySize; ++k) {
    show(Member(kLayoutHome, k), k < wider);
    // Home rows follow the wider side. With 4 inputs and 6 outputs, layout_home 0..5 and
    // layout_home_hide 0..1 are shown.
    show(Member(kLayoutHomeHide, k), k < kFamilySize - wider);
    for (int j = 0; j < kFamilySize; ++j)
      show(Member(Member(kLayoutMixInput, k) + "_output", j), k < inputs && j < outputs);
  }
  show(kLayoutMixInputHide, inputs < kFamilySize);
  ShowSelection(*device);
}

}  // namespace velmora::console
