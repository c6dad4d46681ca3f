#include "console/pages/delay_pages.h"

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

using SideChannel = std::pair<int, int>;

std::map<std::string, SideChannel> SideTable(std::initializer_list<std::pair<const char*, int>> stems,
                                             int count = kFamilySize) {
  std::map<std::string, SideChannel> table;
  for (const auto& [stem, side] : stems)
    for (int n = 0; n < count; ++n) table[Member(stem, n)] = {side, n};
  return table;
}

const SideChannel* Lookup(const std::map<std::string, SideChannel>& table, const TNotifyUI& msg) {
  if (!msg.pSender) return nullptr;
  auto found = table.find(msg.pSender->GetName());
  return found == table.end() ? nullptr : &found->second;
}

int ChannelCount(const DeviceRecord& d, int side) { return static_cast<int>(ChannelsInTables(d, side)); }

const char* EditStem(int side) { return side == 0 ? kEditInputDelay : kEditOutputDelay; }
const char* SliderStem(int side) { return side == 0 ? kSliderInputDelay : kSliderOutputDelay; }
const char* PageBoxStem(int side) { return side == 0 ? kCheckboxInputDelay : kCheckboxOutputDelay; }

// An input channel's own frame; one frame (channel byte 0x80) carries every output.
TimerRequestId DelayWrite(const DeviceRecord& d, int side, int channel) {
  return TimerRequestId::Write(protocol::timer_code::kDelay, static_cast<std::uint8_t>(d.address), side,
                               side == 0 ? channel : 0);
}

void FocusMainWindow(TNotifyUI& msg) {
  if (msg.pSender && msg.pSender->GetManager()) msg.pSender->GetManager()->SetFocus(nullptr);
}

}  // namespace

void DelayPages::Bind(NotifyTable& table, PageRefreshTable& refresh) {
  for (const char* stem : {kEditInputDelay, kEditOutputDelay}) {
    table.BindFamily("killfocus", stem, [this](TNotifyUI& m) { OnCommit(m); });
    table.BindFamily("return", stem, [this](TNotifyUI& m) { OnCommit(m); });
    table.BindFamily("scroll", stem, [this](TNotifyUI& m) { OnStep(m); });
    table.BindFamily("direction", stem, [this](TNotifyUI& m) { OnStep(m); });
  }
  for (const char* stem : {kSliderInputDelay, kSliderOutputDelay})
    table.BindFamily("valuechanged", stem, [this](TNotifyUI& m) { OnSlider(m); });
  const auto enable = [this](TNotifyUI& m) { OnEnable(m); };
  table.BindFamily("selectchanged", kCheckboxDelayInput, enable, true);
  table.BindFamily("selectchanged", kCheckboxDelayOutput, enable, true);
  for (const char* stem : {kCheckboxInputDelay, kCheckboxOutputDelay}) {
    table.BindFamily("selectchanged", stem, enable);
    table.Bind("selectchanged", stem, enable);
  }
  for (const char* stem : {kInputDelayReset, kOutputDelayReset}) {
    table.BindFamily("click", stem, [this](TNotifyUI& m) { OnReset(m); });
    table.Bind("click", stem, [this](TNotifyUI& m) { OnReset(m); });
  }
  for (const char* stem : {kInputDelayUnit, kOutputDelayUnit})
    table.BindFamily("selectchanged", stem, [this](TNotifyUI& m) { OnUnit(m); }, false, 3);

  refresh.Register(kWindowInputDelay, [this](int side) { RefreshDelayPage(side); });
  refresh.Register(kWindowOutputDelay, [this](int side) { RefreshDelayPage(side); });
}

std::pair<int, int> DelayPages::Range(int side, int channel) {
  if (auto* slider = ctx_.FindAs<CSliderUI>(Member(SliderStem(side), channel)))
    return {slider->GetMinValue(), slider->GetMaxValue()};
  return {0, kDelayMaxWithoutSlider};
}

void DelayPages::OnCommit(TNotifyUI& msg) {
  static const auto table = SideTable({{kEditInputDelay, 0}, {kEditOutputDelay, 1}});
  const SideChannel* at = Lookup(table, msg);
  if (!at) return;
  const auto [side, ch] = *at;
  const auto [lo, hi] = Range(side, ch);
  const std::int32_t samples = DelaySamplesFromText(msg.pSender->GetText(), unit_[side], lo, hi);
  EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) { return StoreClamped(d.delay[side][ch], samples, lo, hi); },
                           .refresh = [&](DeviceRecord&) { RefreshDelayPage(side); },
                           .write = [&](const DeviceRecord& d) { return DelayWrite(d, side, ch); }});
  FocusMainWindow(msg);
}

void DelayPages::OnStep(TNotifyUI& msg) {
  static const auto table = SideTable({{kEditInputDelay, 0}, {kEditOutputDelay, 1}});
  const SideChannel* at = Lookup(table, msg);
  if (!at || !step_.Accept(msg)) return;
  const auto [side, ch] = *at;
  const auto [lo, hi] = Range(side, ch);
  const int direction = StepGate::Direction(msg.wParam);
  EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) {
                             StoreClamped(d.delay[side][ch], d.delay[side][ch] + direction, lo, hi);
                             return true;  // written even at the end of the range
                           },
                           .refresh = [&](DeviceRecord&) { RefreshDelayPage(side); },
                           .write = [&](const DeviceRecord& d) { return DelayWrite(d, side, ch); }});
}

