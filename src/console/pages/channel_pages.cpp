#include "console/pages/channel_pages.h"

#include <cstdio>
#include <functional>
#include <vector>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "model/table_access.h"
#include "model/texts.h"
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
namespace code = protocol::timer_code;

namespace {

using SideChannel = std::pair<int, int>;

// stem_0.._7 of an input stem and an output stem -> (side, channel).
std::map<std::string, SideChannel> SideTable(const char* input_stem, const char* output_stem) {
  std::map<std::string, SideChannel> table;
  for (int n = 0; n < kFamilySize; ++n) {
    table[Member(input_stem, n)] = {0, n};
    table[Member(output_stem, n)] = {1, n};
  }
  return table;
}

const SideChannel* Lookup(const std::map<std::string, SideChannel>& table, const TNotifyUI& msg) {
  if (!msg.pSender) return nullptr;
  auto found = table.find(msg.pSender->GetName());
  return found == table.end() ? nullptr : &found->second;
}

int ChannelCount(const DeviceRecord& d, int side) { return static_cast<int>(ChannelsInTables(d, side)); }

bool EveryBandOn(const DeviceRecord& d, int side, int channel) {
  for (int band = 0; band < static_cast<int>(kBands); ++band)
    if (!d.EqualizerEnable(side, channel, band)) return false;
  return true;
}

void FocusMainWindow(TNotifyUI& msg) {
  if (msg.pSender && msg.pSender->GetManager()) msg.pSender->GetManager()->SetFocus(nullptr);
}

std::string Printf(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

const char* GainEdit(int side) { return side == 0 ? kEditGainInput : kEditGainOutput; }
const char* GainSlider(int side) { return side == 0 ? kSliderGainInput : kSliderGainOutput; }

}  // namespace

void ChannelPages::Bind(NotifyTable& table, PageRefreshTable& refresh) {
  for (const char* stem : {kEditGainInput, kEditGainOutput}) {
    table.BindFamily("killfocus", stem, [this](TNotifyUI& m) { OnGainCommit(m); });
    table.BindFamily("return", stem, [this](TNotifyUI& m) { OnGainCommit(m); });
    table.BindFamily("scroll", stem, [this](TNotifyUI& m) { OnGainStep(m); });
    table.BindFamily("direction", stem, [this](TNotifyUI& m) { OnGainStep(m); });
  }
  for (const char* stem : {kSliderGainInput, kSliderGainOutput}) {
    table.BindFamily("valuechanged", stem, [this](TNotifyUI& m) { OnGainSlider(m, protocol::kDeferredWriteMs); });
    table.BindFamily("movevaluechanged", stem, [this](TNotifyUI& m) { OnGainSlider(m, kDragWriteMs); });
  }
  const auto mute = [this](TNotifyUI& m) { OnMute(m); };
  const auto polarity = [this](TNotifyUI& m) { OnPolarity(m); };
  for (const char* stem : {kCheckboxMuteInput, kCheckboxMuteOutput}) {
    table.BindFamily("selectchanged", stem, mute, true);
    table.Bind("selectchanged", stem, mute);
  }
  for (const char* stem : {kCheckboxPolarityInput, kCheckboxPolarityOutput}) {
    table.BindFamily("selectchanged", stem, polarity, true);
    table.Bind("selectchanged", stem, polarity);
  }
  table.Bind("selectchanged", kInputMuted, mute);
  table.Bind("selectchanged", kOutputMuted, mute);
  table.Bind("selectchanged", kInputPolarity, polarity);
  table.Bind("selectchanged", kOutputPolarity, polarity);

  refresh.SetHomeRefresh([this](int side) { RefreshHomeStrip(side); }, [this] { RefreshHomeOverview(); });
  refresh.Register(kWindowInput, [this](int channel) { RefreshInputPage(channel); });
  refresh.Register(kWindowOutput, [this](int channel) { RefreshOutputPage(channel); });
}

// --- Gain -----------------------------------------------------------------------------------

void ChannelPages::OnGainCommit(TNotifyUI& msg) {
  static const auto table = SideTable(kEditGainInput, kEditGainOutput);
  const SideChannel* at = Lookup(table, msg);
  if (!at) return;
  const auto [side, ch] = *at;
  const double db = ClampGainDb(ParseNumber(msg.pSender->GetText()));
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 if (db * 100 == TableGet(d.gain, side, ch)) return false;
                                 TableSet(d.gain, side, ch, GainFromDb(db));
                                 return true;
                               },
                           .refresh = [&](DeviceRecord&) { RefreshHomeStrip(side); },
                           .write = [&](const DeviceRecord& d) {
                             return TimerRequestId::Write(code::kGains, static_cast<std::uint8_t>(d.address), side, ch);
                           }});
  FocusMainWindow(msg);
}

