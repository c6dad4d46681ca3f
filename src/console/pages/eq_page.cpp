/*
 * Runs the input and output EQ pages: a graph of the bands and the two pass filters, a strip of
 * band buttons, edit boxes and combos for the selected band and the filters, and bypass, copy,
 * paste, reset and the home view's per-channel EQ boxes. Every handler goes through
 * EditCurrentDevice in three parts: store changes the record and answers whether to write, refresh
 * redraws, and write names the timer requests (the selected band, every band of a channel, or one
 * filter). The selected band, the strip's offset and the copy source live in the device's page
 * state, per side and channel.
 */
#include "console/pages/eq_page.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "model/number_text.h"
#include "model/texts.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/paint_manager.h"
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/page_refresh_table.h"
#include "controls/graph_ui.h"

namespace velmora::console {

using namespace ui;
using protocol::TimerRequestId;
namespace code = protocol::timer_code;

namespace {

constexpr int kStripButtons = names::kEqStripButtons;
constexpr int kBandsInTables = static_cast<int>(kBands);
constexpr int kChannelsInTables = static_cast<int>(kChannels);
// Stored band types, in the order of the band combo's items: item 1 stores 6.
constexpr std::array<int, 3> kBandTypes = {1, 6, 7};  // peaking, low shelf, high shelf

// A range in the record's units that a value is clamped to, and the amount one arrow or wheel step
// adds.
struct Limits {
  std::int64_t lo, hi;
  int step;
};
// Per edit: what a typed value is clamped to, and one step of the arrows and wheel.
constexpr Limits kLimits[] = {{20, 20000, 1}, {-1200, 1200, 10}, {50, 12800, 10}, {20, 20000, 1}, {20, 20000, 1}};

// snprintf truncates a result longer than 47 characters instead of writing past the buffer.
std::string Format(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A decimal integer as the console reads typed text: leading blanks and a sign,
// stopping at the first non-digit; no digits read as 0.
std::int64_t ParseInteger(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// A decimal number times 100, truncated toward zero, read from its digits (2.3
// is 230); text that is no number reads as 0.
std::int64_t ParseHundredths(const std::string& text) { return TruncatedDecimal(text, 2); }

// A control that is not an option box, or none at all, is left as it is.
void SetChecked(CControlUI* control, bool checked) {
  if (auto* box = dynamic_cast<COptionUI*>(control)) box->Selected(checked);
}

// Null or any control that is not an option box reads as unchecked, so a handler fired by some
// other control sees false.
bool IsChecked(const CControlUI* control) {
  const auto* box = dynamic_cast<const COptionUI*>(control);
  return box && box->IsSelected();
}

}  // namespace

// The filter combo's item for a stored type and slope: types 0 and 1 take eight items each, one
// per slope (type 1 slope 3 is item 11); type 2 shares one item between two slopes from 16 up
// (slope 5 is item 18). Anything else is -1, and the caller then leaves the combo as it was.
int EqPage::FilterItemOf(int type, int slope) {
  if (slope < 0 || slope > 7) return -1;
  if (type == 0 || type == 1) return 8 * type + slope;
  if (type == 2) return 16 + slope / 2;
  return -1;
}

// The graph's Q for a slope 0..7 from the table; any other slope gets 100, though RefreshEqPage
// skips such filters before asking.
int EqPage::SlopeToGraphQ(int slope) {
  static constexpr int kQ[8] = {50, 60, 70, 200, 300, 400, 500, 600};
  return slope >= 0 && slope <= 7 ? kQ[slope] : 100;
}

// Both sides bind the same handlers under their own page's names, each lambda carrying the side so
// one handler serves both pages. Edit boxes commit on losing focus or Return and step on the wheel
// or arrows.
void EqPage::Bind(NotifyTable& table, PageRefreshTable& refresh) {
  for (int side = 0; side < 2; ++side) {
    const names::EqPageNames& n = names::EqPageNamesOf(side);
    table.Bind("selectchanged", n.bypass, [this, side](TNotifyUI& m) { OnBypass(m, side); });
    for (int k = 0; k < kStripButtons; ++k)
      table.Bind("selectchanged", n.strip[static_cast<std::size_t>(k)],
                 [this, side, k](TNotifyUI&) { OnStripButton(side, k); });
    table.Bind("selectchanged", n.enable, [this, side](TNotifyUI& m) { OnBandEnable(m, side); });
    table.Bind("itemselect", n.type, [this, side](TNotifyUI& m) { OnBandType(m, side); });
    const std::pair<const std::string*, Edit> edits[] = {{&n.frequency, kFrequency},  {&n.gain, kGain},
                                                         {&n.q, kQ},                  {&n.pass_edit[0], kHighPass},
                                                         {&n.pass_edit[1], kLowPass}};
    for (const auto& [name, edit] : edits) {
      // A plain copy of the Edit, so the lambda holds its own value rather than naming the loop's
      // structured binding.
      const Edit e = edit;
      table.Bind({"killfocus", "return"}, *name, [this, side, e](TNotifyUI& m) { OnTypedValue(m, side, e); });
      table.Bind({"scroll", "direction"}, *name, [this, side, e](TNotifyUI& m) { OnStep(m, side, e); });
    }
    table.Bind("selectchanged", n.graph, [this, side](TNotifyUI& m) { OnGraphSelect(m, side); });
    table.Bind("valuechanged", n.graph, [this, side](TNotifyUI& m) { OnGraphValue(m, side); });
    table.Bind("killfocus", n.graph, [this](TNotifyUI& m) { OnGraphKillFocus(m); });
    table.Bind("click", n.left, [this, side](TNotifyUI& m) { OnStripLeft(m, side); });
    table.Bind("click", n.right, [this, side](TNotifyUI& m) { OnStripRight(m, side); });
    table.Bind("selectchanged", n.show_control, [this, side](TNotifyUI& m) { OnShowControl(m, side); });
    table.Bind("click", n.copy, [this, side](TNotifyUI&) { OnCopy(side); });
    table.Bind("click", n.paste, [this, side](TNotifyUI&) { OnPaste(side); });
    table.Bind("click", n.reset, [this, side](TNotifyUI&) { OnReset(side); });
    for (int f = 0; f < 2; ++f) {
      table.Bind("selectchanged", n.pass_enable[f], [this, side, f](TNotifyUI& m) { OnFilterEnable(m, side, f); });
      table.Bind("itemselect", n.pass_type[f], [this, side, f](TNotifyUI& m) { OnFilterType(m, side, f); });
    }
    table.BindFamily("selectchanged", side == 0 ? names::kCheckboxEqEnableInput : names::kCheckboxEqEnableOutput,
                     [this, side](TNotifyUI& m, int channel) { OnHomeEqEnable(m, side, channel); }, true);
  }
  using Texts = PageRefreshTable::Texts;
  // Each page refreshes with its side's selected channel, and again when the language changes,
  // since its title comes from the texts.
  refresh.Register(names::kWindowInputEq, RefreshKind::kInputChannel, [this](int channel) { RefreshEqPage(0, channel); },
                   Texts::kLanguage);
  refresh.Register(names::kWindowOutputEq, RefreshKind::kOutputChannel,
                   [this](int channel) { RefreshEqPage(1, channel); }, Texts::kLanguage);
}

// Numbers every band of both graphs from 1 and returns the band count each graph reports; a side
// whose graph is not found keeps controls::kEqBandCount.
BandCounts EqPage::PrepareGraphs() {
  std::array<std::uint32_t, 2> counts{controls::kEqBandCount, controls::kEqBandCount};
  for (int side = 0; side < 2; ++side) {
    controls::CGraphUI* graph = Graph(side);
    if (!graph) continue;
    for (int band = 0; band < controls::kEqBandCount; ++band) graph->SetBandLabel(band, std::to_string(band + 1));
    counts[static_cast<std::size_t>(side)] = static_cast<std::uint32_t>(graph->GetBandCount());
  }
  return BandCounts{counts[0], counts[1]};
}

// --- State ------------------------------------------------------------------------

int EqPage::BandsOf(const DeviceRecord& d, int side) {
  // The device's band count on this side, never more than the tables' kBands, so loops over it
  // stay inside the arrays.
  return static_cast<int>(std::min<std::uint32_t>(d.equalizer_band_count[static_cast<std::size_t>(side)], kBands));
}

int EqPage::Channel(const DeviceRecord& d, int side) {
  // Clamped so a channel in the page state outside the tables still indexes them; -1 reads as 0.
  return std::clamp(ctx_.StateOf(d).channels.channel[static_cast<std::size_t>(side)], 0, kChannelsInTables - 1);
}

int& EqPage::SelectedBand(const DeviceRecord& d, int side) {
  // A reference into the page state: each side and channel keeps its own selected band, and
  // assigning through it changes the selection.
  return ctx_.StateOf(d).eq.selected_band[static_cast<std::size_t>(side)]
                                                 [static_cast<std::size_t>(Channel(d, side))];
}

int& EqPage::StripOffset(const DeviceRecord& d, int side) {
  // Like SelectedBand: the first band the strip shows, kept per side and channel.
  return ctx_.StateOf(d).eq.strip_offset[static_cast<std::size_t>(side)]
                                                [static_cast<std::size_t>(Channel(d, side))];
}

controls::CGraphUI* EqPage::Graph(int side) { return ctx_.FindAs<controls::CGraphUI>(names::EqPageNamesOf(side).graph); }

// One write request for a band, naming the device's address, side, channel and band.
TimerRequestId EqPage::BandWrite(const DeviceRecord& d, int side, int channel, int band) {
  return TimerRequestId::Write(code::kEqBand, static_cast<std::uint8_t>(d.address), side, channel, band);
}

// The devices have no input filter: no frame carries one, so an input page's
// pass filters are shown disabled and keep what the record (a file) holds.
bool EqPage::CarriesFilter(int side) { return side == kSideOutput; }

EditWrites EqPage::FilterWrite(const DeviceRecord& d, int side, int channel, int filter) {
  // An input has no filter frame: no request at all, so an edit of it changes only the record.
  if (!CarriesFilter(side)) return {};
  return TimerRequestId::Write(code::kFilter, static_cast<std::uint8_t>(d.address), kSideOutput, channel, filter);
}

EditWrites EqPage::EveryBandWrite(const DeviceRecord& d, int side, int channel) {
  // One request per band the device has; a device with no bands gives none.
  std::vector<TimerRequestId> writes;
  for (int band = 0; band < BandsOf(d, side); ++band) writes.push_back(BandWrite(d, side, channel, band));
  return writes;
}

void EqPage::Refresh(int side) {
  const DeviceRecord* d = ctx_.CurrentDevice();
  // With no device the channel is 0, and RefreshEqPage stops after the title.
  RefreshEqPage(side, d ? ctx_.StateOf(*d).channels.channel[static_cast<std::size_t>(side)] : 0);
}

void EqPage::FocusWindow(TNotifyUI& msg) {
  // Takes the keyboard focus off the sender by focusing nothing; a sender without a manager is
  // left as is.
  if (msg.pSender && msg.pSender->GetManager()) msg.pSender->GetManager()->SetFocus(nullptr);
}

void EqPage::RefreshHomeAfterBandChange(int side) {
  // Band enables and values also show on the home overview and the side's strip, so both redraw
  // with the page.
  refresh_.RefreshHomeOverview();
  refresh_.RefreshHomeStrip(side);
}

// --- Refresh ----------------------------------------------------------------------

void EqPage::RefreshEqPage(int side, int channel) {
  const names::EqPageNames& n = names::EqPageNamesOf(side);
  const auto find = [this](const std::string& name) { return ctx_.Find(name); };
  const auto set_text = [&](const std::string& name, const std::string& text) {
    if (CControlUI* control = find(name)) control->SetText(text);
  };
  // Inputs are lettered and outputs numbered: channel 2 is titled with "C" on the input page and
  // "3" on the output page. The title is set before the device check so it follows the language
  // even with no device.
  const std::string title = side == 0 ? Fill(ctx_.Text(texts::kInputEqTitle), {std::string(1, static_cast<char>('A' + channel))})
                                      : Fill(ctx_.Text(texts::kOutputEqTitle), {std::string(1, static_cast<char>('1' + channel))});
  set_text(n.title, title);

  DeviceRecord* device = ctx_.CurrentDevice();
  // No device, or a channel outside the tables: only the title changes.
  if (!device || channel < 0 || channel >= kChannelsInTables) return;
  const DeviceRecord& d = *device;
  const auto s = static_cast<std::size_t>(side);
  const auto c = static_cast<std::size_t>(channel);
  const int bands = BandsOf(d, side);
  const EqPageState& state = ctx_.StateOf(d).eq;
  // Both clamped; the offset to at most kBandsInTables - kStripButtons so the strip's last button
  // still names a band of the tables.
  const int b = std::clamp(state.selected_band[s][c], 0, kBandsInTables - 1);
  const int o = std::clamp(state.strip_offset[s][c], 0, kBandsInTables - kStripButtons);

  if (controls::CGraphUI* graph = Graph(side)) {
    // Only the bands the device has are pushed to the graph.
    for (int i = 0; i < bands; ++i) {
      const auto k = static_cast<std::size_t>(i);
      graph->SetBand(i, d.equalizer_frequence[s][c][k], d.equalizer_gain[s][c][k], d.equalizer_q[s][c][k],
                     d.equalizer_type[s][c][k], d.equalizer_enable[s][c][k]);
    }
    for (int f = 0; f < 2; ++f) {
      const auto k = static_cast<std::size_t>(f);
      const int frequency = d.filter_frequence[s][c][k];
      const int slope = d.filter_slope[s][c][k];
      // A filter whose frequency is outside 20..20000 Hz or whose slope is outside 0..7 is not
      // drawn; the graph keeps what it had.
      if (frequency < 20 || frequency > 20000 || slope < 0 || slope > 7) continue;
      // The curve is what the device does: an input filter never takes part.
      const bool applied = CarriesFilter(side) && d.filter_enable[s][c][k];
      if (f == 0)
        graph->SetHighPass(frequency, SlopeToGraphQ(slope), applied);
      else
        graph->SetLowPass(frequency, SlopeToGraphQ(slope), applied);
    }
    graph->Invalidate();
  }

  // Bypass shows checked when no band is on, which includes a device with no bands.
  bool any_on = false;
  for (int i = 0; i < bands; ++i) any_on = any_on || d.equalizer_enable[s][c][static_cast<std::size_t>(i)];
  SetChecked(find(n.bypass), !any_on);

  // Button k shows band o + k: its text is a blank line, the frequency and the gain in dB, so 1000
  // and -350 give "\n1000\n-3.5". Only the selected band's button is checked.
  for (int k = 0; k < kStripButtons; ++k) {
    const auto band = static_cast<std::size_t>(o + k);
    if (CControlUI* button = find(n.strip[static_cast<std::size_t>(k)])) {
      SetChecked(button, o + k == b);
      char text[48];
      std::snprintf(text, sizeof text, "\n%d\n%.1f", d.equalizer_frequence[s][c][band],
                    d.equalizer_gain[s][c][band] / 100.0);
      button->SetText(text);
    }
    // Band numbers are shown from 1.
    set_text(n.strip_number[static_cast<std::size_t>(k)], std::to_string(o + k + 1));
  }

  const auto bb = static_cast<std::size_t>(b);
  const std::string on = ctx_.Text(texts::kOn), off = ctx_.Text(texts::kOff);
  if (CControlUI* enable = find(n.enable)) {
    SetChecked(enable, d.equalizer_enable[s][c][bb]);
    enable->SetText(d.equalizer_enable[s][c][bb] ? on : off);
  }
  for (int f = 0; f < 2; ++f) {
    const auto k = static_cast<std::size_t>(f);
    if (CControlUI* enable = find(n.pass_enable[f])) {
      SetChecked(enable, d.filter_enable[s][c][k]);
      // Both pages: a box reading "ON" while its filter is off would mislead.
      enable->SetText(d.filter_enable[s][c][k] ? on : off);
    }
  }
  // Every refresh of an input page disables its filter controls again and gives the reason in
  // their tooltip.
  if (!CarriesFilter(side)) {
    const std::string no_frame = ctx_.Text(texts::kNoFrameForSetting);
    for (int f = 0; f < 2; ++f)
      for (const std::string* name : {&n.pass_enable[f], &n.pass_edit[f], &n.pass_type[f], &n.pass_label[f],
                                      &n.pass_type_label[f]})
        if (CControlUI* control = find(*name)) {
          control->SetEnabled(false);
          control->SetToolTip(no_frame);
        }
  }
  set_text(n.label_band, "EQ " + std::to_string(b + 1));
  // Label and edit both get the stored frequency, also on inputs where it cannot change.
  for (int f = 0; f < 2; ++f) {
    const std::string frequency = std::to_string(d.filter_frequence[s][c][static_cast<std::size_t>(f)]);
    set_text(n.pass_label[f], frequency);
    set_text(n.pass_edit[f], frequency);
  }
  set_text(n.frequency, std::to_string(d.equalizer_frequence[s][c][bb]));
  // Hundredths shown with one decimal: a gain of 250 shows "2.5", a Q of 70 shows "0.7".
  set_text(n.gain, Format("%.1f", d.equalizer_gain[s][c][bb] / 100.0));
  set_text(n.q, Format("%.1f", d.equalizer_q[s][c][bb] / 100.0));

  if (auto* combo = ctx_.FindAs<CComboUI>(n.type)) {
    // The stored type's position in kBandTypes is the combo item; a type outside the list leaves
    // the previous item selected.
    const auto found = std::find(kBandTypes.begin(), kBandTypes.end(), d.equalizer_type[s][c][bb]);
    if (found != kBandTypes.end()) combo->SelectItem(static_cast<int>(found - kBandTypes.begin()));
  }
  for (int f = 0; f < 2; ++f) {
    const auto k = static_cast<std::size_t>(f);
    auto* combo = ctx_.FindAs<CComboUI>(n.pass_type[f]);
    if (!combo) continue;
    // The label copies the combo's text after selecting, so with no matching item it shows
    // whatever item was selected before.
    const int item = FilterItemOf(d.filter_type[s][c][k], d.filter_slope[s][c][k]);
    if (item >= 0) combo->SelectItem(item);
    set_text(n.pass_type_label[f], combo->GetText());
  }
}

// --- Band handlers ----------------------------------------------------------------

void EqPage::OnBypass(TNotifyUI& msg, int side) {
  // Checking bypass turns every band of the channel off, unchecking turns every band on; the
  // bands' states from before are not kept.
  const bool enable = !IsChecked(msg.pSender);
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 const auto s = static_cast<std::size_t>(side);
                                 const auto c = static_cast<std::size_t>(Channel(d, side));
                                 for (int band = 0; band < BandsOf(d, side); ++band)
                                   d.equalizer_enable[s][c][static_cast<std::size_t>(band)] = enable;
                                 return true;
                               },
                           .refresh =
                               [&](DeviceRecord&) {
                                 RefreshHomeAfterBandChange(side);
                                 Refresh(side);
                               },
                           .write = [&](const DeviceRecord& d) { return EveryBandWrite(d, side, Channel(d, side)); }});
}

