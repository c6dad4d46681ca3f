/*
 * Handles the home page's channel strips and the input and output channel pages for the current
 * device. Bind wires each gain edit, gain slider and mute or polarity box, per channel, to a
 * handler, and registers the refreshes that redraw those controls. Every handler passes its change
 * to EditCurrentDevice as three steps: a store into the DeviceRecord, a redraw of the affected
 * controls, and the timer write requests to send. Throughout, side 0 is the inputs and side 1 the
 * outputs.
 */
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
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/page_refresh_table.h"
#include "console/services/sync_display.h"

namespace velmora::console {

using namespace ui;
using namespace names;
using protocol::TimerRequestId;
namespace code = protocol::timer_code;

namespace {

// The number of channels the device's tables hold on that side, not the number of controls on the
// page.
int ChannelCount(const DeviceRecord& d, int side) { return static_cast<int>(ChannelsInTables(d, side)); }

// True only when every one of the kBands bands is on for the channel; this is what the EQ boxes
// and buttons show.
bool EveryBandOn(const DeviceRecord& d, int side, int channel) {
  for (int band = 0; band < static_cast<int>(kBands); ++band)
    if (!d.EqualizerEnable(side, channel, band)) return false;
  return true;
}

void FocusMainWindow(TNotifyUI& msg) {
  // Clears the focus in the sender's paint manager, so the edit gives up the caret after a commit.
  if (msg.pSender && msg.pSender->GetManager()) msg.pSender->GetManager()->SetFocus(nullptr);
}

std::string Printf(const char* format, int value) {
  // Text longer than 31 characters is cut off by snprintf.
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

const char* GainEdit(int side) { return side == 0 ? kEditGainInput : kEditGainOutput; }
const char* GainSlider(int side) { return side == 0 ? kSliderGainInput : kSliderGainOutput; }

TimerRequestId GainWrite(const DeviceRecord& d, int side, int channel) {
  // The device's address goes into the request as its low byte.
  return TimerRequestId::Write(code::kGains, static_cast<std::uint8_t>(d.address), side, channel);
}

}  // namespace

void ChannelPages::Bind(NotifyTable& table, PageRefreshTable& refresh) {
  for (int side = 0; side < 2; ++side) {
    const char* edit = GainEdit(side);
    // Both sides bind the same handlers; only the captured side differs.
    const auto commit = [this, side](TNotifyUI& m, int ch) { OnGainCommit(m, side, ch); };
    const auto step = [this, side](TNotifyUI& m, int ch) { OnGainStep(m, side, ch); };
    table.BindFamily("killfocus", edit, commit);
    table.BindFamily("return", edit, commit);
    table.BindFamily("scroll", edit, step);
    table.BindFamily("direction", edit, step);
    const char* slider = GainSlider(side);
    // A finished slider change writes after protocol::kDeferredWriteMs, while a drag in progress
    // writes after kDragWriteMs.
    table.BindFamily("valuechanged", slider,
                     [this, side](TNotifyUI& m, int ch) { OnGainSlider(m, side, ch, protocol::kDeferredWriteMs); });
    table.BindFamily("movevaluechanged", slider,
                     [this, side](TNotifyUI& m, int ch) { OnGainSlider(m, side, ch, kDragWriteMs); });
  }
  // A strip's box names its channel, a side's "_all" box every channel (-1); the
  // page's box is the side's selected channel.
  for (const bool mute : {true, false}) {
    // Index 0 holds the input stem and index 1 the output stem; the same loop serves mute first
    // and then polarity.
    const char* const strips[2] = {mute ? kCheckboxMuteInput : kCheckboxPolarityInput,
                                   mute ? kCheckboxMuteOutput : kCheckboxPolarityOutput};
    const char* const pages[2] = {mute ? kInputMuted : kInputPolarity, mute ? kOutputMuted : kOutputPolarity};
    for (int side = 0; side < 2; ++side) {
      const auto strip = [this, side, mute](TNotifyUI& m, int ch) {
        if (ch < 0)
          OnSwitchAll(m, side, mute);
        else
          OnSwitch(m, side, ch, mute);
      };
      const auto page = [this, side, mute](TNotifyUI& m) {
        const DeviceRecord* current = ctx_.CurrentDevice();
        // Without a current device, the page's box acts on channel 0.
        OnSwitch(m, side, current ? ctx_.StateOf(*current).channels.channel[side] : 0, mute);
      };
      table.BindFamily("selectchanged", strips[side], strip, true);
      // The bare stem changes nothing of the device; it selects like any box.
      table.Bind("selectchanged", strips[side], [this](TNotifyUI& m) {
        if (dynamic_cast<CCheckBoxUI*>(m.pSender)) ctx_.SelectChannel(m);
      });
      table.Bind("selectchanged", pages[side], page);
    }
  }

  // The home strip's redraw takes a side, while each page's redraw takes that side's channel.
  refresh.AddHomeRefresh([this](int side) { RefreshHomeStrip(side); }, [this] { RefreshHomeOverview(); });
  using Texts = PageRefreshTable::Texts;
  refresh.Register(kWindowInput, RefreshKind::kInputChannel, [this](int channel) { RefreshInputPage(channel); },
                   Texts::kLanguage);
  refresh.Register(kWindowOutput, RefreshKind::kOutputChannel, [this](int channel) { RefreshOutputPage(channel); },
                   Texts::kLanguage);
}

// --- Gain -----------------------------------------------------------------------------------

void ChannelPages::OnGainCommit(TNotifyUI& msg, int side, int ch) {
  if (!msg.pSender) return;
  // The typed text goes through GainFromText, and StoreClamped keeps it within kGainMin..kGainMax;
  // unlike a step or a slider move, the store step returns what StoreClamped returns.
  const std::int32_t gain = GainFromText(msg.pSender->GetText());
  EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) { return StoreClamped(d.gain[side][ch], gain, kGainMin, kGainMax); },
                           .refresh = [&](DeviceRecord&) { RefreshHomeStrip(side); },
                           .write = [&](const DeviceRecord& d) { return GainWrite(d, side, ch); }});
  FocusMainWindow(msg);
}

