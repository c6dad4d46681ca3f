/*
 * Drives the matrix page's crosspoint grid and level controls for the current device. Bind
 * connects each crosspoint button and the level edit, slider, clear and reset buttons to handlers.
 * Each change goes through EditCurrentDevice as three steps: a store on the device record, a
 * refresh that redraws the page from the stored selection, and a write that yields the
 * crosspoint's timer request. The selection is kept in the device's state as (input << 8) + output
 * and read back with SelectedInput and SelectedOutput. ShowLevel marks levels the route-level
 * field cannot carry, and keeps each control's layout tooltip so it can be restored.
 */
#include "console/pages/matrix_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/table_access.h"
#include "model/texts.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/paint_manager.h"
#include "console/pages/channel_units.h"
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/page_refresh_table.h"
#include "console/services/sync_transitions.h"
#include "protocol/wire_fields.h"

namespace velmora::console {

using namespace ui;
using namespace names;
using protocol::TimerRequestId;

namespace {

TimerRequestId CrosspointWrite(const DeviceRecord& d, int input, int output) {
  // The address is narrowed to 8 bits for the request; input and output pass through unchanged.
  return TimerRequestId::MatrixCrosspoint(static_cast<std::uint8_t>(d.address), input, output);
}

// A level read from the device that the row's frame cannot carry.
bool Unwritable(const DeviceRecord& d, int level, const ProgramSettings& settings) {
  // True only when HoldsDeviceValues is true for the record and the level lies outside the
  // kRouteLevel range for the current settings.
  return HoldsDeviceValues(d) && !protocol::RangeOf(protocol::WireField::kRouteLevel, settings).Holds(level);
}

// For example, 45 gives "45%".
std::string Percent(int level) { return std::to_string(level) + "%"; }

// Inverse of the (input << 8) + output packing: 517 gives input 2 and output 5.
int SelectedInput(int selected) { return (selected >> 8) & 0xFF; }
int SelectedOutput(int selected) { return selected & 0xFF; }

}  // namespace

// Binds 8 x 8 crosspoint names, each with four handlers. Only click and double click need the
// indices; hover takes the button from the sender.
void MatrixPage::Bind(NotifyTable& table, PageRefreshTable& refresh) {
  for (int i = 0; i < kFamilySize; ++i)
    for (int o = 0; o < kFamilySize; ++o) {
      const std::string name = CrosspointName(i, o);
      table.Bind("click", name, [this, i, o](TNotifyUI&) { OnCrosspointClick(i, o); });
      table.Bind("dbclick", name, [this, i, o](TNotifyUI&) { OnCrosspointDoubleClick(i, o); });
      table.Bind("mouseenter", name, [this](TNotifyUI& m) { OnCrosspointHover(m, true); });
      table.Bind("mouseleave", name, [this](TNotifyUI& m) { OnCrosspointHover(m, false); });
    }
  table.Bind("click", kRouterClear, [this](TNotifyUI& m) { OnClear(m); });
  table.Bind("click", kRouterReset, [this](TNotifyUI& m) { OnReset(m); });
  // The level edit commits both when it loses focus and when Return is pressed.
  table.Bind({"killfocus", "return"}, kRouterEdit, [this](TNotifyUI& m) { OnLevelCommit(m); });
  table.Bind({"scroll", "direction"}, kRouterEdit, [this](TNotifyUI& m) { OnLevelStep(m); });
  table.Bind("valuechanged", kRouterSlider, [this](TNotifyUI& m) { OnLevelSlider(m); });
  refresh.Register(kWindowMatrixMix, RefreshKind::kCrosspoint, [this](int selected) { RefreshMatrixPage(selected); });
}

// Only the selection changes. The store returns false and there is no write step, so the refresh
// just redraws the new selection.
void MatrixPage::OnCrosspointClick(int input, int output) {
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 ctx_.StateOf(d).crosspoint = (input << 8) + output;
                                 return false;  // a selection: nothing to write
                               },
                           .refresh = [&](DeviceRecord& d) { RefreshMatrixPage(ctx_.StateOf(d).crosspoint); },
                           .write = {}});
}