void EqPage::OnStripButton(int side, int k) {
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 // The strip's button k selects band offset + k, never past the
                                 // tables' last band.
                                 SelectedBand(d, side) = std::min(StripOffset(d, side) + k, kBandsInTables - 1);
                                 return true;  // the selected band is written again
                               },
                           .refresh = [&](DeviceRecord&) { Refresh(side); },
                           .write = [&](const DeviceRecord& d) {
                             return BandWrite(d, side, Channel(d, side), SelectedBand(d, side));
                           }});
}

void EqPage::OnBandEnable(TNotifyUI& msg, int side) {
  const bool on = IsChecked(msg.pSender);
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 // Only the selected band of the current channel changes.
                                 d.equalizer_enable[static_cast<std::size_t>(side)]
                                                   [static_cast<std::size_t>(Channel(d, side))]
                                                   [static_cast<std::size_t>(SelectedBand(d, side))] = on;
                                 return true;
                               },
                           .refresh =
                               [&](DeviceRecord&) {
                                 // Strip first, then the page and the overview; all three show the
                                 // band's enable.
                                 refresh_.RefreshHomeStrip(side);
                                 Refresh(side);
                                 refresh_.RefreshHomeOverview();
                               },
                           .write = [&](const DeviceRecord& d) { return SelectedBandWrite(d, side); }});
}

