#pragma once
// The two equaliser pages (inputs and outputs): the EQ graph of the selected
// channel, a strip of eleven band buttons, the editor of the selected band,
// bypass, show-control, copy/paste/reset, and the high-pass and low-pass
// sections. One object serves both pages; every handler is bound with its side.
// Edits made in the editor arm deferred writes; edits made on the graph are
// written at once (at most one per 30 ms; a move within that time goes out as
// a deferred write, so that where a drag ends is written).
//
// The input side's pass filters are kept in the record and drawn on the graph,
// but no frame carries them: the devices have no input filter, and a frame
// armed from the input page would rewrite the output filter of the same number.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <string>

#include "model/device_list.h"
#include "platform/ui/ui_types.h"
#include "console/services/page_edit.h"

namespace velmora {
class CGraphUI;
}  // namespace velmora

namespace velmora::controls {
class CGraphUI;
}  // namespace velmora::controls

namespace velmora::console {

class NotifyTable;
class PageContext;
class PageRefreshTable;

class EqPage {
 public:
  EqPage(PageContext& context, PageRefreshTable& refresh) : ctx_(context), refresh_(refresh) {}
  void Bind(NotifyTable& table, PageRefreshTable& refresh);

  // Window start-up: labels the bands "1".."31" on both graphs and returns the
  // band counts they show.
  BandCounts PrepareGraphs();

  // Rebuilds the page of `side` from the current device's record for `channel`.
  void RefreshEqPage(int side, int channel);

  // The table's strip offsets per selected band: bands 0..10, 11..21, 22..30.
  static int StripOffsetOf(int band) { return band <= 10 ? 0 : band <= 21 ? 11 : 20; }
  // The filter-type selector's item for a stored (type, slope); -1 for none.
  static int FilterItemOf(int type, int slope);
  // A pass filter's slope code drawn as a Q (hundredths).
  static int SlopeToGraphQ(int slope);

 private:
  enum Edit { kFrequency, kGain, kQ, kHighPass, kLowPass, kEditCount };

  // The band count of the side for the device (31 at most).
  static int BandsOf(const DeviceRecord& d, int side);
  int Channel(const DeviceRecord& d, int side);
  int& SelectedBand(const DeviceRecord& d, int side);
  int& StripOffset(const DeviceRecord& d, int side);
  controls::CGraphUI* Graph(int side);

  static protocol::TimerRequestId BandWrite(const DeviceRecord& d, int side, int channel, int band);
  // Whether a frame carries the side's pass filters (outputs only).
  static bool CarriesFilter(int side);
  // None for the input side (see above).
  static EditWrites FilterWrite(const DeviceRecord& d, int side, int channel, int filter);
  EditWrites EveryBandWrite(const DeviceRecord& d, int side, int channel);
  protocol::TimerRequestId SelectedBandWrite(const DeviceRecord& d, int side);
  EditWrites EditWrite(const DeviceRecord& d, int side, Edit edit);
  void Refresh(int side);
  void FocusWindow(ui::TNotifyUI& msg);
  void RefreshHomeAfterBandChange(int side);

  // Every handler gets its side (0 inputs, 1 outputs) when it is bound.
  void OnBypass(ui::TNotifyUI& msg, int side);
  void OnStripButton(int side, int button);
  void OnBandEnable(ui::TNotifyUI& msg, int side);
  void OnBandType(ui::TNotifyUI& msg, int side);
  void OnTypedValue(ui::TNotifyUI& msg, int side, Edit edit);
  void OnStep(ui::TNotifyUI& msg, int side, Edit edit);
  void OnGraphSelect(ui::TNotifyUI& msg, int side);
  void OnGraphValue(ui::TNotifyUI& msg, int side);
  void OnGraphKillFocus(ui::TNotifyUI& msg);
  void OnStripLeft(ui::TNotifyUI& msg, int side);
  void OnStripRight(ui::TNotifyUI& msg, int side);
  void OnShowControl(ui::TNotifyUI& msg, int side);
  void OnCopy(int side);
  void OnPaste(int side);
  void OnReset(int side);
  void OnFilterEnable(ui::TNotifyUI& msg, int side, int filter);
  void OnFilterType(ui::TNotifyUI& msg, int side, int filter);
  // The home strip's box of channel `channel`; -1 for the side's "_all" box.
  void OnHomeEqEnable(ui::TNotifyUI& msg, int side, int channel);

  // Stores the parsed, clamped value of `edit` for band/filter; true when it changed.
  bool StoreValue(DeviceRecord& d, int side, int channel, Edit edit, std::int64_t value);

  PageContext& ctx_;
  PageRefreshTable& refresh_;
  std::array<std::array<StepGate, kEditCount>, 2> gates_;
  static constexpr std::uint32_t kGraphQuietMs = 30;
  bool graph_edit_seen_ = false;
  std::uint32_t last_graph_edit_ = 0;
};

}  // namespace velmora::console
