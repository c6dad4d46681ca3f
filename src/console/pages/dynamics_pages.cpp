/*
 * Drives the noise gate, compressor and limiter pages with one DynamicsPage class, each instance
 * steered by a static description naming its side, write code, record members, controls and, per
 * row, the wire field that bounds it. Every user edit (enable box, curve drag, slider, typed
 * value, scroll step, home-strip box) goes through EditCurrentDevice as three lambdas: store
 * changes the record, refresh redraws, write yields the timer request for the touched channel.
 * Refresh shows one channel's values and marks any value read from the device that no frame could
 * carry back unchanged. NoticeUnwritableOnce tells the user about such values once per device.
 * DynamicsPages builds the three pages, binds them and redraws their overview rows together.
 */
#include "console/pages/dynamics_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "model/number_text.h"
#include "model/texts.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/paint_manager.h"
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/page_refresh_table.h"
#include "console/services/sync_transitions.h"
#include "controls/liner_control.h"
#include "protocol/wire_fields.h"

namespace velmora::console {

using namespace ui;
using namespace names;

namespace {

// Passed as each description's write_code; WriteFor puts it in the timer request together with the
// device address, side and channel.
constexpr std::uint8_t kWriteCompressorCode = 129;
constexpr std::uint8_t kWriteLimiterCode = 135;
constexpr std::uint8_t kWriteNoiseGateCode = 136;

// Status colours of the overview row.
constexpr ARGB kInputOn = 0xFF03C171;
// The output side (side 1) uses this colour for an enabled channel; a disabled channel of either
// side is painted kOff.
constexpr ARGB kOutputOn = 0xFFFEA307;
constexpr ARGB kOff = 0xFF000000;

// kTenths divides by ten and keeps one decimal: 125 shows as "12.5" and -5 as "-0.5". Every other
// format prints the plain integer, and 32 bytes hold any int32 either way.
std::string FormatValue(EditFormat format, std::int32_t value) {
  char text[32];
  if (format == EditFormat::kTenths)
    std::snprintf(text, sizeof text, "%.1f", value / 10.0);
  else
    std::snprintf(text, sizeof text, "%d", value);
  return text;
}

// Typed text as the row reads it; text that is not a number reads as 0.
std::int64_t ParseValue(EditFormat format, const std::string& text) {
  // The int64 result is not yet in range; ReadEdit, OnEditStep and OnCurveChanged run it through
  // Clamp before narrowing it to int32. kInteger stops at the first non-digit, so "12abc" reads as
  // 12.
  switch (format) {
    case EditFormat::kInteger:
      return std::strtoll(text.c_str(), nullptr, 10);
    case EditFormat::kTenths:
      return TruncatedDecimal(text, 1);
    case EditFormat::kTruncatedDecimal:
      return TruncatedDecimal(text, 0);
  }
  // Reached only for a format value outside the three listed.
  return 0;
}

// A negative channel, or one past the member's table, reads as 0 instead of indexing out of
// bounds.
std::int32_t Get(const DeviceRecord& d, ChannelValues member, int channel) {
  const auto& table = d.*member;
  return channel >= 0 && channel < static_cast<int>(table.size()) ? table[channel] : 0;
}

// True only when the stored value really changed. A bad channel or an equal value gives false,
// which OnEditCommit passes on as its store result.
bool Set(DeviceRecord& d, ChannelValues member, int channel, std::int32_t value) {
  auto& table = d.*member;
  if (channel < 0 || channel >= static_cast<int>(table.size()) || table[channel] == value) return false;
  table[channel] = value;
  return true;
}

// A channel outside the table counts as off.
bool On(const DeviceRecord& d, ChannelSwitches member, int channel) {
  const auto& table = d.*member;
  return channel >= 0 && channel < static_cast<int>(table.size()) && table[channel];
}

// A channel outside the table is ignored.
void SetOn(DeviceRecord& d, ChannelSwitches member, int channel, bool on) {
  auto& table = d.*member;
  if (channel >= 0 && channel < static_cast<int>(table.size())) table[channel] = on;
}

}  // namespace

// --- The three pages -------------------------------------------------------------------

const DynamicsPageDescription& NoiseGatePageDescription() {
  // Input side (0). The threshold is read across the curve and there is no ratio. The start and
  // release time rows name no wire field, so Refresh shows them disabled. The threshold row comes
  // first, as RefreshOverview and OnCurveChanged rely on that position.
  static const DynamicsPageDescription d{
      kWindowNoiseGate, 0, kWriteNoiseGateCode,
      kNoiseGateTitle, texts::kNoiseGateTitle,
      kCheckboxNoiseGateEnable, texts::kNoiseGateOn, texts::kNoiseGateOff,
      &DeviceRecord::noise_gate_enable,
      kLinerNoiseGate, CurveReading::kThresholdAcross, &DeviceRecord::noise_gate_start_gate, nullptr,
      {{&DeviceRecord::noise_gate_start_gate, kSliderNoiseGateStartGate, kEditNoiseGateStartGate,
        EditFormat::kInteger, protocol::WireField::kNoiseGateThreshold},
       {&DeviceRecord::noise_gate_start_time, kSliderNoiseGateStartTime, kEditNoiseGateStartTime,
        EditFormat::kInteger},
       {&DeviceRecord::noise_gate_release_gate, kSliderNoiseGateReleaseGate, kEditNoiseGateReleaseGate,
        EditFormat::kInteger, protocol::WireField::kNoiseGateThreshold},
       {&DeviceRecord::noise_gate_release_time, kSliderNoiseGateReleaseTime, kEditNoiseGateReleaseTime,
        EditFormat::kInteger}},
      kCheckboxNoiseGate, kButtonNoiseGate, kButtonNoiseGateStartGate, kLinerNoiseGate};
  return d;
}

const DynamicsPageDescription& CompressorPageDescription() {
  // Output side (1). The curve also carries the ratio, and every row has a wire field. The
  // threshold is in tenths and comes first.
  static const DynamicsPageDescription d{
      kWindowComp, 1, kWriteCompressorCode,
      kCompTitle, texts::kCompressorTitle,
      kCheckboxCompEnable, texts::kCompressorOn, texts::kCompressorOff,
      &DeviceRecord::compressor_enable,
      kLinerComp, CurveReading::kThresholdAcrossWithRatio, &DeviceRecord::compressor_start_gate,
      &DeviceRecord::compressor_ratio,
      {{&DeviceRecord::compressor_start_gate, kSliderCompStartGate, kEditCompStartGate, EditFormat::kTenths,
        protocol::WireField::kCompressorThreshold},
       {&DeviceRecord::compressor_start_time, kSliderCompStartTime, kEditCompStartTime, EditFormat::kInteger,
        protocol::WireField::kCompressorAttack},
       {&DeviceRecord::compressor_release_time, kSliderCompReleaseTime, kEditCompReleaseTime,
        EditFormat::kInteger, protocol::WireField::kCompressorRelease},
       {&DeviceRecord::compressor_ratio, kSliderCompRatio, kEditCompRatio, EditFormat::kInteger,
        protocol::WireField::kCompressorRatio}},
      kCheckboxComp, kButtonComp, kButtonCompStartGate, kLinerComp};
  return d;
}

const DynamicsPageDescription& LimiterPageDescription() {
  // Output side (1). The curve's threshold is read upwards (the point's y), and the threshold row
  // is in truncated-decimal form and comes first.
  static const DynamicsPageDescription d{
      kWindowLimit, 1, kWriteLimiterCode,
      kLimitTitle, texts::kLimiterTitle,
      kCheckboxLimitEnable, texts::kLimiterOn, texts::kLimiterOff,
      &DeviceRecord::limit_enable,
      kLinerLimit, CurveReading::kThresholdUp, &DeviceRecord::limit_start_gate, nullptr,
      {{&DeviceRecord::limit_start_gate, kSliderLimitStartGate, kEditLimitStartGate,
        EditFormat::kTruncatedDecimal, protocol::WireField::kLimiterThreshold},
       {&DeviceRecord::limit_release_time, kSliderLimitReleaseTime, kEditLimitReleaseTime,
        EditFormat::kInteger, protocol::WireField::kLimiterRelease}},
      kCheckboxLimit, kButtonLimit, kButtonLimitStartGate, kLinerLimit};
  return d;
}

// --- One page --------------------------------------------------------------------------

DynamicsPage::DynamicsPage(PageContext& context, PageRefreshTable& refresh,
                           const DynamicsPageDescription& description)
    : ctx_(context), refresh_(refresh), d_(description), step_gates_(description.rows.size()) {}

// The slider and edit handlers capture a reference to their row in d_.rows. The step handler
// captures the row's index instead, to reach the step gate of that row (the constructor sizes
// step_gates_ to one gate per row). The home-box family is bound with its "_all" member, which
// reaches OnHomeBox as a negative member.
void DynamicsPage::Bind(NotifyTable& table, PageRefreshTable& refresh) {
  table.Bind("selectchanged", d_.enable_box, [this](TNotifyUI& msg) { OnEnableBox(msg); });
  table.Bind("valuechanged", d_.curve, [this](TNotifyUI& msg) { OnCurveChanged(msg); });
  for (std::size_t i = 0; i < d_.rows.size(); ++i) {
    const DynamicsRow& row = d_.rows[i];
    table.Bind("valuechanged", row.slider, [this, &row](TNotifyUI& msg) { OnSlider(row, msg); });
    table.Bind({"killfocus", "return"}, row.edit, [this, &row](TNotifyUI& msg) { OnEditCommit(row, msg); });
    table.Bind({"scroll", "direction"}, row.edit, [this, i](TNotifyUI& msg) { OnEditStep(i, msg); });
  }
  table.BindFamily("selectchanged", d_.home_box_stem, [this](TNotifyUI& msg, int n) { OnHomeBox(msg, n); },
                   /*with_all=*/true);
  // The page refreshes with the input or output channel selection according to its side, and again
  // when the language changes.
  refresh.Register(d_.page, d_.side == 0 ? RefreshKind::kInputChannel : RefreshKind::kOutputChannel,
                   [this](int channel) { Refresh(channel); }, PageRefreshTable::Texts::kLanguage);
  refresh.AddHomeRefresh([this](int side) { RefreshHomeBoxes(side); }, nullptr);
}

// The channel currently selected on this page's side, kept in the device's per-device state.
int DynamicsPage::Channel(const DeviceRecord& device) const {
  return ctx_.StateOf(device).channels.channel[d_.side];
}

// Before building the request, the user may be told once about values this channel cannot write
// unchanged. The address is narrowed to one byte for the request.
protocol::TimerRequestId DynamicsPage::WriteFor(const DeviceRecord& device, int channel) const {
  NoticeUnwritableOnce(device, channel);
  return protocol::TimerRequestId::Write(d_.write_code, static_cast<std::uint8_t>(device.address), d_.side,
                                         channel);
}

std::optional<protocol::WireRange> DynamicsPage::WireRangeOf(const DynamicsRow& row) const {
  if (!row.wire) return std::nullopt;
  return protocol::RangeOf(*row.wire, ctx_.Settings());
}

// Starts from the full int32 range, narrows it to the slider's range and then into the wire range.
// Slider -80..0 with wire -60..20 gives -60..0; slider 30..40 with wire 0..20 gives 20..20.
// std::max keeps hi from falling below lo, which std::clamp forbids. The result always fits int32,
// so the callers' narrowing casts keep the value.
void DynamicsPage::Clamp(const DynamicsRow& row, std::int64_t& value) const {
  std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  if (auto* slider = ctx_.FindAs<CSliderUI>(row.slider)) {
    lo = slider->GetMinValue();
    hi = slider->GetMaxValue();
  }
  // No further than the frame carries: a wider value would go out as another.
  if (const auto wire = WireRangeOf(row)) {
    lo = std::clamp<std::int64_t>(lo, wire->min, wire->max);
    hi = std::clamp<std::int64_t>(hi, wire->min, wire->max);
  }
  value = std::clamp(value, lo, std::max(lo, hi));
}

// Only for records holding device values, and at most once per device. Each row with a wire range
// whose stored value on this channel falls outside it is listed as "value -> sent". The flag is
// set only when something was listed, so a later write on another channel can still raise the
// notice.
void DynamicsPage::NoticeUnwritableOnce(const DeviceRecord& device, int channel) const {
  if (!HoldsDeviceValues(device)) return;
  bool& shown = ctx_.StateOf(device).unwritable_notice_shown;
  if (shown) return;
  std::string which;
  for (const DynamicsRow& row : d_.rows) {
    const auto wire = WireRangeOf(row);
    const std::int32_t value = Get(device, row.member, channel);
    if (!wire || wire->Holds(value)) continue;
    const std::int32_t sent = protocol::SentValue(*row.wire, value, ctx_.Settings());
    which += (which.empty() ? "" : ", ") + FormatValue(row.format, value) + " -> " + FormatValue(row.format, sent);
  }
  if (which.empty()) return;
  shown = true;
  ctx_.MessageBox(Fill(ctx_.Text(texts::kValuesNotWritableNotice), {std::to_string(device.address), which}),
                  ctx_.Text(texts::kTips), MB_OK | MB_ICONINFORMATION);
}

// The slider is only ever narrowed to the wire range, never widened. The value always goes to the
// slider as it is; only the edit's text and tooltip depend on whether the value is writable.
void DynamicsPage::ShowRow(const DynamicsRow& row, std::int32_t value, bool from_device) {
  const auto wire = WireRangeOf(row);
  auto* slider = ctx_.FindAs<CSliderUI>(row.slider);
  if (slider && wire) {
    // The slider reaches no further than the frame carries.
    if (slider->GetMinValue() < wire->min) slider->SetMinValue(wire->min);
    if (slider->GetMaxValue() > wire->max) slider->SetMaxValue(wire->max);
  }
  if (slider) slider->SetValue(value);
  CControlUI* edit = ctx_.Find(row.edit);
  if (!edit) return;
  // The tooltip the layout or the language gave, unless it is our own mark.
  std::string& marked = marked_tooltips_[row.edit];
  if (edit->GetToolTip() != marked) layout_tooltips_[row.edit] = edit->GetToolTip();
  // Writable values, and values not read from a device, show plainly with the saved tooltip, and
  // the mark is dropped.
  if (!wire || wire->Holds(value) || !from_device) {
    edit->SetText(FormatValue(row.format, value));
    edit->SetToolTip(layout_tooltips_[row.edit]);
    marked.clear();
    return;
  }
  // Read from the device, and no frame can write it back unchanged: shown as
  // it is, marked, and the tooltip says what a write would set.
  const std::int32_t sent = protocol::SentValue(*row.wire, value, ctx_.Settings());
  // The trailing star is what OnEditCommit recognises as "left as shown".
  edit->SetText(FormatValue(row.format, value) + "*");
  marked = Fill(ctx_.Text(texts::kValueNotWritable), {FormatValue(row.format, value), FormatValue(row.format, sent)});
  edit->SetToolTip(marked);
}

// A missing edit reads as empty text, parses to 0 and is then clamped like any typed value.
std::int32_t DynamicsPage::ReadEdit(const DynamicsRow& row) const {
  CControlUI* edit = ctx_.Find(row.edit);
  std::int64_t value = ParseValue(row.format, edit ? edit->GetText() : std::string());
  Clamp(row, value);
  return static_cast<std::int32_t>(value);
}

// The point sits on the diagonal at the threshold (x equals y), so the curve reads the same
// whether it is read across or upwards.
void DynamicsPage::ShowCurve(controls::CLinerUI& curve, const DeviceRecord& device, int channel) const {
  // Out of a range, the curve keeps its point (or ratio); the slider and edit
  // still show the stored value.
  const std::int32_t threshold = Get(device, d_.threshold, channel);
  curve.SetPoint(threshold, threshold);
  if (d_.ratio) curve.SetRatio(Get(device, d_.ratio, channel));
  curve.SetEnabled(On(device, d_.enable, channel));
}

// Input channels are lettered from 'A' and output channels numbered from '1': channel 2 shows as
// "C" or "3".
void DynamicsPage::Refresh(int channel) {
  if (CControlUI* title = ctx_.Find(d_.title_label)) {
    const char first = d_.side == 0 ? 'A' : '1';
    title->SetText(Fill(ctx_.Text(d_.title), {std::string(1, static_cast<char>(first + channel))}));
  }
  DeviceRecord* device = ctx_.CurrentDevice();
  if (!device) return;
  const bool on = On(*device, d_.enable, channel);
  if (auto* box = ctx_.FindAs<CCheckBoxUI>(d_.enable_box)) {
    box->SetCheck(on);
    box->SetText(ctx_.Text(on ? d_.on : d_.off));
  }
  if (auto* curve = ctx_.FindAs<controls::CLinerUI>(d_.curve)) ShowCurve(*curve, *device, channel);
  for (const DynamicsRow& row : d_.rows) {
    // Values count as read from the device only when the record holds device values, so only those
    // can get the star and the not-writable tooltip.
    ShowRow(row, Get(*device, row.member, channel), HoldsDeviceValues(*device));
    if (row.wire) continue;
    // No frame carries it: shown, but not editable.
    for (CControlUI* control : {ctx_.Find(row.slider), ctx_.Find(row.edit)}) {
      if (!control) continue;
      control->SetEnabled(false);
      control->SetToolTip(ctx_.Text(texts::kNoFrameForSetting));
    }
  }
}

// Home refreshes fire for both sides, and each page answers only for its own. The "_all" box is
// ticked only when at least one channel exists and every one is on; with no channels it is
// cleared.
void DynamicsPage::RefreshHomeBoxes(int side) {
  if (side != d_.side) return;
  DeviceRecord* device = ctx_.CurrentDevice();
  if (!device) return;
  const int count = static_cast<int>(ChannelsInTables(*device, side));
  bool all = count > 0;
  for (int n = 0; n < count; ++n) {
    const bool on = On(*device, d_.enable, n);
    all = all && on;
    if (auto* box = ctx_.FindAs<CCheckBoxUI>(Member(d_.home_box_stem, n))) box->SetCheck(on);
  }
  if (auto* box = ctx_.FindAs<CCheckBoxUI>(AllMember(d_.home_box_stem))) box->SetCheck(all);
}

// For each channel the status colour shows the enable state, the text shows the threshold in the
// first row's format (or the "off" text) and a small curve is drawn.
void DynamicsPage::RefreshOverview() {
  DeviceRecord* device = ctx_.CurrentDevice();
  if (!device) return;
  const int count = static_cast<int>(ChannelsInTables(*device, d_.side));
  const DynamicsRow& threshold_row = d_.rows.front();  // the threshold's row shows its format
  for (int n = 0; n < count; ++n) {
    const bool on = On(*device, d_.enable, n);
    if (CControlUI* status = ctx_.Find(Member(d_.home_status_stem, n)))
      status->SetBkColor(on ? (d_.side == 0 ? kInputOn : kOutputOn) : kOff);
    if (CControlUI* text = ctx_.Find(Member(d_.home_threshold_stem, n)))
      text->SetText(on ? FormatValue(threshold_row.format, Get(*device, d_.threshold, n)) : ctx_.Text(texts::kOff));
    if (auto* curve = ctx_.FindAs<controls::CLinerUI>(Member(d_.home_curve_stem, n))) ShowCurve(*curve, *device, n);
  }
}

// Puts the selected channel's record values back on the controls. Used when a row with no frame is
// touched, so the control snaps back to the stored value.
void DynamicsPage::ShowRecordAgain() {
  if (const DeviceRecord* device = ctx_.CurrentDevice()) Refresh(Channel(*device));
}

// channel is filled in by store and then read by the refresh and write lambdas. The refresh also
// redraws the home strip of this page's side, since that strip shows the same enable flag.
void DynamicsPage::OnEnableBox(TNotifyUI& msg) {
  auto* box = dynamic_cast<CCheckBoxUI*>(msg.pSender);
  if (!box) return;
  int channel = 0;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 channel = Channel(d);
                                 SetOn(d, d_.enable, channel, box->GetCheck());
                                 return true;
                               },
                           .refresh =
                               [&](DeviceRecord&) {
                                 Refresh(channel);
                                 refresh_.RefreshHomeStrip(d_.side);
                               },
                           .write = [&](const DeviceRecord& d) { return WriteFor(d, channel); }});
}