void EqPage::OnBandType(TNotifyUI& msg, int side) {
  auto* combo = dynamic_cast<CComboUI*>(msg.pSender);
  // A sender that is not a combo, or an item outside kBandTypes, changes nothing.
  const int item = combo ? combo->GetCurSel() : -1;
  if (item < 0 || item >= static_cast<int>(kBandTypes.size())) return;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 d.equalizer_type[static_cast<std::size_t>(side)]
                                                 [static_cast<std::size_t>(Channel(d, side))]
                                                 [static_cast<std::size_t>(SelectedBand(d, side))] =
                                     kBandTypes[static_cast<std::size_t>(item)];
                                 return true;
                               },
                           .refresh = [&](DeviceRecord&) { Refresh(side); },
                           .write = [&](const DeviceRecord& d) { return SelectedBandWrite(d, side); }});
}

// Clamps the value to the edit's limits and stores it in the selected band, or in filter 0 (high
// pass) or 1 (low pass); a typed frequency of 30000 stores 20000. Its answer is StoreClamped's,
// which OnTypedValue passes on as the store's answer; an Edit outside the five stores nothing and
// answers false.
bool EqPage::StoreValue(DeviceRecord& d, int side, int channel, Edit edit, std::int64_t value) {
  const auto s = static_cast<std::size_t>(side);
  const auto c = static_cast<std::size_t>(channel);
  const Limits& limits = kLimits[edit];
  const auto lo = static_cast<std::int32_t>(limits.lo), hi = static_cast<std::int32_t>(limits.hi);
  const auto b = static_cast<std::size_t>(SelectedBand(d, side));
  switch (edit) {
    case kFrequency: return StoreClamped(d.equalizer_frequence[s][c][b], value, lo, hi);
    case kGain: return StoreClamped(d.equalizer_gain[s][c][b], value, lo, hi);
    case kQ: return StoreClamped(d.equalizer_q[s][c][b], value, lo, hi);
    case kHighPass: return StoreClamped(d.filter_frequence[s][c][0], value, lo, hi);
    case kLowPass: return StoreClamped(d.filter_frequence[s][c][1], value, lo, hi);
    default: return false;
  }
}

