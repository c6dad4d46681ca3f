/*
 * Tests a device record's defaults, its bounds-checked table accessors, how preset and device
 * names are cut, record copying, and the device-list helpers that number, select and look up
 * records. Records are either built directly or appended with AppendDiscoveredDevice, which gives
 * addresses in append order starting at 1. CurrentDevice maps a selection number onto the list, or
 * onto the placeholder when the list is empty, and FindDevice looks a record up by address. Each
 * test builds its own records and list, so no state passes between tests.
 */
#include "model/device_record.h"

#include <gtest/gtest.h>

#include "model/device_list.h"

namespace velmora {
namespace {

TEST(DeviceRecord, DefaultsFollowTheRecordTable) {
  // Eight bytes, which ChipIdText prints as upper-case hex pairs joined by single spaces.
  const ChipId chip = {0x01, 0xAB, 0x00, 0xFF, 0x10, 0x20, 0x30, 0x40};
  const DeviceRecord r(3, chip, 4, 2, "Stage left");
  EXPECT_EQ(r.address, 3u);
  EXPECT_EQ(r.channel_count, (std::array<std::uint32_t, 2>{4, 2}));
  EXPECT_EQ(r.ChipIdText(), "01 AB 00 FF 10 20 30 40");
  EXPECT_EQ(r.name, "Stage left");
  EXPECT_EQ(r.current_preset, -1);
  // A freshly built record starts out not in sync.
  EXPECT_FALSE(IsInSync(r.sync));
  // The band counts default to 31 on each side, whatever channel counts were passed in.
  EXPECT_EQ(r.equalizer_band_count, (std::array<std::uint32_t, 2>{31, 31}));
  for (int side = 0; side < 2; ++side) {
    // Tables always hold 8 channels, whatever the device reports.
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(r.EqualizerFrequence(side, c, 0), 20);
      EXPECT_EQ(r.EqualizerFrequence(side, c, 28), 12500);
      EXPECT_EQ(r.EqualizerFrequence(side, c, 29), 15000);
      EXPECT_EQ(r.EqualizerFrequence(side, c, 30), 16000);
      EXPECT_EQ(r.EqualizerQ(side, c, 17), 100);
      EXPECT_EQ(r.EqualizerType(side, c, 5), kEqPeaking);
      EXPECT_EQ(r.FilterFrequence(side, c, kHighPass), 20);
      EXPECT_EQ(r.FilterFrequence(side, c, kLowPass), 20000);
    }
  }
  EXPECT_EQ(r.compressor_ratio[7], 1);
  EXPECT_EQ(r.compressor_release_time[0], 5000);
  EXPECT_EQ(r.compressor_start_time[0], 2500);
  EXPECT_EQ(r.limit_start_gate[3], 200);
  EXPECT_EQ(r.noise_gate_start_time[5], 2500);
  EXPECT_EQ(r.noise_gate_release_time[5], 5000);
  // The router starts as an identity matrix: each input reaches the output with the same index at
  // 100, and no other output.
  for (int i = 0; i < 8; ++i)
    for (int o = 0; o < 8; ++o) EXPECT_EQ(r.router[i][o], i == o ? 100 : 0);