// The limiter takes the point's y and the other two pages take its x. The threshold is clamped by
// the threshold row's limits; the ratio is stored as the curve reports it.
void DynamicsPage::OnCurveChanged(TNotifyUI& msg) {
  auto* curve = dynamic_cast<controls::CLinerUI*>(msg.pSender);
  if (!curve) return;
  int channel = 0;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 channel = Channel(d);
                                 const auto [x, y] = curve->GetPoint();
                                 std::int64_t threshold = d_.reading == CurveReading::kThresholdUp ? y : x;
                                 Clamp(d_.rows.front(), threshold);  // the threshold's row comes first
                                 Set(d, d_.threshold, channel, static_cast<std::int32_t>(threshold));
                                 if (d_.ratio) Set(d, d_.ratio, channel, curve->GetRatio());
                                 return true;
                               },
                           .refresh = [&](DeviceRecord&) { Refresh(channel); },
                           .write = [&](const DeviceRecord& d) { return WriteFor(d, channel); }});
}

// The slider's value is stored unclamped here; Refresh then shows the stored value.
void DynamicsPage::OnSlider(const DynamicsRow& row, TNotifyUI& msg) {
  if (!row.wire) return ShowRecordAgain();  // no frame carries it: the record keeps what it has
  auto* slider = dynamic_cast<CSliderUI*>(msg.pSender);
  if (!slider) return;
  int channel = 0;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 channel = Channel(d);
                                 Set(d, row.member, channel, slider->GetValue());
                                 return true;
                               },
                           .refresh = [&](DeviceRecord&) { Refresh(channel); },
                           .write = [&](const DeviceRecord& d) { return WriteFor(d, channel); }});
}