void ChannelPages::OnGainStep(TNotifyUI& msg) {
  static const auto table = SideTable(kEditGainInput, kEditGainOutput);
  const SideChannel* at = Lookup(table, msg);
  if (!at || !gain_step_.Accept(msg)) return;
  const auto [side, ch] = *at;
  const int direction = StepGate::Direction(msg.wParam);
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 TableSet(d.gain, side, ch, SteppedGain(TableGet(d.gain, side, ch), direction));
                                 return true;  // written even at the end of the range
                               },
                           .refresh = [&](DeviceRecord&) { RefreshHomeStrip(side); },
                           .write = [&](const DeviceRecord& d) {
                             return TimerRequestId::Write(code::kGains, static_cast<std::uint8_t>(d.address), side, ch);
                           }});
}

void ChannelPages::OnGainSlider(TNotifyUI& msg, int write_ms) {
  static const auto table = SideTable(kSliderGainInput, kSliderGainOutput);
  const SideChannel* at = Lookup(table, msg);
  auto* slider = dynamic_cast<CSliderUI*>(msg.pSender);
  if (!at || !slider) return;
  const auto [side, ch] = *at;
  const int value = slider->GetValue();
  DeviceRecord* device = EditCurrentDevice(ctx_, {.store =
                                                      [&](DeviceRecord& d) {
                                                        StoreClamped(d.gain[side][ch], value, kGainMin, kGainMax);
                                                        return false;  // armed below, with its own delay
                                                      },
                                                  .refresh = [&](DeviceRecord&) { RefreshHomeStrip(side); },
                                                  .write = {}});
  if (device)
    ctx_.ArmWrite(TimerRequestId::Write(code::kGains, static_cast<std::uint8_t>(device->address), side, ch),
                  write_ms);
}

// --- Mute and polarity ------------------------------------------------------------------------

void ChannelPages::OnMute(TNotifyUI& msg) { OnSwitch(msg, true); }
void ChannelPages::OnPolarity(TNotifyUI& msg) { OnSwitch(msg, false); }

void ChannelPages::OnSwitch(TNotifyUI& msg, bool mute) {
  auto* box = dynamic_cast<CCheckBoxUI*>(msg.pSender);
  if (!box) return;
  static const auto mute_strips = SideTable(kCheckboxMuteInput, kCheckboxMuteOutput);
  static const auto polarity_strips = SideTable(kCheckboxPolarityInput, kCheckboxPolarityOutput);
  const std::string& name = box->GetName();
  const bool on = box->GetCheck();
  const std::uint8_t write_code = mute ? code::kGains : code::kPolarity;
  auto field = [mute](DeviceRecord& d) -> PerSide<bool>& { return mute ? d.mute : d.polarity; };
  const auto write = [&](const DeviceRecord& d, int side, int ch) {
    return TimerRequestId::Write(write_code, static_cast<std::uint8_t>(d.address), side, ch);
  };

  const std::string all[2] = {AllMember(mute ? kCheckboxMuteInput : kCheckboxPolarityInput),
                              AllMember(mute ? kCheckboxMuteOutput : kCheckboxPolarityOutput)};
  const std::string page[2] = {mute ? kInputMuted : kInputPolarity, mute ? kOutputMuted : kOutputPolarity};

  // One channel: its strip box on the home view, or its page's box.
  std::optional<SideChannel> one;
  if (const SideChannel* at = Lookup(mute ? mute_strips : polarity_strips, msg)) {
    one = *at;
  } else if (name == page[0] || name == page[1]) {
    const int side = name == page[0] ? 0 : 1;
    const DeviceRecord* current = ctx_.CurrentDevice();
    one = SideChannel{side, current ? ctx_.StateOf(current->address).channels.channel[side] : 0};
  }
  if (one) {
    const auto [side, ch] = *one;
    EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) {
                               TableSet(field(d), side, ch, on);
                               return true;
                             },
                             .refresh = [&](DeviceRecord&) {
                               RefreshHomeStrip(side);
                               RefreshSidePage(side, ch);
                             },
                             .write = [&](const DeviceRecord& d) { return write(d, side, ch); }});
  } else if (name == all[0] || name == all[1]) {
    const int side = name == all[0] ? 0 : 1;
    DeviceRecord* device = EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) {
                                                      for (int ch = 0; ch < ChannelCount(d, side); ++ch)
                                                        TableSet(field(d), side, ch, on);
                                                      return false;  // armed below
                                                    },
                                                    .refresh = {},
                                                    .write = {}});
    if (!device) return;
    // Inputs are written one frame per channel; one frame carries every output.
    if (side == 0)
      for (int ch = 0; ch < ChannelCount(*device, 0); ++ch) ctx_.ArmWrite(write(*device, 0, ch));
    else
      ctx_.ArmWrite(write(*device, 1, 0));
    RefreshHomeStrip(side);
    RefreshSidePage(side, ctx_.StateOf(device->address).channels.channel[side]);
  }
  ctx_.SelectChannel(msg);
}