  const DeviceRecord anonymous(1, std::nullopt, 8, 8, "x");
  EXPECT_EQ(anonymous.ChipIdText(), "00 00 00 00 00 00 00 00");
}

TEST(DeviceRecord, AccessorsIgnoreIndicesOutsideTheTables) {
  DeviceRecord r(1, std::nullopt, 8, 8, "d");
  // Each row is a side, channel and band. Each row puts exactly one index outside its table (side
  // 0..1, channel 0..7, band 0..30) and keeps the others valid.
  const int outside[][3] = {{2, 0, 0}, {-1, 0, 0}, {0, 8, 0}, {0, -1, 0}, {0, 0, 31}, {1, 0, -1}};
  for (const auto& i : outside) {
    // The setters drop writes at outside indices, and the getters return 0 or false there, so
    // nothing written in this loop can show up.
    r.SetEqualizerGain(i[0], i[1], i[2], 77);
    r.SetEqualizerEnable(i[0], i[1], i[2], true);
    EXPECT_EQ(r.EqualizerGain(i[0], i[1], i[2]), 0);
    EXPECT_EQ(r.EqualizerFrequence(i[0], i[1], i[2]), 0);
    EXPECT_FALSE(r.EqualizerEnable(i[0], i[1], i[2]));
    // Filter indices are only 0 and 1, so a band of 0 is replaced by 2 to keep the third index
    // outside the filter table as well.
    r.SetFilterSlope(i[0], i[1], i[2] == 0 ? 2 : i[2], 5);
    EXPECT_EQ(r.FilterSlope(i[0], i[1], i[2] == 0 ? 2 : i[2]), 0);
  }
  // The last valid index in every dimension (side 1, channel 7, band 30) does store its value.
  r.SetEqualizerGain(1, 7, 30, -1200);
  EXPECT_EQ(r.EqualizerGain(1, 7, 30), -1200);
  r.SetFilterType(1, 3, kLowPass, 2);
  EXPECT_EQ(r.FilterType(1, 3, kLowPass), 2);
  // Setting the low-pass type leaves the high-pass slot of the same channel at its default of 0.
  EXPECT_EQ(r.FilterType(1, 3, kHighPass), 0);
}

TEST(DeviceRecord, PresetNameKeepsNineteenCharactersAndAZero) {
  DeviceRecord r(1, std::nullopt, 8, 8, "d");
  // The field is 20 bytes, so only the first 19 characters fit and byte 19 holds the terminator.
  r.SetPresetName(2, "ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25 characters
  EXPECT_EQ(r.PresetName(2), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(r.preset_names[2][19], '\0');
  // A shorter name clears the whole field, not just its first bytes.
  r.SetPresetName(2, "Hi");
  EXPECT_EQ(r.PresetName(2), "Hi");
  EXPECT_EQ(r.preset_names[2][2], '\0');  // the old text is cleared
  // Slots run from 0 to 16. Writes outside that range are ignored, and a read there gives an empty
  // name.
  r.SetPresetName(17, "ignored");
  r.SetPresetName(-1, "ignored");
  EXPECT_EQ(r.PresetName(17), "");
  for (int slot = 0; slot < 17; ++slot)
    if (slot != 2) {
      EXPECT_EQ(r.PresetName(slot), "");
    }
}

TEST(DeviceRecord, NameIsCutToTwentyCharacters) {
  const DeviceRecord r(1, std::nullopt, 8, 8, "123456789012345678901234");
  EXPECT_EQ(r.name, "12345678901234567890");
}

TEST(DeviceRecord, CopyCarriesIdentityAndParameters) {
  DeviceRecord a(2, ChipId{1, 2, 3, 4, 5, 6, 7, 8}, 4, 4, "A");
  a.SetEqualizerQ(0, 1, 2, 400);
  a.sync = SyncState::kInSync;
  a.SetPresetName(0, "P0");
  // A copy carries the identity (address, chip id), the parameters, the sync state and the preset
  // names together.
  const DeviceRecord b = a;
  EXPECT_EQ(b.address, 2u);
  EXPECT_EQ(b.chip_id, a.chip_id);
  EXPECT_EQ(b.EqualizerQ(0, 1, 2), 400);
  EXPECT_TRUE(IsInSync(b.sync));
  EXPECT_EQ(b.PresetName(0), "P0");
}

TEST(DeviceList, AddressesFollowScanOrderAndBandCountsAboveTheTablesAreRefused) {
  DeviceList list;
  // An empty band list leaves both sides at the default of 31.
  AppendDiscoveredDevice(list, ChipId{1}, 4, 4, "first", {});
  // Band counts are given per side. 20 is taken for inputs, while 40 is more than the 31-band
  // tables hold, so it is refused and outputs keep 31.
  AppendDiscoveredDevice(list, ChipId{2}, 8, 8, "second", {20, 40});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].address, 1u);
  EXPECT_EQ(list[1].address, 2u);
  EXPECT_EQ(list[1].equalizer_band_count, (std::array<std::uint32_t, 2>{20, 31}));
  EXPECT_EQ(list[0].channel_count, (std::array<std::uint32_t, 2>{4, 4}));
}

TEST(DeviceList, CurrentDeviceIsSelectionPlaceholderOrNone) {
  // The placeholder stands for an offline device: address 0 and the full 8 x 8 channels.
  DeviceRecord placeholder = MakePlaceholderRecord();
  EXPECT_EQ(placeholder.address, 0u);
  EXPECT_EQ(placeholder.name, "offline");
  EXPECT_EQ(placeholder.channel_count, (std::array<std::uint32_t, 2>{8, 8}));

  DeviceList list;
  // With an empty list, selections 0 and 1 both yield the placeholder.
  EXPECT_EQ(CurrentDevice(list, placeholder, 0), &placeholder);
  EXPECT_EQ(CurrentDevice(list, placeholder, 1), &placeholder);

  AppendDiscoveredDevice(list, ChipId{}, 8, 8, "a", {});
  AppendDiscoveredDevice(list, ChipId{}, 8, 8, "b", {});
  // Once records exist, a selection n from 1 to the list size picks list[n - 1]. A selection of 0,
  // a negative one, or one past the end gives null instead of the placeholder.
  EXPECT_EQ(CurrentDevice(list, placeholder, 2), &list[1]);
  EXPECT_EQ(CurrentDevice(list, placeholder, 1), &list[0]);
  for (const std::int64_t none : {0, -1, 3})
    EXPECT_EQ(CurrentDevice(list, placeholder, none), nullptr) << none;
}

TEST(DeviceList, FindDeviceTakesTheLastRecordWithTheAddress) {
  DeviceList list;
  AppendDiscoveredDevice(list, ChipId{}, 8, 8, "a", {});
  AppendDiscoveredDevice(list, ChipId{}, 8, 8, "b", {});
  // Address 2 now appears twice in the list. The lookup returns the later record, and an address
  // no record has gives null.
  list[0].address = 2;
  EXPECT_EQ(FindDevice(list, 2), &list[1]);
  EXPECT_EQ(FindDevice(list, 9), nullptr);
}

}  // namespace
}  // namespace velmora
