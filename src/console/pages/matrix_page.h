#pragma once
// The matrix mixer page: an 8 x 8 grid of crosspoints from the inputs (rows,
// IN A..H) to the outputs (columns, OUT 1..8), each showing its level and
// whether the route is on. A click selects a crosspoint, a double click toggles
// its route; the selected one's level is edited with the edit box and slider.
// Clear and reset act on every crosspoint the device has. Writes: code 138,
// one timer per crosspoint, each writing its input's row.
//
// The selected crosspoint is kept per device (DeviceState::crosspoint). A level
// read from the device that the row's frame cannot carry (above 255) is shown
// as it is, marked "*", with a tooltip saying what a write would set; the
// first write of such a row says so once per device.
//
// User-interface thread only.

#include <cstdint>
#include <map>
#include <string>

#include "platform/ui/ui_types.h"
#include "console/services/page_edit.h"

namespace velmora::console {

class NotifyTable;
class PageContext;
class PageRefreshTable;

class MatrixPage {
 public:
  static constexpr std::uint32_t kRouteOn = 0x7075EBBD;
  static constexpr std::uint32_t kRouteOff = 0;
  static constexpr std::uint32_t kHoverBorder = 0xFF7DC8FA;
  static constexpr std::uint32_t kLeftBorder = 0xFFFFFFFF;

  explicit MatrixPage(PageContext& context) : ctx_(context) {}
  void Bind(NotifyTable& table, PageRefreshTable& refresh);

  // `selected` = (input << 8) + output.
  void RefreshMatrixPage(int selected);

  // The crosspoint from input `input` to output `output`.
  void OnCrosspointClick(int input, int output);
  void OnCrosspointDoubleClick(int input, int output);
  void OnCrosspointHover(ui::TNotifyUI& msg, bool entered);
  void OnLevelCommit(ui::TNotifyUI& msg);
  void OnLevelStep(ui::TNotifyUI& msg);
  void OnLevelSlider(ui::TNotifyUI& msg);
  void OnClear(ui::TNotifyUI& msg);
  void OnReset(ui::TNotifyUI& msg);

 private:
  // Stores `level` at the device's selected crosspoint, shows it, arms its write.
  void StoreLevel(int level, bool only_if_changed);
  // Every crosspoint the device has off at level 0; with `diagonal_on`, IN A to
  // OUT 1, IN B to OUT 2 and so on on at level 100. One write per crosspoint.
  void SetAll(bool diagonal_on);
  // The write of the crosspoint's row, after the once-per-device notice.
  protocol::TimerRequestId WriteFor(const DeviceRecord& device, int input, int output) const;
  void NoticeUnwritableOnce(const DeviceRecord& device, int input) const;
  // The level's text, marked with a tooltip when no frame can carry it.
  void ShowLevel(ui::CControlUI& control, const DeviceRecord& device, int level);

  PageContext& ctx_;
  StepGate step_;
  std::map<std::string, std::string> layout_tooltips_;  // by control name, before any mark
  std::map<std::string, std::string> marks_;            // by control name, the tooltip of its mark
};

}  // namespace velmora::console