void ChannelPages::RefreshSidePage(int side, int channel) {
  if (side == 0)
    RefreshInputPage(channel);
  else
    RefreshOutputPage(channel);
}

// --- Refreshes ----------------------------------------------------------------------------------

void ChannelPages::RefreshHomeStrip(int side) {
  DeviceRecord* d = ctx_.CurrentDevice();
  if (!d) return;
  const int count = ChannelCount(*d, side);
  struct Family {
    const char* stem;
    std::function<bool(int)> on;
  };
  std::vector<Family> families = {
      {side == 0 ? kCheckboxMuteInput : kCheckboxMuteOutput, [&](int n) { return TableGet(d->mute, side, n); }},
      {side == 0 ? kCheckboxPolarityInput : kCheckboxPolarityOutput,
       [&](int n) { return TableGet(d->polarity, side, n); }},
      {side == 0 ? kCheckboxDelayInput : kCheckboxDelayOutput,
       [&](int n) { return TableGet(d->delay_enable, side, n); }},
      {side == 0 ? kCheckboxEqEnableInput : kCheckboxEqEnableOutput,
       [&](int n) { return EveryBandOn(*d, side, n); }},
  };
  if (side == 0) {
    families.push_back({kCheckboxNoiseGate, [&](int n) { return TableGet(d->noise_gate_enable, n); }});
  } else {
    families.push_back({kCheckboxLimit, [&](int n) { return TableGet(d->limit_enable, n); }});
    families.push_back({kCheckboxComp, [&](int n) { return TableGet(d->compressor_enable, n); }});
  }
  for (const Family& family : families) {
    bool all = true;
    for (int n = 0; n < count; ++n) {
      const bool on = family.on(n);
      all = all && on;
      if (auto* box = ctx_.FindAs<CCheckBoxUI>(Member(family.stem, n))) box->SetCheck(on);
    }
    if (auto* box = ctx_.FindAs<CCheckBoxUI>(AllMember(family.stem))) box->SetCheck(all);
  }
  for (int n = 0; n < count; ++n) {
    const std::int32_t gain = TableGet(d->gain, side, n);
    if (auto* slider = ctx_.FindAs<CSliderUI>(Member(GainSlider(side), n))) slider->SetValue(gain);
    if (CControlUI* edit = ctx_.Find(Member(GainEdit(side), n))) edit->SetText(GainText(gain));
  }
}

