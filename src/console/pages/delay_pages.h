#pragma once
// The input and output delay pages: every channel of one side at once, each
// with a slider in samples, an edit box in the side's display unit (feet,
// centimetres or milliseconds), an on/off box and a reset button, and the
// page's master box, reset-all button and unit boxes. The home strips' delay
// boxes share the on/off handler. Writes: code 128; every output travels in
// one frame, so an output edit arms the side's single write.
//
// The display unit is the window's, not the device's, and is not saved.
//
// User-interface thread only.

#include <array>
#include <utility>

#include "console/services/page_edit.h"

namespace velmora::console {

class NotifyTable;
class PageContext;
class PageRefreshTable;

class DelayPages {
 public:
  // `refresh` reaches the home view, which shows the delays too.
  DelayPages(PageContext& context, const PageRefreshTable& refresh) : ctx_(context), refresh_(refresh) {}
  void Bind(NotifyTable& table, PageRefreshTable& refresh);

  // Per side: 0 feet, 1 centimetres, 2 milliseconds (the start).
  const std::array<int, 2>& units() const { return unit_; }

  void RefreshDelayPage(int side);

  // Channel `channel` of `side`; -1 for every channel the device has there.
  void OnCommit(ui::TNotifyUI& msg, int side, int channel);
  void OnStep(ui::TNotifyUI& msg, int side, int channel);
  void OnSlider(ui::TNotifyUI& msg, int side, int channel);
  void OnEnable(ui::TNotifyUI& msg, int side, int channel);
  void OnReset(int side, int channel);
  void OnUnit(ui::TNotifyUI& msg, int side, int unit);

 private:
  // The range a channel's delay takes: its slider's, or 0..50 ms without one.
  std::pair<int, int> Range(int side, int channel);
  void RefreshAfterEnable(int side);
  // The writes of channels first..end-1 of a side: one frame per input channel,
  // one frame for every output.
  static EditWrites Writes(const DeviceRecord& d, int side, int first, int end);

  PageContext& ctx_;
  const PageRefreshTable& refresh_;
  std::array<int, 2> unit_{2, 2};
  StepGate step_;
};

}  // namespace velmora::console