TimerRequestId EqPage::SelectedBandWrite(const DeviceRecord& d, int side) {
  return BandWrite(d, side, Channel(d, side), SelectedBand(d, side));
}

EditWrites EqPage::EditWrite(const DeviceRecord& d, int side, Edit edit) {
  // Pass-filter edits write their filter (nothing on inputs); any other edit writes the selected
  // band.
  if (edit == kHighPass || edit == kLowPass) return FilterWrite(d, side, Channel(d, side), edit == kHighPass ? 0 : 1);
  return SelectedBandWrite(d, side);
}

void EqPage::OnTypedValue(TNotifyUI& msg, int side, Edit edit) {
  // An input filter takes no edits: the refresh puts the record's frequency back into the box.
  if ((edit == kHighPass || edit == kLowPass) && !CarriesFilter(side)) return Refresh(side);
  const std::string text = msg.pSender ? msg.pSender->GetText() : std::string();
  // Gain and Q are typed in units and stored in hundredths: "2.3" stores 230 and "1.257" stores
  // 125. Frequencies read as integers, so "1k" reads 1 and is then clamped to 20.
  const std::int64_t value = edit == kGain || edit == kQ ? ParseHundredths(text) : ParseInteger(text);
  const DeviceRecord* edited =
      EditCurrentDevice(ctx_, {.store = [&](DeviceRecord& d) { return StoreValue(d, side, Channel(d, side), edit, value); },
                               .refresh = [&](DeviceRecord&) { Refresh(side); },
                               .write = [&](const DeviceRecord& d) { return EditWrite(d, side, edit); }});
  // Focus leaves the edit only when EditCurrentDevice returns the edited device.
  if (edited) FocusWindow(msg);
}