void ChannelPages::OnGainStep(TNotifyUI& msg, int side, int ch) {
  if (!gain_step_.Accept(msg)) return;
  const int direction = StepGate::Direction(msg.wParam);
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 // Steps from the stored gain through SteppedGain, not from the
                                 // edit's text.
                                 TableSet(d.gain, side, ch, SteppedGain(TableGet(d.gain, side, ch), direction));
                                 return true;  // written even at the end of the range
                               },
                           .refresh = [&](DeviceRecord&) { RefreshHomeStrip(side); },
                           .write = [&](const DeviceRecord& d) { return GainWrite(d, side, ch); }});
}

void ChannelPages::OnGainSlider(TNotifyUI& msg, int side, int ch, int write_ms) {
  auto* slider = dynamic_cast<CSliderUI*>(msg.pSender);
  if (!slider) return;
  // The value is read before the store, which clamps it into the gain range.
  const int value = slider->GetValue();
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 StoreClamped(d.gain[side][ch], value, kGainMin, kGainMax);
                                 return true;  // written even when unchanged: the drag's end goes out
                               },
                           .refresh = [&](DeviceRecord&) { RefreshHomeStrip(side); },
                           .write = [&](const DeviceRecord& d) { return GainWrite(d, side, ch); },
                           .write_ms = write_ms});
}

// --- Mute and polarity ------------------------------------------------------------------------

namespace {

PerSide<bool>& SwitchField(DeviceRecord& d, bool mute) { return mute ? d.mute : d.polarity; }

TimerRequestId SwitchWrite(const DeviceRecord& d, int side, int ch, bool mute) {
  // A mute goes out in the gains frame (code kGains), a polarity in its own kPolarity frame.
  return TimerRequestId::Write(mute ? code::kGains : code::kPolarity, static_cast<std::uint8_t>(d.address), side, ch);
}

bool IsChecked(const TNotifyUI& msg) {
  const auto* box = dynamic_cast<const CCheckBoxUI*>(msg.pSender);
  return box && box->GetCheck();
}

}  // namespace

void ChannelPages::OnSwitch(TNotifyUI& msg, int side, int ch, bool mute) {
  if (!dynamic_cast<CCheckBoxUI*>(msg.pSender)) return;
  const bool on = IsChecked(msg);
  EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) {
                             TableSet(SwitchField(d, mute), side, ch, on);
                             return true;
                           },
                           .refresh = [&](DeviceRecord&) {
                             RefreshHomeStrip(side);
                             // The side page is redrawn for the channel that changed.
                             RefreshSidePage(side, ch);
                           },
                           .write = [&](const DeviceRecord& d) { return SwitchWrite(d, side, ch, mute); }});
  // After the change, the event is passed to SelectChannel, as the strip's bare stem does.
  ctx_.SelectChannel(msg);
}