// Only a commit that changed the record counts as an edit, which controls the focus release at the
// end.
void DynamicsPage::OnEditCommit(const DynamicsRow& row, TNotifyUI& msg) {
  if (!row.wire) return ShowRecordAgain();  // no frame carries it: the record keeps what it has
  int channel = 0;
  DeviceRecord* edited = EditCurrentDevice(
      ctx_, {.store =
                 [&](DeviceRecord& d) {
                   channel = Channel(d);
                   // A marked value left as shown is no edit: it keeps what the device holds.
                   const CControlUI* edit = ctx_.Find(row.edit);
                   const std::string text = edit ? edit->GetText() : std::string();
                   // The edit still shows exactly the stored value with its star, so the commit
                   // changes nothing and the record keeps the device's value.
                   if (!text.empty() && text.back() == '*' && text == FormatValue(row.format, Get(d, row.member, channel)) + "*")
                     return false;
                   return Set(d, row.member, channel, ReadEdit(row));
                 },
             .refresh = [&](DeviceRecord&) { Refresh(channel); },
             .write = [&](const DeviceRecord& d) { return WriteFor(d, channel); }});
  // The keyboard goes back to the window (a "return" leaves the edit).
  if (edited && msg.pSender)
    if (CPaintManagerUI* pm = msg.pSender->GetManager()) pm->SetFocus(nullptr);
}

