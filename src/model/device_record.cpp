/*
 * Builds device records with their default values and gives indexed access to their equalizer,
 * filter, preset-name and routing tables. Channel counts are stored as given; ChannelsInTables
 * clamps them to the table size, and the routing helpers use it so they touch only the cells a
 * record's counts reach.
 */
#include "model/device_record.h"

#include <algorithm>
#include <cstdio>

#include "model/table_access.h"

namespace velmora {

// Channel counts are stored unclamped. The chip id is written only when one is given, and the name
// goes through SetName, so it is cut to kDeviceNameMax.
DeviceRecord::DeviceRecord(std::uint32_t address_, std::optional<ChipId> chip, std::uint32_t inputs,
                           std::uint32_t outputs, std::string_view name_)
    : address(address_), channel_count{inputs, outputs} {
  if (chip) chip_id = *chip;
  SetName(name_);
  compressor_ratio.fill(1);
  compressor_release_time.fill(5000);
  compressor_start_time.fill(2500);
  limit_release_time.fill(5000);
  limit_start_gate.fill(200);
  noise_gate_release_time.fill(5000);
  noise_gate_start_time.fill(2500);
  for (std::size_t side = 0; side < kSides; ++side) {
    for (std::size_t c = 0; c < kChannels; ++c) {
      equalizer_frequence[side][c] = kDefaultEqFrequencies;
      equalizer_q[side][c].fill(100);
      equalizer_type[side][c].fill(kEqPeaking);
      filter_frequence[side][c] = {20, 20000};
    }
  }
  // Every diagonal router cell gets 100 across all kChannels rows, whatever the record's own
  // channel counts.
  for (std::size_t i = 0; i < kChannels; ++i) router[i][i] = 100;
}

// The equalizer getters and setters pass side, channel and band straight to TableGet and TableSet
// on the matching table.
std::int32_t DeviceRecord::EqualizerFrequence(int s, int c, int b) const {
  return TableGet(equalizer_frequence, s, c, b);
}
std::int32_t DeviceRecord::EqualizerGain(int s, int c, int b) const {
  return TableGet(equalizer_gain, s, c, b);
}
std::int32_t DeviceRecord::EqualizerQ(int s, int c, int b) const {
  return TableGet(equalizer_q, s, c, b);
}
std::int32_t DeviceRecord::EqualizerType(int s, int c, int b) const {
  return TableGet(equalizer_type, s, c, b);
}
bool DeviceRecord::EqualizerEnable(int s, int c, int b) const {
  return TableGet(equalizer_enable, s, c, b);
}
void DeviceRecord::SetEqualizerFrequence(int s, int c, int b, std::int32_t v) {
  TableSet(equalizer_frequence, s, c, b, v);
}
void DeviceRecord::SetEqualizerGain(int s, int c, int b, std::int32_t v) {
  TableSet(equalizer_gain, s, c, b, v);
}
void DeviceRecord::SetEqualizerQ(int s, int c, int b, std::int32_t v) {
  TableSet(equalizer_q, s, c, b, v);
}
void DeviceRecord::SetEqualizerType(int s, int c, int b, std::int32_t v) {
  TableSet(equalizer_type, s, c, b, v);
}
void DeviceRecord::SetEqualizerEnable(int s, int c, int b, bool v) {
  TableSet(equalizer_enable, s, c, b, v);
}

// The filter accessors work the same way, with f choosing one of the two filters of a channel.
std::int32_t DeviceRecord::FilterFrequence(int s, int c, int f) const {
  return TableGet(filter_frequence, s, c, f);
}
std::int32_t DeviceRecord::FilterSlope(int s, int c, int f) const {
  return TableGet(filter_slope, s, c, f);
}
std::int32_t DeviceRecord::FilterType(int s, int c, int f) const {
  return TableGet(filter_type, s, c, f);
}
bool DeviceRecord::FilterEnable(int s, int c, int f) const {
  return TableGet(filter_enable, s, c, f);
}
void DeviceRecord::SetFilterFrequence(int s, int c, int f, std::int32_t v) {
  TableSet(filter_frequence, s, c, f, v);
}
void DeviceRecord::SetFilterSlope(int s, int c, int f, std::int32_t v) {
  TableSet(filter_slope, s, c, f, v);
}
void DeviceRecord::SetFilterType(int s, int c, int f, std::int32_t v) {
  TableSet(filter_type, s, c, f, v);
}
void DeviceRecord::SetFilterEnable(int s, int c, int f, bool v) {
  TableSet(filter_enable, s, c, f, v);
}

void DeviceRecord::SetPresetName(int slot, std::string_view text) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kPresetSlots) return;
  auto& field = preset_names[static_cast<std::size_t>(slot)];
  // The field is zeroed first, so a shorter name leaves no bytes of the previous one.
  field.fill(0);
  // Cut at the first zero byte or at kPresetNameMax, whichever comes first. find returns npos when
  // there is no zero, so min picks the limit; "Hall" followed by a zero and more bytes stores
  // "Hall".
  text = text.substr(0, std::min(text.find('\0'), kPresetNameMax));
  std::copy(text.begin(), text.end(), field.begin());
}

std::string DeviceRecord::PresetName(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kPresetSlots) return {};
  const auto& field = preset_names[static_cast<std::size_t>(slot)];
  // Reads up to the first zero, or the whole field when there is none.
  return std::string(field.begin(), std::find(field.begin(), field.end(), '\0'));
}

void DeviceRecord::SetName(std::string_view text) {
  name = std::string(text.substr(0, kDeviceNameMax));
}

std::string DeviceRecord::ChipIdText() const {
  // Three bytes per chip-id byte: with eight bytes, the 23 characters of hex pairs and spaces plus
  // the terminating zero fill all 24.
  char text[3 * kChipIdSize] = {};
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X %02X %02X", chip_id[0],
                chip_id[1], chip_id[2], chip_id[3], chip_id[4], chip_id[5], chip_id[6], chip_id[7]);
  return text;
}

std::size_t ChannelsInTables(const DeviceRecord& record, int side) {
  // A side other than 0 or 1 yields 0, so callers loop over nothing.
  if (side < 0 || side > 1) return 0;
  return std::min<std::size_t>(record.channel_count[static_cast<std::size_t>(side)], kChannels);
}

namespace {

void SetRouting(DeviceRecord& record, bool diagonal) {
  const std::size_t inputs = ChannelsInTables(record, 0);
  const std::size_t outputs = ChannelsInTables(record, 1);
  for (std::size_t i = 0; i < inputs; ++i)
    for (std::size_t o = 0; o < outputs; ++o) {
      // With 2 inputs and 4 outputs, cells [0][0] and [1][1] become 100 and enabled, and the other
      // six cells in those rows become 0 and disabled. Rows and columns past the counts keep their
      // values.
      const bool on = diagonal && i == o;
      record.router[i][o] = on ? 100 : 0;
      record.router_enable[i][o] = on;
    }
}

}  // namespace

void SetStraightThroughRouting(DeviceRecord& record) { SetRouting(record, true); }
void ClearRouting(DeviceRecord& record) { SetRouting(record, false); }

}  // namespace velmora
