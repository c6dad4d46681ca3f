/*
 * Handles the delay pages' edits and keeps their controls in step with the current device's
 * record. Bind wires each side's edit boxes, sliders, on/off boxes, reset buttons and unit boxes
 * to handlers. Each handler changes d.delay or d.delay_enable through EditCurrentDevice, handing
 * it a store step, a refresh step and the write requests for the channels touched. The display
 * unit lives in unit_ and affects only text, since the record holds samples. RefreshDelayPage
 * rebuilds a side's controls from the record, and both master boxes.
 */
#include "console/pages/delay_pages.h"

#include <string>
#include <utility>
#include <vector>

#include "model/table_access.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/paint_manager.h"
#include "console/pages/channel_units.h"
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/page_refresh_table.h"

namespace velmora::console {

using namespace ui;
using namespace names;
using protocol::TimerRequestId;

namespace {

int ChannelCount(const DeviceRecord& d, int side) { return static_cast<int>(ChannelsInTables(d, side)); }

const char* EditStem(int side) { return side == 0 ? kEditInputDelay : kEditOutputDelay; }
const char* SliderStem(int side) { return side == 0 ? kSliderInputDelay : kSliderOutputDelay; }
const char* PageBoxStem(int side) { return side == 0 ? kCheckboxInputDelay : kCheckboxOutputDelay; }

// An input channel's own frame; one frame (channel byte 0x80) carries every output.
TimerRequestId DelayWrite(const DeviceRecord& d, int side, int channel) {
  // Output requests pass channel 0 whatever channel was edited, so every output edit yields the
  // same request.
  return TimerRequestId::Write(protocol::timer_code::kDelay, static_cast<std::uint8_t>(d.address), side,
                               side == 0 ? channel : 0);
}

void FocusMainWindow(TNotifyUI& msg) {
  if (msg.pSender && msg.pSender->GetManager()) msg.pSender->GetManager()->SetFocus(nullptr);
}

}  // namespace

void DelayPages::Bind(NotifyTable& table, PageRefreshTable& refresh) {
  for (int side = 0; side < 2; ++side) {
    // Each lambda captures side by value, so the loop's two passes bind handlers fixed to input
    // (0) and output (1).
    const auto commit = [this, side](TNotifyUI& m, int ch) { OnCommit(m, side, ch); };
    const auto step = [this, side](TNotifyUI& m, int ch) { OnStep(m, side, ch); };
    table.BindFamily("killfocus", EditStem(side), commit);
    table.BindFamily("return", EditStem(side), commit);
    table.BindFamily("scroll", EditStem(side), step);
    table.BindFamily("direction", EditStem(side), step);
    table.BindFamily("valuechanged", SliderStem(side), [this, side](TNotifyUI& m, int ch) { OnSlider(m, side, ch); });
    // The home strip's boxes and the page's boxes: one channel each; the strip's
    // "_all" box (-1) and the page's master box every channel of the side.
    const auto enable = [this, side](TNotifyUI& m, int ch) { OnEnable(m, side, ch); };
    table.BindFamily("selectchanged", side == 0 ? kCheckboxDelayInput : kCheckboxDelayOutput, enable, true);
    table.BindFamily("selectchanged", PageBoxStem(side), enable);
    // The stem without a member number is the page's master box, routed as channel -1, which
    // OnEnable reads as every channel; the bare reset name below does the same for reset.
    table.Bind("selectchanged", PageBoxStem(side), [enable](TNotifyUI& m) { enable(m, -1); });
    const char* reset = side == 0 ? kInputDelayReset : kOutputDelayReset;
    table.BindFamily("click", reset, [this, side](TNotifyUI&, int ch) { OnReset(side, ch); });
    table.Bind("click", reset, [this, side](TNotifyUI&) { OnReset(side, -1); });
    // Here the family's member number is the unit index, handed to OnUnit in place of a channel.
    table.BindFamily("selectchanged", side == 0 ? kInputDelayUnit : kOutputDelayUnit,
                     [this, side](TNotifyUI& m, int unit) { OnUnit(m, side, unit); }, false, 3);
  }

  // Both windows share one refresh, which redraws whichever side it is handed.
  refresh.Register(kWindowInputDelay, RefreshKind::kInputSide, [this](int side) { RefreshDelayPage(side); });
  refresh.Register(kWindowOutputDelay, RefreshKind::kOutputSide, [this](int side) { RefreshDelayPage(side); });
}

std::pair<int, int> DelayPages::Range(int side, int channel) {
  // Typed and stepped delays are held to the slider's own range, so the slider can show the stored
  // value; a channel with no slider uses 0..kDelayMaxWithoutSlider.
  if (auto* slider = ctx_.FindAs<CSliderUI>(Member(SliderStem(side), channel)))
    return {slider->GetMinValue(), slider->GetMaxValue()};
  return {0, kDelayMaxWithoutSlider};
}

void DelayPages::OnCommit(TNotifyUI& msg, int side, int ch) {
  if (!msg.pSender) return;
  const auto [lo, hi] = Range(side, ch);
  // The text is read in the side's current display unit: 34 typed with centimetres selected gives
  // 45 samples, with milliseconds 1500, before clamping.
  const std::int32_t samples = DelaySamplesFromText(msg.pSender->GetText(), unit_[side], lo, hi);
  // This store step returns StoreClamped's result, while the step, slider, enable and reset
  // handlers return true unconditionally.
  EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) { return StoreClamped(d.delay[side][ch], samples, lo, hi); },
                           .refresh = [&](DeviceRecord&) { RefreshDelayPage(side); },
                           .write = [&](const DeviceRecord& d) { return DelayWrite(d, side, ch); }});
  FocusMainWindow(msg);
}