void EqPage::OnStep(TNotifyUI& msg, int side, Edit edit) {
  if ((edit == kHighPass || edit == kLowPass) && !CarriesFilter(side)) return Refresh(side);
  // The side's gate for this edit decides whether the message is a step at all; one it rejects
  // changes nothing.
  if (!gates_[static_cast<std::size_t>(side)][edit].Accept(msg)) return;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 const auto s = static_cast<std::size_t>(side);
                                 const auto c = static_cast<std::size_t>(Channel(d, side));
                                 const auto b = static_cast<std::size_t>(SelectedBand(d, side));
                                 // The value the step starts from: the selected band's field, or
                                 // the filter's frequency for the two pass edits.
                                 const std::int32_t stored =
                                     edit == kFrequency ? d.equalizer_frequence[s][c][b]
                                     : edit == kGain    ? d.equalizer_gain[s][c][b]
                                     : edit == kQ       ? d.equalizer_q[s][c][b]
                                                        : d.filter_frequence[s][c][edit == kHighPass ? 0 : 1];
                                 // The stored value plus one step in the direction read from
                                 // wParam, then clamped: a gain of -350 with a direction of +1
                                 // becomes -340, and 1200 with +1 stays 1200. StoreValue's answer
                                 // is ignored here.
                                 StoreValue(d, side, static_cast<int>(c), edit,
                                            static_cast<std::int64_t>(stored) +
                                                StepGate::Direction(msg.wParam) * kLimits[edit].step);
                                 return true;  // written even at the end of the range
                               },
                           .refresh = [&](DeviceRecord&) { Refresh(side); },
                           .write = [&](const DeviceRecord& d) { return EditWrite(d, side, edit); }});
}