void ChannelPages::RefreshHomeOverview() {
  const DeviceRecord* d = ctx_.CurrentDevice();
  if (CControlUI* shown = ctx_.Find(kHomeDevice)) shown->SetText(d ? HomeDeviceText(*d) : std::string());
  if (!d) return;
  const auto status = [&](const char* stem, int n, bool on, ARGB on_colour) {
    if (CControlUI* button = ctx_.Find(Member(stem, n))) button->SetBkColor(on ? on_colour : kOff);
  };
  const auto text = [&](const char* stem, int n, const std::string& value) {
    if (CControlUI* button = ctx_.Find(Member(stem, n))) button->SetText(value);
  };
  for (int n = 0; n < ChannelCount(*d, 0); ++n) {
    const bool delay_on = TableGet(d->delay_enable, 0, n);
    status(kButtonInputDelay, n, delay_on, kInputOn);
    text(kButtonInputDelayValue, n,
         delay_on ? DelayOverviewText(TableGet(d->delay, 0, n), true, delay_unit_[0]) : ctx_.Text(texts::kOff));
    status(kButtonInputEq, n, EveryBandOn(*d, 0, n), kInputOn);
    const bool gate_on = TableGet(d->noise_gate_enable, n);
    status(kButtonNoiseGate, n, gate_on, kInputOn);
    text(kButtonNoiseGateStartGate, n,
         gate_on ? Printf("%d", TableGet(d->noise_gate_start_gate, n)) : ctx_.Text(texts::kOff));
    // liner_noise_gate_<n>: the dynamics curve control, once the layout has it.
  }
  for (int n = 0; n < ChannelCount(*d, 1); ++n) {
    const bool delay_on = TableGet(d->delay_enable, 1, n);
    status(kButtonOutputDelay, n, delay_on, kOutputOn);
    text(kButtonOutputDelayValue, n,
         delay_on ? DelayOverviewText(TableGet(d->delay, 1, n), true, delay_unit_[1]) : ctx_.Text(texts::kOff));
    status(kButtonOutputEq, n, EveryBandOn(*d, 1, n), kOutputOn);
    const bool limit_on = TableGet(d->limit_enable, n);
    status(kButtonLimit, n, limit_on, kOutputOn);
    text(kButtonLimitStartGate, n,
         limit_on ? Printf("%d", TableGet(d->limit_start_gate, n)) : ctx_.Text(texts::kOff));
    const bool comp_on = TableGet(d->compressor_enable, n);
    status(kButtonComp, n, comp_on, kOutputOn);
    char threshold[32];
    std::snprintf(threshold, sizeof threshold, "%.1f", TableGet(d->compressor_start_gate, n) / 10.0);
    text(kButtonCompStartGate, n, comp_on ? threshold : ctx_.Text(texts::kOff));
    // liner_limit_<n>, liner_comp_<n>: likewise.
  }
}

// Whose settings the overview shows; a device not read yet shows defaults, not
// what it holds.
std::string ChannelPages::HomeDeviceText(const DeviceRecord& d) const {
  std::string text = ctx_.DeviceCaption(d);
  if (d.address != 0 && !d.synchronized) text += ctx_.Text(texts::kNotSynchronised);
  return text;
}

void ChannelPages::RefreshInputPage(int channel) {
  if (CControlUI* title = ctx_.Find(kInputTitle))
    title->SetText(Fill(ctx_.Text(texts::kInputTitle), {std::string(1, static_cast<char>('A' + channel))}));
  const DeviceRecord* d = ctx_.CurrentDevice();
  if (!d) return;
  if (auto* box = ctx_.FindAs<CCheckBoxUI>(kInputMuted)) box->SetCheck(TableGet(d->mute, 0, channel));
  if (auto* box = ctx_.FindAs<CCheckBoxUI>(kInputPolarity)) box->SetCheck(TableGet(d->polarity, 0, channel));
}

void ChannelPages::RefreshOutputPage(int channel) {
  if (CControlUI* title = ctx_.Find(kOutputTitle))
    title->SetText(Fill(ctx_.Text(texts::kOutputTitle), {std::string(1, static_cast<char>('1' + channel))}));
  const DeviceRecord* d = ctx_.CurrentDevice();
  if (!d) return;
  if (auto* box = ctx_.FindAs<CCheckBoxUI>(kOutputMuted)) box->SetCheck(TableGet(d->mute, 1, channel));
  if (auto* box = ctx_.FindAs<CCheckBoxUI>(kOutputPolarity)) box->SetCheck(TableGet(d->polarity, 1, channel));
}

}  // namespace velmora::console