void ChannelPages::OnSwitchAll(TNotifyUI& msg, int side, bool mute) {
  if (!dynamic_cast<CCheckBoxUI*>(msg.pSender)) return;
  const bool on = IsChecked(msg);
  EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) {
                             // Every channel the tables hold on that side gets the same state.
                             for (int ch = 0; ch < ChannelCount(d, side); ++ch) TableSet(SwitchField(d, mute), side, ch, on);
                             return true;
                           },
                           .refresh = [&](DeviceRecord& d) {
                             RefreshHomeStrip(side);
                             // The side page is redrawn for the side's selected channel, since
                             // that channel changed along with the others.
                             RefreshSidePage(side, ctx_.StateOf(d).channels.channel[side]);
                           },
                           .write = [&](const DeviceRecord& d) {
                             // Inputs are written one frame per channel; one frame carries every output.
                             if (side == 1) return EditWrites(SwitchWrite(d, 1, 0, mute));
                             // With 4 input channels this builds 4 requests, one for each of
                             // channels 0 to 3.
                             std::vector<TimerRequestId> writes;
                             for (int ch = 0; ch < ChannelCount(d, 0); ++ch) writes.push_back(SwitchWrite(d, 0, ch, mute));
                             return EditWrites(std::move(writes));
                           }});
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
  // Each family pairs a box stem with how one channel's state is read; the EQ family counts as on
  // only when every band is.
  std::vector<Family> families = {
      {side == 0 ? kCheckboxMuteInput : kCheckboxMuteOutput, [&](int n) { return TableGet(d->mute, side, n); }},
      {side == 0 ? kCheckboxPolarityInput : kCheckboxPolarityOutput,
       [&](int n) { return TableGet(d->polarity, side, n); }},
      {side == 0 ? kCheckboxDelayInput : kCheckboxDelayOutput,
       [&](int n) { return TableGet(d->delay_enable, side, n); }},
      {side == 0 ? kCheckboxEqEnableInput : kCheckboxEqEnableOutput,
       [&](int n) { return EveryBandOn(*d, side, n); }},
  };
  // Inputs add the noise gate, and outputs add the limiter and compressor; these tables are
  // indexed by channel alone.
  if (side == 0) {
    families.push_back({kCheckboxNoiseGate, [&](int n) { return TableGet(d->noise_gate_enable, n); }});
  } else {
    families.push_back({kCheckboxLimit, [&](int n) { return TableGet(d->limit_enable, n); }});
    families.push_back({kCheckboxComp, [&](int n) { return TableGet(d->compressor_enable, n); }});
  }
  for (const Family& family : families) {
    // The "_all" box is checked only when every channel's box is; with no channels it ends up
    // checked, because all starts true.
    bool all = true;
    for (int n = 0; n < count; ++n) {
      const bool on = family.on(n);
      all = all && on;
      if (auto* box = ctx_.FindAs<CCheckBoxUI>(Member(family.stem, n))) box->SetCheck(on);
    }
    if (auto* box = ctx_.FindAs<CCheckBoxUI>(AllMember(family.stem))) box->SetCheck(all);
  }
  for (int n = 0; n < count; ++n) {
    // Each slider and edit shows the stored gain, the edit through GainText.
    const std::int32_t gain = TableGet(d->gain, side, n);
    if (auto* slider = ctx_.FindAs<CSliderUI>(Member(GainSlider(side), n))) slider->SetValue(gain);
    if (CControlUI* edit = ctx_.Find(Member(GainEdit(side), n))) edit->SetText(GainText(gain));
  }
}

void ChannelPages::RefreshHomeOverview() {
  const DeviceRecord* d = ctx_.CurrentDevice();
  if (CControlUI* shown = ctx_.Find(kHomeDevice)) shown->SetText(d ? HomeDeviceText(*d) : std::string());
  // Whether the pages show what the device holds is said over them, and on the nodes.
  ShowAllSyncStates(ctx_);
  // The caption and sync states are shown even without a device; nothing else is.
  if (!d) return;
  const auto status = [&](const char* stem, int n, bool on, ARGB on_colour) {
    // On shows the side's colour (kInputOn or kOutputOn), and off shows kOff.
    if (CControlUI* button = ctx_.Find(Member(stem, n))) button->SetBkColor(on ? on_colour : kOff);
  };
  const auto text = [&](const char* stem, int n, const std::string& value) {
    if (CControlUI* button = ctx_.Find(Member(stem, n))) button->SetText(value);
  };
  for (int n = 0; n < ChannelCount(*d, 0); ++n) {
    const bool delay_on = TableGet(d->delay_enable, 0, n);
    status(kButtonInputDelay, n, delay_on, kInputOn);
    // When off, the localised "off" text is shown in place of a value.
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
    // The threshold is stored in tenths, so 125 shows as "12.5".
    std::snprintf(threshold, sizeof threshold, "%.1f", TableGet(d->compressor_start_gate, n) / 10.0);
    text(kButtonCompStartGate, n, comp_on ? threshold : ctx_.Text(texts::kOff));
    // liner_limit_<n>, liner_comp_<n>: likewise.
  }
}

// Whose settings the overview shows; whether they are the device's is the
// banner's to say (sync_display.h).
std::string ChannelPages::HomeDeviceText(const DeviceRecord& d) const { return ctx_.DeviceCaption(d); }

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