// --- Graph handlers ---------------------------------------------------------------

void EqPage::OnGraphSelect(TNotifyUI& msg, int side) {
  // The graph sends the clicked band's index in lParam.
  const int band = static_cast<int>(msg.lParam);
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 // An index outside the tables changes nothing, and the refresh
                                 // below skips as well.
                                 if (band < 0 || band >= kBandsInTables) return false;
                                 SelectedBand(d, side) = band;
                                 // The strip moves so that the selected band is among its buttons.
                                 StripOffset(d, side) = StripOffsetOf(band);
                                 return false;  // a selection: nothing to write
                               },
                           .refresh =
                               [&](DeviceRecord&) {
                                 if (band >= 0 && band < kBandsInTables) Refresh(side);
                               },
                           .write = {}});
}

void EqPage::OnGraphValue(TNotifyUI& msg, int side) {
  auto* graph = dynamic_cast<controls::CGraphUI*>(msg.pSender);
  // Dragging notifies on every mouse move: at most one immediate write per 30 ms,
  // both graphs together. A move inside that time is still stored and goes out
  // as a deferred write, so that where the drag ends reaches the device.
  const bool now = !graph_edit_seen_ || static_cast<std::uint32_t>(msg.dwTimestamp - last_graph_edit_) >= kGraphQuietMs;
  // lParam names a band or one of the graph's two filter handles; filter is 0 for the high pass
  // and 1 otherwise, and is used only when pass is true.
  const bool pass = msg.lParam == controls::CGraphUI::kHighPassId || msg.lParam == controls::CGraphUI::kLowPassId;
  const int filter = msg.lParam == controls::CGraphUI::kHighPassId ? 0 : 1;
  if (pass && !CarriesFilter(side)) return Refresh(side);  // the handle goes back where the record has it
  bool band_edit = false;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 // A sender that is not a graph stores nothing.
                                 if (!graph) return false;
                                 if (now) {
                                   graph_edit_seen_ = true;
                                   last_graph_edit_ = msg.dwTimestamp;
                                 }
                                 const auto s = static_cast<std::size_t>(side);
                                 const auto cc = static_cast<std::size_t>(Channel(d, side));
                                 if (pass) {
                                   d.filter_frequence[s][cc][static_cast<std::size_t>(filter)] =
                                       filter == 0 ? graph->GetHighPassFrequency() : graph->GetLowPassFrequency();
                                   return true;
                                 }
                                 // Band indexes beyond this device's bands are ignored, and
                                 // band_edit stays false so no band write is named.
                                 if (msg.lParam < 0 || msg.lParam >= BandsOf(d, side)) return false;
                                 band_edit = true;
                                 const int band = static_cast<int>(msg.lParam);
                                 const auto b = static_cast<std::size_t>(band);
                                 SelectedBand(d, side) = band;
                                 const controls::EqBand shown = graph->GetBand(band);
                                 // wParam 0 is a move of the band's marker, which carries
                                 // frequency and gain; 1 is a change of its Q.
                                 if (msg.wParam == 0) {
                                   d.equalizer_frequence[s][cc][b] = shown.frequency;
                                   d.equalizer_gain[s][cc][b] = shown.gain;
                                 } else if (msg.wParam == 1) {
                                   d.equalizer_q[s][cc][b] = shown.q;
                                 }
                                 return true;
                               },
                           .refresh =
                               [&](DeviceRecord&) {
                                 if (graph) Refresh(side);
                               },
                           .write = [&](const DeviceRecord& d) -> EditWrites {
                             // A filter handle writes its filter; a band move writes the selected
                             // band, which is now the dragged one; anything else names no write.
                             if (pass) return FilterWrite(d, side, Channel(d, side), filter);
                             return band_edit ? EditWrites(SelectedBandWrite(d, side)) : EditWrites{};
                           },
                           .write_ms = now ? kWriteAtOnce : protocol::kDeferredWriteMs});
}

void EqPage::OnGraphKillFocus(TNotifyUI& msg) {
  // Leaving the graph drops its band highlight; the record's selected band stays.
  if (auto* graph = dynamic_cast<controls::CGraphUI*>(msg.pSender)) graph->ClearBandSelection();
}