// Selects the crosspoint and flips its route flag. The store returns true and the write sends the
// crosspoint's row.
void MatrixPage::OnCrosspointDoubleClick(int input, int output) {
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 ctx_.StateOf(d).crosspoint = (input << 8) + output;
                                 d.router_enable[input][output] = !d.router_enable[input][output];
                                 return true;
                               },
                           .refresh = [&](DeviceRecord& d) { RefreshMatrixPage(ctx_.StateOf(d).crosspoint); },
                           .write = [&](const DeviceRecord& d) { return WriteFor(d, input, output); }});
}

void MatrixPage::OnCrosspointHover(TNotifyUI& msg, bool entered) {
  // Entering a button gives it the hover border; leaving restores kLeftBorder.
  if (msg.pSender) msg.pSender->SetBorderColor(entered ? kHoverBorder : kLeftBorder);
}

// The store fills input and output from the selection and the write reads them, so the write
// relies on the store having run first. With only_if_changed, the same level stored again returns
// false; otherwise it always returns true.
void MatrixPage::StoreLevel(int level, bool only_if_changed) {
  int input = 0, output = 0;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 const int selected = ctx_.StateOf(d).crosspoint;
                                 input = SelectedInput(selected);
                                 output = SelectedOutput(selected);
                                 const bool changed = TableGet(d.router, input, output) != level;
                                 TableSet(d.router, input, output, level);
                                 return changed || !only_if_changed;
                               },
                           .refresh = [&](DeviceRecord& d) { RefreshMatrixPage(ctx_.StateOf(d).crosspoint); },
                           .write = [&](const DeviceRecord& d) { return WriteFor(d, input, output); }});
}

TimerRequestId MatrixPage::WriteFor(const DeviceRecord& device, int input, int output) const {
  NoticeUnwritableOnce(device, input);
  return CrosspointWrite(device, input, output);
}

// Runs once per device. The flag is set only when the input's row holds at least one level outside
// the wire range, so a row that fits leaves the notice armed for later writes.
void MatrixPage::NoticeUnwritableOnce(const DeviceRecord& device, int input) const {
  bool& shown = ctx_.StateOf(device).unwritable_notice_shown;
  if (shown) return;
  std::string which;
  // Checks only the output channels the device's tables have, and lists each level as "level% ->
  // sent%".
  for (int o = 0; o < static_cast<int>(ChannelsInTables(device, kSideOutput)); ++o) {
    const int level = TableGet(device.router, input, o);
    if (!Unwritable(device, level, ctx_.Settings())) continue;
    const int sent = protocol::SentValue(protocol::WireField::kRouteLevel, level, ctx_.Settings());
    which += (which.empty() ? "" : ", ") + Percent(level) + " -> " + Percent(sent);
  }
  if (which.empty()) return;
  shown = true;
  ctx_.MessageBox(Fill(ctx_.Text(texts::kValuesNotWritableNotice), {std::to_string(device.address), which}),
                  ctx_.Text(texts::kTips), MB_OK | MB_ICONINFORMATION);
}

void MatrixPage::ShowLevel(CControlUI& control, const DeviceRecord& device, int level) {
  const std::string& name = control.GetName();
  const std::string& mark = marks_[name];
  // The current tooltip is saved as the layout tooltip unless it is the mark this page set. This
  // way a marked control's original tooltip survives until the level becomes writable again.
  if (control.GetToolTip() != mark || !layout_tooltips_.count(name)) layout_tooltips_[name] = control.GetToolTip();
  if (!Unwritable(device, level, ctx_.Settings())) {
    control.SetText(Percent(level));
    control.SetToolTip(layout_tooltips_[name]);
    marks_[name].clear();
    return;
  }
  const int sent = protocol::SentValue(protocol::WireField::kRouteLevel, level, ctx_.Settings());
  control.SetText(Percent(level) + "*");
  marks_[name] = Fill(ctx_.Text(texts::kValueNotWritable), {Percent(level), Percent(sent)});
  control.SetToolTip(marks_[name]);
}