void DelayPages::OnSlider(TNotifyUI& msg) {
  static const auto table = SideTable({{kSliderInputDelay, 0}, {kSliderOutputDelay, 1}});
  const SideChannel* at = Lookup(table, msg);
  auto* slider = dynamic_cast<CSliderUI*>(msg.pSender);
  if (!at || !slider) return;
  const auto [side, ch] = *at;
  const int value = slider->GetValue();
  EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) {
                             d.delay[side][ch] = value;
                             return true;
                           },
                           .refresh = [&](DeviceRecord&) { RefreshDelayPage(side); },
                           .write = [&](const DeviceRecord& d) { return DelayWrite(d, side, ch); }});
}

void DelayPages::RefreshAfterEnable(int side) {
  refresh_.RefreshHome();  // the strips' boxes and the overview's delay texts
  RefreshDelayPage(side);
}

void DelayPages::OnEnable(TNotifyUI& msg) {
  static const auto table =
      SideTable({{kCheckboxDelayInput, 0}, {kCheckboxInputDelay, 0}, {kCheckboxDelayOutput, 1}, {kCheckboxOutputDelay, 1}});
  auto* box = dynamic_cast<CCheckBoxUI*>(msg.pSender);
  if (box) {
    const bool on = box->GetCheck();
    const std::string& name = box->GetName();
    if (const SideChannel* at = Lookup(table, msg)) {
      const auto [side, ch] = *at;
      EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) {
                                 d.delay_enable[side][ch] = on;
                                 return true;
                               },
                               .refresh = [&](DeviceRecord&) { RefreshAfterEnable(side); },
                               .write = [&](const DeviceRecord& d) { return DelayWrite(d, side, ch); }});
    } else {
      int side = -1;
      if (name == kCheckboxInputDelay || name == AllMember(kCheckboxDelayInput)) side = 0;
      if (name == kCheckboxOutputDelay || name == AllMember(kCheckboxDelayOutput)) side = 1;
      DeviceRecord* device = side < 0 ? nullptr : DeviceToEdit(ctx_);
      if (device) {
        for (int ch = 0; ch < ChannelCount(*device, side); ++ch) device->delay_enable[side][ch] = on;
        if (side == 0)
          for (int ch = 0; ch < ChannelCount(*device, 0); ++ch) ctx_.ArmWrite(DelayWrite(*device, 0, ch));
        else
          ctx_.ArmWrite(DelayWrite(*device, 1, 0));
        RefreshAfterEnable(side);
      }
    }
  }
  ctx_.SelectChannel(msg);
}

void DelayPages::OnReset(TNotifyUI& msg) {
  static const auto table = SideTable({{kInputDelayReset, 0}, {kOutputDelayReset, 1}});
  if (!msg.pSender) return;
  const std::string& name = msg.pSender->GetName();
  int side = -1;
  int only = -1;  // one channel, or every channel of the side
  if (const SideChannel* at = Lookup(table, msg)) {
    side = at->first;
    only = at->second;
  } else if (name == kInputDelayReset) {
    side = 0;
  } else if (name == kOutputDelayReset) {
    side = 1;
  }
  if (side < 0) return;
  DeviceRecord* device = DeviceToEdit(ctx_);
  if (!device) return;
  const int first = only < 0 ? 0 : only;
  const int end = only < 0 ? ChannelCount(*device, side) : only + 1;
  for (int ch = first; ch < end; ++ch) {
    TableSet(device->delay, side, ch, 0);
    TableSet(device->delay_enable, side, ch, false);
  }
  if (side == 0)
    for (int ch = first; ch < end; ++ch) ctx_.ArmWrite(DelayWrite(*device, 0, ch));
  else
    ctx_.ArmWrite(DelayWrite(*device, 1, 0));
  RefreshAfterEnable(side);
}

void DelayPages::OnUnit(TNotifyUI& msg) {
  static const auto table = SideTable({{kInputDelayUnit, 0}, {kOutputDelayUnit, 1}}, 3);
  const SideChannel* at = Lookup(table, msg);
  auto* box = dynamic_cast<CCheckBoxUI*>(msg.pSender);
  if (!at || !box) return;
  // The unit boxes are a group: only the box that became checked switches.
  if (!box->GetCheck()) return;
  const auto [side, unit] = *at;
  const auto& labels = side == 0 ? kInputDelayUnitLabels : kOutputDelayUnitLabels;
  for (const char* label : labels)
    if (CControlUI* control = ctx_.Find(label)) control->SetVisible(false);
  unit_[side] = unit;
  if (CControlUI* control = ctx_.Find(labels[unit])) control->SetVisible(true);
  RefreshDelayPage(side);
  refresh_.RefreshHome();  // the overview shows delays in the page's unit
}

void DelayPages::RefreshDelayPage(int side) {
  const DeviceRecord* d = ctx_.CurrentDevice();
  if (!d) return;
  for (int n = 0; n < ChannelCount(*d, side); ++n) {
    const std::int32_t samples = TableGet(d->delay, side, n);
    if (auto* slider = ctx_.FindAs<CSliderUI>(Member(SliderStem(side), n))) slider->SetValue(samples);
    if (CControlUI* edit = ctx_.Find(Member(EditStem(side), n))) edit->SetText(DelayEditText(samples, unit_[side]));
    if (auto* box = ctx_.FindAs<CCheckBoxUI>(Member(PageBoxStem(side), n)))
      box->SetCheck(TableGet(d->delay_enable, side, n));
  }
  // The master boxes: on while any channel of the side has its delay on.
  for (int s = 0; s < 2; ++s) {
    bool any = false;
    for (int n = 0; n < ChannelCount(*d, s); ++n) any = any || TableGet(d->delay_enable, s, n);
    if (auto* box = ctx_.FindAs<CCheckBoxUI>(PageBoxStem(s))) box->SetCheck(any);
  }
}

}  // namespace velmora::console