// --- Strip, show-control, copy, paste, reset --------------------------------------
// These change only what the page shows (or the copy source): edits with no write,
// so that a missing selection is told as for any other.

void EqPage::OnStripLeft(TNotifyUI& msg, int side) {
  const char* attribute = msg.pSender ? msg.pSender->GetCustomAttribute("step") : nullptr;
  // The layout's "step" attribute sets how far the strip moves, kStripButtons without one; text
  // that is no number gives 0, and a step of 0 never moves.
  const int step = attribute ? std::atoi(attribute) : kStripButtons;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 int& o = StripOffset(d, side);
                                 // Goes to the largest multiple of step below the offset: with
                                 // step 11 an offset of 15 goes to 11 and 11 goes to 0; an offset
                                 // under step goes to 0.
                                 if (o > 0 && step > 0) o = o - step < 0 ? 0 : o - ((o - 1) % step) - 1;
                                 return false;
                               },
                           .refresh = [&](DeviceRecord&) { Refresh(side); },
                           .write = {}});
}

void EqPage::OnStripRight(TNotifyUI& msg, int side) {
  const char* step_attribute = msg.pSender ? msg.pSender->GetCustomAttribute("step") : nullptr;
  const char* max_attribute = msg.pSender ? msg.pSender->GetCustomAttribute("max") : nullptr;
  const int step = step_attribute ? std::atoi(step_attribute) : kStripButtons;
  // The strip shows eleven bands of the tables: never past their end.
  const int max = std::min(max_attribute ? std::atoi(max_attribute) : kBandsInTables, kBandsInTables);
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 int& o = StripOffset(d, side);
                                 // Moves by step but stops at max - step: with max 31 and step 11
                                 // the offset goes 0, 11, 20 and stays there. RefreshEqPage still
                                 // clamps it to kBandsInTables - kStripButtons.
                                 if (o < max - step) o = std::min(max - step, o + step);
                                 return false;
                               },
                           .refresh = [&](DeviceRecord&) { Refresh(side); },
                           .write = {}});
}

void EqPage::OnShowControl(TNotifyUI& msg, int side) {
  // Unchecked hides the band markers; only the graph changes, with no store and no write.
  const bool hidden = !IsChecked(msg.pSender);
  EditCurrentDevice(ctx_, {.store = {},
                           .refresh =
                               [&](DeviceRecord& d) {
                                 controls::CGraphUI* graph = Graph(side);
                                 if (!graph) return;
                                 for (int band = 0; band < BandsOf(d, side); ++band)
                                   graph->SetBandMarkerHidden(band, hidden);
                                 graph->Invalidate();
                               },
                           .write = {}});
}

void EqPage::OnCopy(int side) {
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 // Packs side and channel into one int: output channel 2 is
                                 // 0x10002, input channel 2 is 2. A negative source means nothing
                                 // has been copied yet.
                                 ctx_.StateOf(d).eq.copy_source = Channel(d, side) + (side == 1 ? 0x10000 : 0);
                                 return false;
                               },
                           .refresh = {},
                           .write = {}});
}

void EqPage::OnPaste(int side) {
  bool pasted = false;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 const int source = ctx_.StateOf(d).eq.copy_source;
                                 if (source < 0) return false;
                                 // Unpacks the copy source; the channel is clamped so a source
                                 // outside the tables still indexes them. The source may be of the
                                 // other side, so input bands can be pasted onto an output.
                                 const auto from_side = static_cast<std::size_t>(source >= 0x10000 ? 1 : 0);
                                 const auto from = static_cast<std::size_t>(std::clamp(source & 0xFFFF, 0, kChannelsInTables - 1));
                                 const auto s = static_cast<std::size_t>(side);
                                 const auto cc = static_cast<std::size_t>(Channel(d, side));
                                 // Copies the five band fields for as many bands as this side has;
                                 // the pass filters are not copied.
                                 for (int band = 0; band < BandsOf(d, side); ++band) {
                                   const auto b = static_cast<std::size_t>(band);
                                   d.equalizer_enable[s][cc][b] = d.equalizer_enable[from_side][from][b];
                                   d.equalizer_frequence[s][cc][b] = d.equalizer_frequence[from_side][from][b];
                                   d.equalizer_gain[s][cc][b] = d.equalizer_gain[from_side][from][b];
                                   d.equalizer_q[s][cc][b] = d.equalizer_q[from_side][from][b];
                                   d.equalizer_type[s][cc][b] = d.equalizer_type[from_side][from][b];
                                 }
                                 // Tells the refresh that the record changed; with no copy source
                                 // the store answers false and nothing redraws.
                                 pasted = true;
                                 return true;
                               },
                           .refresh =
                               [&](DeviceRecord&) {
                                 if (!pasted) return;  // nothing copied yet
                                 RefreshHomeAfterBandChange(side);
                                 Refresh(side);
                               },
                           .write = [&](const DeviceRecord& d) { return EveryBandWrite(d, side, Channel(d, side)); }});
}