void MatrixPage::OnLevelCommit(TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (auto* slider = ctx_.FindAs<CSliderUI>(kRouterSlider)) {
    // The typed value is clamped to the slider's range. For example, 150 on a 0..100 slider is
    // stored as 100, and an unchanged value is not written.
    int level = ParseLeadingInt(msg.pSender->GetText());
    level = std::min(level, slider->GetMaxValue());
    level = std::max(level, slider->GetMinValue());
    StoreLevel(level, true);
  }
  // Focus is dropped even when no slider is found.
  if (msg.pSender->GetManager()) msg.pSender->GetManager()->SetFocus(nullptr);
}

void MatrixPage::OnLevelStep(TNotifyUI& msg) {
  auto* slider = ctx_.FindAs<CSliderUI>(kRouterSlider);
  if (!slider || !msg.pSender || !step_.Accept(msg)) return;
  // The new level is the shown level plus the direction times the slider's change step, clamped to
  // the slider's range. For example, 40 stepped up with a step of 5 gives 45.
  const int level = ParseLeadingInt(msg.pSender->GetText()) + StepGate::Direction(msg.wParam) * slider->GetChangeStep();
  StoreLevel(std::clamp(level, slider->GetMinValue(), slider->GetMaxValue()), false);
}

void MatrixPage::OnLevelSlider(TNotifyUI& msg) {
  // Every value change stores and writes, even when the level is unchanged.
  if (auto* slider = dynamic_cast<CSliderUI*>(msg.pSender)) StoreLevel(slider->GetValue(), false);
}

// The write covers every input and output the tables have. For example, 4 inputs and 6 outputs
// give 24 requests. It does not go through WriteFor, so no unwritable-level notice is shown.
void MatrixPage::SetAll(bool diagonal_on) {
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 if (diagonal_on)
                                   SetStraightThroughRouting(d);
                                 else
                                   ClearRouting(d);
                                 return true;
                               },
                           .refresh = [&](DeviceRecord& d) { RefreshMatrixPage(ctx_.StateOf(d).crosspoint); },
                           .write = [&](const DeviceRecord& d) {
                             std::vector<TimerRequestId> writes;
                             for (int i = 0; i < static_cast<int>(ChannelsInTables(d, 0)); ++i)
                               for (int o = 0; o < static_cast<int>(ChannelsInTables(d, 1)); ++o)
                                 writes.push_back(CrosspointWrite(d, i, o));
                             return EditWrites(std::move(writes));
                           }});
}

void MatrixPage::OnClear(TNotifyUI&) { SetAll(false); }
void MatrixPage::OnReset(TNotifyUI&) { SetAll(true); }

// Paints all 64 buttons that exist, including cells hidden for a smaller device. It then updates
// the label, edit and slider for the selected crosspoint.
void MatrixPage::RefreshMatrixPage(int selected) {
  const DeviceRecord* d = ctx_.CurrentDevice();
  if (!d) return;
  const int input = SelectedInput(selected);
  const int output = SelectedOutput(selected);
  for (int i = 0; i < kFamilySize; ++i)
    for (int o = 0; o < kFamilySize; ++o) {
      CControlUI* button = ctx_.Find(CrosspointName(i, o));
      if (!button) continue;
      button->SetBkColor(TableGet(d->router_enable, i, o) ? kRouteOn : kRouteOff);
      ShowLevel(*button, *d, TableGet(d->router, i, o));
    }
  if (CControlUI* label = ctx_.Find(kRouterSelected)) {
    std::string text = "IN A - OUT 1";
    // Patches the template in place: input 2 and output 5 give "IN C - OUT 6".
    text[3] = static_cast<char>('A' + input);
    text[11] = static_cast<char>('1' + output);
    label->SetText(text);
  }
  if (CControlUI* edit = ctx_.Find(kRouterEdit)) ShowLevel(*edit, *d, TableGet(d->router, input, output));
  if (auto* slider = ctx_.FindAs<CSliderUI>(kRouterSlider)) slider->SetValue(TableGet(d->router, input, output));
}

}  // namespace velmora::console