void DelayPages::OnStep(TNotifyUI& msg, int side, int ch) {
  if (!step_.Accept(msg)) return;
  const auto [lo, hi] = Range(side, ch);
  const int direction = StepGate::Direction(msg.wParam);
  EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) {
                             // The delay moves by direction samples from the stored value, not
                             // from the box's text, and stays within lo..hi.
                             StoreClamped(d.delay[side][ch], d.delay[side][ch] + direction, lo, hi);
                             return true;  // written even at the end of the range
                           },
                           .refresh = [&](DeviceRecord&) { RefreshDelayPage(side); },
                           .write = [&](const DeviceRecord& d) { return DelayWrite(d, side, ch); }});
}

void DelayPages::OnSlider(TNotifyUI& msg, int side, int ch) {
  auto* slider = dynamic_cast<CSliderUI*>(msg.pSender);
  if (!slider) return;
  // The slider's value is stored as it is, without Range's clamp.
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

EditWrites DelayPages::Writes(const DeviceRecord& d, int side, int first, int end) {
  // On the output side first and end are ignored: one request covers every output.
  if (side == 1) return DelayWrite(d, 1, 0);
  std::vector<TimerRequestId> writes;
  for (int ch = first; ch < end; ++ch) writes.push_back(DelayWrite(d, 0, ch));
  return writes;
}

void DelayPages::OnEnable(TNotifyUI& msg, int side, int only) {
  if (auto* box = dynamic_cast<CCheckBoxUI*>(msg.pSender)) {
    const bool on = box->GetCheck();
    EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) {
                               // only < 0 selects every channel the record has on this side;
                               // otherwise just channel only.
                               const int first = only < 0 ? 0 : only;
                               const int end = only < 0 ? ChannelCount(d, side) : only + 1;
                               for (int ch = first; ch < end; ++ch) d.delay_enable[side][ch] = on;
                               return true;
                             },
                             .refresh = [&](DeviceRecord&) { RefreshAfterEnable(side); },
                             .write = [&](const DeviceRecord& d) {
                               return only < 0 ? Writes(d, side, 0, ChannelCount(d, side)) : Writes(d, side, only, only + 1);
                             }});
  }
  // This runs whether or not the sender was a checkbox.
  ctx_.SelectChannel(msg);
}

void DelayPages::OnReset(int side, int only) {
  // Store and write share this lambda, so the cleared channels and the requested writes cover the
  // same range; it reads the channel count from the record each step is given.
  const auto range = [&](const DeviceRecord& d) {
    return only < 0 ? std::pair{0, ChannelCount(d, side)} : std::pair{only, only + 1};
  };
  EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) {
                             const auto [first, end] = range(d);
                             for (int ch = first; ch < end; ++ch) {
                               // Reset sets a channel to 0 samples and switches its delay off.
                               TableSet(d.delay, side, ch, 0);
                               TableSet(d.delay_enable, side, ch, false);
                             }
                             return true;
                           },
                           .refresh = [&](DeviceRecord&) { RefreshAfterEnable(side); },
                           .write = [&](const DeviceRecord& d) {
                             const auto [first, end] = range(d);
                             return Writes(d, side, first, end);
                           }});
}

void DelayPages::OnUnit(TNotifyUI& msg, int side, int unit) {
  auto* box = dynamic_cast<CCheckBoxUI*>(msg.pSender);
  if (!box) return;
  // The unit boxes are a group: only the box that became checked switches.
  if (!box->GetCheck()) return;
  const auto& labels = side == 0 ? kInputDelayUnitLabels : kOutputDelayUnitLabels;
  // Every unit label of the side is hidden before the chosen one is shown, so one stays visible
  // when all exist.
  for (const char* label : labels)
    if (CControlUI* control = ctx_.Find(label)) control->SetVisible(false);
  // unit_ changes before both refreshes, so the page's edit boxes and the home overview use the
  // new unit; the stored samples are untouched.
  unit_[side] = unit;
  if (CControlUI* control = ctx_.Find(labels[unit])) control->SetVisible(true);
  RefreshDelayPage(side);
  refresh_.RefreshHome();  // the overview shows delays in the page's unit
}

void DelayPages::RefreshDelayPage(int side) {
  const DeviceRecord* d = ctx_.CurrentDevice();
  if (!d) return;
  // Controls the skin lacks are skipped; the loop runs over the channels the record holds, not
  // over the controls.
  for (int n = 0; n < ChannelCount(*d, side); ++n) {
    const std::int32_t samples = TableGet(d->delay, side, n);
    if (auto* slider = ctx_.FindAs<CSliderUI>(Member(SliderStem(side), n))) slider->SetValue(samples);
    if (CControlUI* edit = ctx_.Find(Member(EditStem(side), n))) edit->SetText(DelayEditText(samples, unit_[side]));
    if (auto* box = ctx_.FindAs<CCheckBoxUI>(Member(PageBoxStem(side), n)))
      box->SetCheck(TableGet(d->delay_enable, side, n));
  }
  // The master boxes: on while any channel of the side has its delay on.
  for (int s = 0; s < 2; ++s) {
    // Both sides' master boxes are set whatever side was asked for, so refreshing one page also
    // corrects the other's master box.
    bool any = false;
    for (int n = 0; n < ChannelCount(*d, s); ++n) any = any || TableGet(d->delay_enable, s, n);
    if (auto* box = ctx_.FindAs<CCheckBoxUI>(PageBoxStem(s))) box->SetCheck(any);
  }
}

}  // namespace velmora::console
