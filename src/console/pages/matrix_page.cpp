#include "console/pages/matrix_page.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "model/table_access.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/paint_manager.h"
#include "console/pages/channel_units.h"
#include "console/window/control_names.h"
#include "console/window/notify_table.h"
#include "console/window/page_context.h"
#include "console/window/page_refresh_table.h"

namespace velmora::console {

using namespace ui;
using namespace names;
using protocol::TimerRequestId;

namespace {

// Crosspoint name -> (input, output).
const std::map<std::string, std::pair<int, int>>& Crosspoints() {
  static const auto table = [] {
    std::map<std::string, std::pair<int, int>> t;
    for (int i = 0; i < kFamilySize; ++i)
      for (int o = 0; o < kFamilySize; ++o) t[CrosspointName(i, o)] = {i, o};
    return t;
  }();
  return table;
}

const std::pair<int, int>* Lookup(const TNotifyUI& msg) {
  if (!msg.pSender) return nullptr;
  auto found = Crosspoints().find(msg.pSender->GetName());
  return found == Crosspoints().end() ? nullptr : &found->second;
}

TimerRequestId CrosspointWrite(const DeviceRecord& d, int input, int output) {
  return TimerRequestId::MatrixCrosspoint(static_cast<std::uint8_t>(d.address), input, output);
}

std::string Percent(int level) { return std::to_string(level) + "%"; }

}  // namespace

void MatrixPage::Bind(NotifyTable& table, PageRefreshTable& refresh) {
  for (const auto& [name, at] : Crosspoints()) {
    table.Bind("click", name, [this](TNotifyUI& m) { OnCrosspointClick(m); });
    table.Bind("dbclick", name, [this](TNotifyUI& m) { OnCrosspointDoubleClick(m); });
    table.Bind("mouseenter", name, [this](TNotifyUI& m) { OnCrosspointHover(m, true); });
    table.Bind("mouseleave", name, [this](TNotifyUI& m) { OnCrosspointHover(m, false); });
  }
  table.Bind("click", kRouterClear, [this](TNotifyUI& m) { OnClear(m); });
  table.Bind("click", kRouterReset, [this](TNotifyUI& m) { OnReset(m); });
  table.Bind({"killfocus", "return"}, kRouterEdit, [this](TNotifyUI& m) { OnLevelCommit(m); });
  table.Bind({"scroll", "direction"}, kRouterEdit, [this](TNotifyUI& m) { OnLevelStep(m); });
  table.Bind("valuechanged", kRouterSlider, [this](TNotifyUI& m) { OnLevelSlider(m); });
  refresh.Register(kWindowMatrixMix, [this](int selected) { RefreshMatrixPage(selected); });
}

DeviceRecord* MatrixPage::Select(TNotifyUI& msg) {
  const auto* at = Lookup(msg);
  if (!at) return nullptr;
  DeviceRecord* device = DeviceToEdit(ctx_);
  if (!device) return nullptr;
  int& selected = ctx_.StateOf(device->address).crosspoint;
  selected = (at->first << 8) + at->second;
  RefreshMatrixPage(selected);
  return device;
}

void MatrixPage::OnCrosspointClick(TNotifyUI& msg) { Select(msg); }

void MatrixPage::OnCrosspointDoubleClick(TNotifyUI& msg) {
  DeviceRecord* device = Select(msg);
  if (!device) return;
  const auto [input, output] = *Lookup(msg);
  device->router_enable[input][output] = !device->router_enable[input][output];
  RefreshMatrixPage(ctx_.StateOf(device->address).crosspoint);
  ctx_.ArmWrite(CrosspointWrite(*device, input, output));
}

void MatrixPage::OnCrosspointHover(TNotifyUI& msg, bool entered) {
  if (Lookup(msg)) msg.pSender->SetBorderColor(entered ? kHoverBorder : kLeftBorder);
}

void MatrixPage::StoreLevel(int level, bool only_if_changed) {
  DeviceRecord* device = DeviceToEdit(ctx_);
  if (!device) return;
  const int selected = ctx_.StateOf(device->address).crosspoint;
  const int input = (selected >> 8) & 0xFF;
  const int output = selected & 0xFF;
  const bool changed = TableGet(device->router, input, output) != level;
  TableSet(device->router, input, output, level);
  if (changed || !only_if_changed) ctx_.ArmWrite(CrosspointWrite(*device, input, output));
  RefreshMatrixPage(selected);
}

void MatrixPage::OnLevelCommit(TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (auto* slider = ctx_.FindAs<CSliderUI>(kRouterSlider)) {
    int level = ParseLeadingInt(msg.pSender->GetText());
    level = std::min(level, slider->GetMaxValue());
    level = std::max(level, slider->GetMinValue());
    StoreLevel(level, true);
  }
  if (msg.pSender->GetManager()) msg.pSender->GetManager()->SetFocus(nullptr);
}

void MatrixPage::OnLevelStep(TNotifyUI& msg) {
  auto* slider = ctx_.FindAs<CSliderUI>(kRouterSlider);
  if (!slider || !msg.pSender || !step_.Accept(msg)) return;
  const int level = ParseLeadingInt(msg.pSender->GetText()) + StepGate::Direction(msg.wParam) * slider->GetChangeStep();
  StoreLevel(std::clamp(level, slider->GetMinValue(), slider->GetMaxValue()), false);
}

void MatrixPage::OnLevelSlider(TNotifyUI& msg) {
  if (auto* slider = dynamic_cast<CSliderUI*>(msg.pSender)) StoreLevel(slider->GetValue(), false);
}

void MatrixPage::SetAll(bool diagonal_on) {
  DeviceRecord* device = DeviceToEdit(ctx_);
  if (!device) return;
  const int inputs = static_cast<int>(ChannelsInTables(*device, 0));
  const int outputs = static_cast<int>(ChannelsInTables(*device, 1));
  for (int i = 0; i < inputs; ++i)
    for (int o = 0; o < outputs; ++o) {
      const bool on = diagonal_on && i == o;
      device->router[i][o] = on ? 100 : 0;
      device->router_enable[i][o] = on;
      ctx_.ArmWrite(CrosspointWrite(*device, i, o));
    }
  RefreshMatrixPage(ctx_.StateOf(device->address).crosspoint);
}

void MatrixPage::OnClear(TNotifyUI&) { SetAll(false); }
void MatrixPage::OnReset(TNotifyUI&) { SetAll(true); }

void MatrixPage::RefreshMatrixPage(int selected) {
  const DeviceRecord* d = ctx_.CurrentDevice();
  if (!d) return;
  const int input = (selected >> 8) & 0xFF;
  const int output = selected & 0xFF;
  for (const auto& [name, at] : Crosspoints()) {
    CControlUI* button = ctx_.Find(name);
    if (!button) continue;
    button->SetBkColor(TableGet(d->router_enable, at.first, at.second) ? kRouteOn : kRouteOff);
    button->SetText(Percent(TableGet(d->router, at.first, at.second)));
  }
  if (CControlUI* label = ctx_.Find(kRouterSelected)) {
    std::string text = "IN A - OUT 1";
    text[3] = static_cast<char>('A' + input);
    text[11] = static_cast<char>('1' + output);
    label->SetText(text);
  }
  if (CControlUI* edit = ctx_.Find(kRouterEdit)) edit->SetText(Percent(TableGet(d->router, input, output)));
  if (auto* slider = ctx_.FindAs<CSliderUI>(kRouterSlider)) slider->SetValue(TableGet(d->router, input, output));
}

}  // namespace velmora::console