// Steps from the value typed in the edit rather than from the record, by the slider's change step
// (1 without a slider). With text "-20", step 1 and an upward direction this gives -19, then
// clamped. Nothing happens unless the row's gate accepts the message.
void DynamicsPage::OnEditStep(std::size_t index, TNotifyUI& msg) {
  if (index >= d_.rows.size()) return;
  if (!d_.rows[index].wire) return ShowRecordAgain();
  if (!step_gates_[index].Accept(msg)) return;
  const DynamicsRow& row = d_.rows[index];
  auto* slider = ctx_.FindAs<CSliderUI>(row.slider);
  const int step = slider ? slider->GetChangeStep() : 1;
  int channel = 0;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 channel = Channel(d);
                                 CControlUI* edit = ctx_.Find(row.edit);
                                 std::int64_t value = ParseValue(row.format, edit ? edit->GetText() : "");
                                 value += static_cast<std::int64_t>(StepGate::Direction(msg.wParam)) * step;
                                 Clamp(row, value);
                                 Set(d, row.member, channel, static_cast<std::int32_t>(value));
                                 return true;
                               },
                           .refresh = [&](DeviceRecord&) { Refresh(channel); },
                           .write = [&](const DeviceRecord& d) { return WriteFor(d, channel); }});
}

// A negative member means "_all": every channel from 0 up to the side's table count, each with its
// own write request, combined by EditWrites. Otherwise only the box's own channel changes. After
// an "_all" change the page shows the side's selected channel.
void DynamicsPage::OnHomeBox(TNotifyUI& msg, int member) {
  auto* box = dynamic_cast<CCheckBoxUI*>(msg.pSender);
  if (!box) return;
  const bool on = box->GetCheck();
  const auto channels = [&](const DeviceRecord& d) {
    return member < 0 ? std::pair{0, static_cast<int>(ChannelsInTables(d, d_.side))} : std::pair{member, member + 1};
  };
  const DeviceRecord* edited = EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 const auto [first, end] = channels(d);
                                 for (int n = first; n < end; ++n) SetOn(d, d_.enable, n, on);
                                 return true;
                               },
                           .refresh =
                               [&](DeviceRecord& d) {
                                 refresh_.RefreshHomeStrip(d_.side);
                                 Refresh(member < 0 ? Channel(d) : member);
                                 refresh_.RefreshHomeOverview();
                               },
                           .write = [&](const DeviceRecord& d) {
                             std::vector<protocol::TimerRequestId> writes;
                             const auto [first, end] = channels(d);
                             for (int n = first; n < end; ++n) writes.push_back(WriteFor(d, n));
                             return EditWrites(std::move(writes));
                           }});
  // The box's channel becomes the side's selected one ("_all" names none).
  if (edited) ctx_.SelectChannel(msg);
}

// --- The three together ------------------------------------------------------------------

DynamicsPages::DynamicsPages(PageContext& context, PageRefreshTable& refresh)
    : noise_gate_(context, refresh, NoiseGatePageDescription()),
      compressor_(context, refresh, CompressorPageDescription()),
      limiter_(context, refresh, LimiterPageDescription()) {}

// One more home refresh, with no strip part, redraws the three pages' overview rows together.
void DynamicsPages::Bind(NotifyTable& table, PageRefreshTable& refresh) {
  noise_gate_.Bind(table, refresh);
  compressor_.Bind(table, refresh);
  limiter_.Bind(table, refresh);
  refresh.AddHomeRefresh(nullptr, [this] { RefreshDynamicsOverview(); });
}

void DynamicsPages::RefreshDynamicsOverview() {
  noise_gate_.RefreshOverview();
  compressor_.RefreshOverview();
  limiter_.RefreshOverview();
}

}  // namespace velmora::console