void EqPage::OnReset(int side) {
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 const auto s = static_cast<std::size_t>(side);
                                 const auto cc = static_cast<std::size_t>(Channel(d, side));
                                 for (int band = 0; band < BandsOf(d, side); ++band) {
                                   const auto b = static_cast<std::size_t>(band);
                                   d.equalizer_enable[s][cc][b] = false;
                                   // Each band's frequency comes from the settings' reset table
                                   // for this side, channel and band; the rest become gain 0, Q
                                   // 100 (1.00) and type 1, the first of kBandTypes. The pass
                                   // filters stay as they are.
                                   d.equalizer_frequence[s][cc][b] = ctx_.Settings().config_reset_frequency[s][cc][b];
                                   d.equalizer_gain[s][cc][b] = 0;
                                   d.equalizer_q[s][cc][b] = 100;
                                   d.equalizer_type[s][cc][b] = 1;
                                 }
                                 return true;
                               },
                           .refresh =
                               [&](DeviceRecord&) {
                                 RefreshHomeAfterBandChange(side);
                                 Refresh(side);
                               },
                           .write = [&](const DeviceRecord& d) { return EveryBandWrite(d, side, Channel(d, side)); }});
}

// --- Pass filters -----------------------------------------------------------------

void EqPage::OnFilterEnable(TNotifyUI& msg, int side, int filter) {
  // Only outputs take this; on an input the refresh puts the box back as the record has it.
  if (!CarriesFilter(side)) return Refresh(side);
  const bool on = IsChecked(msg.pSender);
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 d.filter_enable[static_cast<std::size_t>(side)][static_cast<std::size_t>(Channel(d, side))]
                                                [static_cast<std::size_t>(filter)] = on;
                                 return true;
                               },
                           .refresh = [&](DeviceRecord&) { Refresh(side); },
                           .write = [&](const DeviceRecord& d) { return FilterWrite(d, side, Channel(d, side), filter); }});
}

void EqPage::OnFilterType(TNotifyUI& msg, int side, int filter) {
  if (!CarriesFilter(side)) return Refresh(side);
  auto* combo = dynamic_cast<CComboUI*>(msg.pSender);
  const int item = combo ? combo->GetCurSel() : -1;
  // The combo's item indexes kFilterShapes, which gives both the slope and the type stored.
  if (item < 0 || item >= static_cast<int>(kFilterShapes.size())) return;
  EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 const auto s = static_cast<std::size_t>(side);
                                 const auto cc = static_cast<std::size_t>(Channel(d, side));
                                 const auto f = static_cast<std::size_t>(filter);
                                 d.filter_slope[s][cc][f] = kFilterShapes[static_cast<std::size_t>(item)].slope;
                                 d.filter_type[s][cc][f] = kFilterShapes[static_cast<std::size_t>(item)].type;
                                 return true;
                               },
                           .refresh = [&](DeviceRecord&) { Refresh(side); },
                           .write = [&](const DeviceRecord& d) { return FilterWrite(d, side, Channel(d, side), filter); }});
}

// --- The home view's EQ boxes -----------------------------------------------------

void EqPage::OnHomeEqEnable(TNotifyUI& msg, int side, int k) {
  const bool on = IsChecked(msg.pSender);
  // Channel k's box, or every channel the device has for "_all" (k = -1).
  const auto channels = [&](const DeviceRecord& d) {
    const int count = static_cast<int>(ChannelsInTables(d, side));
    // The range is first..end: "_all" covers 0..count, and channel k's box covers k..k+1; a box
    // past the device's channels, k = 5 with 4 channels, gives 5..5 and so neither stores nor
    // writes.
    return k < 0 ? std::pair{0, count} : std::pair{k, k < count ? k + 1 : k};
  };
  const DeviceRecord* edited = EditCurrentDevice(ctx_, {.store =
                               [&](DeviceRecord& d) {
                                 const auto s = static_cast<std::size_t>(side);
                                 const auto [first, end] = channels(d);
                                 for (int c = first; c < end; ++c)
                                   for (int band = 0; band < BandsOf(d, side); ++band)
                                     d.equalizer_enable[s][static_cast<std::size_t>(c)][static_cast<std::size_t>(band)] = on;
                                 return true;
                               },
                           .refresh =
                               [&](DeviceRecord& d) {
                                 refresh_.RefreshHomeStrip(side);
                                 // The page shows the box's channel when the device has it,
                                 // otherwise its current channel.
                                 if (k >= 0 && k < static_cast<int>(ChannelsInTables(d, side)))
                                   RefreshEqPage(side, k);
                                 else
                                   Refresh(side);
                                 refresh_.RefreshHomeOverview();
                               },
                           .write = [&](const DeviceRecord& d) {
                             // Every band of every channel in the range is written.
                             std::vector<TimerRequestId> writes;
                             const auto [first, end] = channels(d);
                             for (int c = first; c < end; ++c)
                               for (const TimerRequestId& id : EveryBandWrite(d, side, c).ids) writes.push_back(id);
                             return EditWrites(std::move(writes));
                           }});
  // After an edit, the channel selection follows the box that sent the message.
  if (edited) ctx_.SelectChannel(msg);
}

}  // namespace velmora::console
