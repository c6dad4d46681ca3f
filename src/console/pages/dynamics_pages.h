#pragma once
// The dynamics pages: the noise gate of an input (window_noise_gate), the
// compressor (window_comp) and the limiter (window_limit) of an output. Each page
// shows the device's selected channel of its side: a title, an on/off box, a
// transfer curve that drags the threshold (and the compressor's ratio) and one
// slider with an edit box per parameter. The home view has an on/off box per
// channel and an "_all" box for each processor, and an overview row per channel
// (status colour, threshold text, a small curve).
//
// The three pages differ only in their data, so one class runs all three from a
// description. Every change stores into the device record at once and arms the
// deferred write of the whole processor of that channel: 136 WriteNoiseGate,
// 129 WriteCompressor, 135 WriteLimiter. The ranges and steps of the values are
// those of the page's sliders in the layout.
//
// User-interface thread only.

#include <array>
#include <map>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "model/device_record.h"
#include "model/texts.h"
#include "platform/ui/ui_types.h"
#include "console/services/page_edit.h"
#include "protocol/wire_fields.h"

namespace velmora::controls {
class CLinerUI;
}  // namespace velmora::controls

namespace velmora::console {

class NotifyTable;
class PageContext;
class PageRefreshTable;

// How an edit box reads and shows its value.
enum class EditFormat {
  kInteger,           // "%d"; typed text read as a decimal integer
  kTenths,            // "%.1f" of value / 10; typed decibels x 10, truncated
  kTruncatedDecimal,  // "%d"; typed text read as a decimal number, truncated
};

// Which coordinate of the curve carries the threshold, and whether it has a ratio.
enum class CurveReading {
  kThresholdAcross,           // the gate: x of the point
  kThresholdUp,               // the limiter: y of the point
  kThresholdAcrossWithRatio,  // the compressor: x of the point, and the ratio
};

using ChannelValues = PerChannel<std::int32_t> DeviceRecord::*;
using ChannelSwitches = PerChannel<bool> DeviceRecord::*;

struct DynamicsRow {
  ChannelValues member;
  const char* slider;
  const char* edit;
  EditFormat format;
  // The frame's field that carries it. None for a value no frame carries (the
  // noise gate's attack and release times): its slider and edit are shown
  // disabled, with a tooltip saying the devices take no such setting, and the
  // value stays as files have it.
  std::optional<protocol::WireField> wire = std::nullopt;
};

struct DynamicsPageDescription {
  const char* page;  // window_...
  int side;          // 0 inputs, 1 outputs
  std::uint8_t write_code;
  const char* title_label;
  TextPair title;  // "%1" the channel
  const char* enable_box;
  TextPair on, off;
  ChannelSwitches enable;
  const char* curve;
  CurveReading reading;
  ChannelValues threshold;
  ChannelValues ratio;  // nullptr without a ratio
  std::vector<DynamicsRow> rows;  // in the order the page refreshes them
  // The home view: on/off boxes, status buttons, threshold texts, small curves.
  const char* home_box_stem;
  const char* home_status_stem;
  const char* home_threshold_stem;
  const char* home_curve_stem;
};

const DynamicsPageDescription& NoiseGatePageDescription();
const DynamicsPageDescription& CompressorPageDescription();
const DynamicsPageDescription& LimiterPageDescription();

class DynamicsPage {
 public:
  DynamicsPage(PageContext& context, PageRefreshTable& refresh, const DynamicsPageDescription& description);

  // Binds every handler and registers the page's refresh and its home boxes.
  void Bind(NotifyTable& table, PageRefreshTable& refresh);

  // Rebuilds the page for `channel` of its side from the current device.
  void Refresh(int channel);
  // The home view's on/off boxes of this processor (part of the side's strips).
  void RefreshHomeBoxes(int side);
  // The home overview's rows of this processor: status colour, threshold, curve.
  void RefreshOverview();

  // Handlers (public for the window's tests and scripts).
  void OnEnableBox(ui::TNotifyUI& msg);
  void OnCurveChanged(ui::TNotifyUI& msg);
  void OnSlider(const DynamicsRow& row, ui::TNotifyUI& msg);
  void OnEditCommit(const DynamicsRow& row, ui::TNotifyUI& msg);
  void OnEditStep(std::size_t row, ui::TNotifyUI& msg);
  // A home strip's box of channel `member`; -1 for the side's "_all" box.
  void OnHomeBox(ui::TNotifyUI& msg, int member);

 private:
  int Channel(const DeviceRecord& device) const;
  protocol::TimerRequestId WriteFor(const DeviceRecord& device, int channel) const;
  // The row's value from the edit's text (not a number: 0), clamped to its slider.
  std::int32_t ReadEdit(const DynamicsRow& row) const;
  // The page from the record again (an edit of a row no frame carries).
  void ShowRecordAgain();
  // To its slider's range, narrowed to what the frame carries.
  void Clamp(const DynamicsRow& row, std::int64_t& value) const;
  std::optional<protocol::WireRange> WireRangeOf(const DynamicsRow& row) const;
  // Slider and edit; a value read from the device that no frame can write
  // back unchanged is marked, with a tooltip.
  void ShowRow(const DynamicsRow& row, std::int32_t value, bool from_device);
  // The first edit of a device holding such values on this page says so, once.
  void NoticeUnwritableOnce(const DeviceRecord& device, int channel) const;
  void ShowCurve(controls::CLinerUI& curve, const DeviceRecord& device, int channel) const;

  PageContext& ctx_;
  PageRefreshTable& refresh_;
  const DynamicsPageDescription& d_;
  std::vector<StepGate> step_gates_;  // one per edit box
  // Per edit: the tooltip a marked value replaces, and the mark's own.
  std::map<std::string, std::string> layout_tooltips_, marked_tooltips_;
};

// The three pages, under the names the window's refresh table uses.
class DynamicsPages {
 public:
  DynamicsPages(PageContext& context, PageRefreshTable& refresh);
  // The three pages' handlers and refreshes, and the overview's dynamics rows.
  void Bind(NotifyTable& table, PageRefreshTable& refresh);

  void RefreshNoiseGatePage(int channel) { noise_gate_.Refresh(channel); }
  void RefreshCompressorPage(int channel) { compressor_.Refresh(channel); }
  void RefreshLimiterPage(int channel) { limiter_.Refresh(channel); }
  // The overview's dynamics rows (noise gate, compressor, limiter).
  void RefreshDynamicsOverview();

 private:
  DynamicsPage noise_gate_, compressor_, limiter_;
};

}  // namespace velmora::console
