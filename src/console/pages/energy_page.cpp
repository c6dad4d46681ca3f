/*
 * Shows the current device's levels from the meter poll's last reading, as a bar and a dB text per
 * channel, and starts or stops pink noise on the device's selected input. Bind wires the two
 * buttons and registers RefreshMeters as the input side's refresh. RefreshMeters reads each level
 * through protocol::MeterLevelDb, scales it to the bar's own range and colours the text by the
 * bar's clip mark. OnPinkNoise goes through EditCurrentDevice with a store that changes nothing,
 * so only the write request reaches the device.
 */
#include "console/pages/energy_page.h"

#include "model/wire_text.h"
#include "platform/ui/basic_controls.h"
#include "protocol/meter_poll.h"
#include "console/services/control_names.h"
#include "controls/level_meter.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/page_edit.h"
#include "console/services/page_refresh_table.h"

namespace velmora::console {

using namespace ui;
using namespace names;

namespace {
constexpr ARGB kLevelText = 0xFFE6E8EB;
constexpr ARGB kClipText = 0xFFF0524F;
}  // namespace

void EnergyPage::Bind(NotifyTable& table, PageRefreshTable& refresh) {
  table.Bind("click", kPinkNoisePlay, [this](TNotifyUI&) { OnPinkNoise(true); });
  table.Bind("click", kPinkNoiseStop, [this](TNotifyUI&) { OnPinkNoise(false); });
  // It follows the meter poll; its refresh shows a newly selected device's last
  // levels at once, and the pink-noise channel, which follows the input selection.
  refresh.Register(kWindowEnergy, RefreshKind::kInputSide, [this](int) { RefreshMeters(); },
                   PageRefreshTable::Texts::kLanguage);
}

void EnergyPage::RefreshMeters() {
  if (CControlUI* title = ctx_.Find(kEnergyTitle)) title->SetText(ctx_.Text(texts::kEnergyTitle));
  const DeviceRecord* device = ctx_.CurrentDevice();
  if (!device) return;
  if (CControlUI* subtitle = ctx_.Find(kEnergyDevice)) subtitle->SetText(ctx_.DeviceCaption(*device));
  if (CControlUI* channel = ctx_.Find(kPinkNoiseChannel))
    channel->SetText(std::string("IN ") + static_cast<char>('A' + ctx_.StateOf(*device).channels.input()));
  // One timestamp for every meter of this pass, so each bar's clip mark is judged against the same
  // moment.
  const std::uint32_t now = MonotonicMs();
  for (int side = 0; side < 2; ++side) {
    const std::size_t count = ChannelsInTables(*device, side);
    for (std::size_t j = 0; j < count; ++j) {
      const int k = static_cast<int>(j);
      const double level = protocol::MeterLevelDb(device->energy[side][j], ctx_.Settings());
      bool clipped = false;
      if (auto* bar = ctx_.FindAs<CSliderUI>(Member(side == 0 ? kSliderEnergyInput : kSliderEnergyOutput, k))) {
        const int value = protocol::MeterBarValue(level, bar->GetMinValue(), bar->GetMaxValue());
        // Only a LevelMeterUI holds a clip mark; a plain slider just takes the value, and its
        // label stays in the level colour.
        if (auto* meter = dynamic_cast<controls::LevelMeterUI*>(bar)) {
          meter->ShowLevel(value, now);
          clipped = meter->Clipped(now);
        } else {
          bar->SetValue(value);
        }
      }
      if (CControlUI* label = ctx_.Find(Member(side == 0 ? kLabelEnergyInput : kLabelEnergyOutput, k))) {
        label->SetText(protocol::MeterLevelText(level));
        // The level's text turns red with the bar's clip mark.
        label->SetTextColor(clipped ? kClipText : kLevelText);
      }
    }
  }
}

void EnergyPage::OnPinkNoise(bool play) {
  // Returning true is what lets the write below go out; a store answering false, as the EQ page's
  // selection handlers do, writes nothing.
  EditCurrentDevice(ctx_, {.store = [](DeviceRecord&) { return true; },  // the noise is the device's, not the record's
                           .refresh = {},
                           .write = [&](const DeviceRecord& d) {
                             return protocol::TimerRequestId::PinkNoise(static_cast<std::uint8_t>(d.address),
                                                                        ctx_.StateOf(d).channels.input(), play);
                           }});
}

}  // namespace velmora::console
