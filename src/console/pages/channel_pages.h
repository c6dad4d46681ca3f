#pragma once
// The channel pages: the home view's strips (gain slider and edit, mute,
// polarity and the on/off boxes of every stage) and its overview row (status
// colours and short texts of each stage, the shortcuts into the pages), and the
// input and output pages (mute and polarity of the selected channel).
//
// Writes: code 133 gains and mutes, 137 polarity. A dragged gain slider arms
// its write with 1 ms, so the device follows the hand.
//
// User-interface thread only.

#include <array>
#include <cstdint>

#include "platform/ui/ui_types.h"
#include "console/services/page_edit.h"

namespace velmora::console {

class NotifyTable;
class PageContext;
class PageRefreshTable;

class ChannelPages {
 public:
  // Overview colours: a stage that is on, per side, and off.
  static constexpr std::uint32_t kInputOn = 0xFF03C171;
  static constexpr std::uint32_t kOutputOn = 0xFFFEA307;
  static constexpr std::uint32_t kOff = 0xFF000000;
  // The delay of a gain slider's write while it is dragged.
  static constexpr int kDragWriteMs = 1;

  // `delay_unit` is the delay pages' display unit per side (the overview shows
  // delays in it).
  ChannelPages(PageContext& context, const std::array<int, 2>& delay_unit)
      : ctx_(context), delay_unit_(delay_unit) {}
  void Bind(NotifyTable& table, PageRefreshTable& refresh);

  void RefreshHomeStrip(int side);
  void RefreshHomeOverview();
  std::string HomeDeviceText(const DeviceRecord& d) const;
  void RefreshInputPage(int channel);
  void RefreshOutputPage(int channel);

  void OnGainCommit(ui::TNotifyUI& msg, int side, int channel);
  void OnGainStep(ui::TNotifyUI& msg, int side, int channel);
  void OnGainSlider(ui::TNotifyUI& msg, int side, int channel, int write_ms);
  // Mute (`mute`) or polarity of one channel, from its strip box or its page's
  // box; of every channel of the side from the side's "_all" box.
  void OnSwitch(ui::TNotifyUI& msg, int side, int channel, bool mute);
  void OnSwitchAll(ui::TNotifyUI& msg, int side, bool mute);

 private:
  void RefreshSidePage(int side, int channel);

  PageContext& ctx_;
  const std::array<int, 2>& delay_unit_;
  StepGate gain_step_;
};

}  // namespace velmora::console
