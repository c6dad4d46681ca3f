// The pure rules behind the file, preset, firmware and copy commands: file
// naming, the preset name rule, the firmware target checks and progress, the
// copy's members and refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/copy_parameters.h"
#include "model/file_names.h"
#include "model/firmware_target.h"
#include "model/parameter_file.h"
#include "model/parameter_file_shape.h"
#include "model/preset_names.h"

namespace velmora {
namespace {

// WithExtension appends the extension unless the typed name already ends in it, compared without
// regard to case. An empty name stays empty, and dots earlier in the name or path do not count as
// an extension.
TEST(FileNames, TheExtensionIsAddedUnlessTheNameEndsInItInAnyCase) {
  const struct {
    const char* typed;
    const char* ext;
    const char* path;
  } cases[] = {
      {"set", ".ini", "set.ini"},         {"set.txt", ".ini", "set.txt.ini"},
      {"SET.INI", ".ini", "SET.INI"},     {"dump.BIN", ".bin", "dump.BIN"},
      {"dump.dat", ".bin", "dump.dat.bin"}, {"./a.b/dump", ".bin", "./a.b/dump.bin"},
      {"x.ini", ".bin", "x.ini.bin"},     {"", ".bin", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithExtension(c.typed, c.ext), c.path) << c.typed;
}

TEST(PresetNames, NineteenCharactersAreAcceptedTwentyRefusedAndBytesMustFitTheField) {
  // The limit is 19 characters, which leaves one byte of the 20-byte field for the terminator.
  EXPECT_TRUE(PresetNameAccepted(std::string(19, 'a')));
  EXPECT_FALSE(PresetNameAccepted(std::string(20, 'a')));
  EXPECT_TRUE(PresetNameAccepted(""));
  // Six characters of three bytes each fit 19 bytes; seven do not, and would
  // be cut in the middle of a character.
  EXPECT_TRUE(PresetNameAccepted("演出演出演出"));
  // Seven of these characters need 21 bytes, more than the field holds.
  EXPECT_FALSE(PresetNameAccepted("演出演出演出演"));
  EXPECT_EQ(PresetNameTooLongText(1), "Name length must less than 20 !");
}

TEST(PresetNames, OnTheWireANameIsItsCodePagesBytesWithinTheField) {
  const struct {
    const char* typed;
    PresetNameCheck check;
    const char* bytes;
  } cases[] = {
      {"Evening", PresetNameCheck::kAccepted, "Evening"},
      {"演出", PresetNameCheck::kAccepted, "\xD1\xDD\xB3\xF6"},
      {"演出演出演出演出演", PresetNameCheck::kAccepted, nullptr},  // 9 characters, 18 bytes
      {"演出演出演出演出演出", PresetNameCheck::kTooLong, nullptr},  // 10 characters, 20 bytes
      {"aaaaaaaaaaaaaaaaaaaa", PresetNameCheck::kTooLong, nullptr},
      {"\xF0\x9F\x8E\xB5 Music", PresetNameCheck::kNotInCodePage, nullptr},  // no place in GBK
  };
  // Each name is converted to the code page given here. The byte count in that code page decides
  // the length check, not the character count, and a character the code page cannot encode refuses
  // the name outright.
  for (const auto& c : cases) {
    const PresetNameWire wire = PresetNameToWire(c.typed, "GBK");
    EXPECT_EQ(wire.check, c.check) << c.typed;
    // Only cases with known bytes compare them; the others check the verdict alone.
    if (c.bytes) {
      EXPECT_EQ(wire.bytes, c.bytes) << c.typed;
    }
  }
}

// Builds a list of 2 x 2 devices, one per tag, with chip ids built from the tags, so the addresses
// run 1, 2, ... in tag order.
DeviceList Line(std::initializer_list<std::uint8_t> chip_tags) {
  DeviceList list;
  for (std::uint8_t tag : chip_tags) AppendDiscoveredDevice(list, ChipId{tag}, 2, 2, "D", {});
  return list;
}

TEST(FirmwareTarget, ExactlyTheChosenDeviceMustBeAloneOnTheLine) {
  const ChipId chosen{7};
  // The line must hold exactly one device, and that device's chip id must be the chosen one. An
  // empty line also counts as not exactly one device.
  EXPECT_EQ(CheckFirmwareTarget(Line({7}), chosen), FirmwareTarget::kOk);
  EXPECT_EQ(CheckFirmwareTarget(Line({7, 8}), chosen), FirmwareTarget::kNotExactlyOneDevice);
  EXPECT_EQ(CheckFirmwareTarget(Line({}), chosen), FirmwareTarget::kNotExactlyOneDevice);
  EXPECT_EQ(CheckFirmwareTarget(Line({8}), chosen), FirmwareTarget::kOtherDevice);
  EXPECT_EQ(FirmwareTargetText(FirmwareTarget::kNotExactlyOneDevice, 1),
            "Only one device can be online when upgrade");
  EXPECT_EQ(FirmwareTargetText(FirmwareTarget::kOtherDevice, 1), "Is an other devie");
}

TEST(FirmwareTarget, ProgressIsBlocksTimes102400OverTheSizeAtMost100) {
  // The percent is blocks x 1024 x 100 / size, capped at 100. For example, 1 block of a 2048-byte
  // file gives 102400 / 2048 = 50.
  EXPECT_EQ(UploadPercent(0, 2048), 0);
  EXPECT_EQ(UploadPercent(1, 2048), 50);
  EXPECT_EQ(UploadPercent(2, 2048), 100);
  // 2 blocks of a 1025-byte file compute to about 199, which is held at 100.
  EXPECT_EQ(UploadPercent(2, 1025), 100);  // the padded last block
  // A size of 0 gives 0 rather than dividing by it.
  EXPECT_EQ(UploadPercent(1, 0), 0);
  // A true first argument words the result as a parameter import, false as a firmware update. The
  // code picks the message: 0 gives success, -2 a time-out, and -6 on an import a failure.
  EXPECT_EQ(UploadResultText(false, 0, 1), "Update Success");
  EXPECT_EQ(UploadResultText(true, -6, 1), "Import Parameter Fail");
  EXPECT_EQ(UploadResultText(false, -2, 1), "Time out");
  // A cancel never reads as a plain failure, nor as success.
  EXPECT_EQ(UploadResultText(false, kUploadCancelled, 1),
            "Update cancelled: the device was not updated and stays in its boot loader until firmware is sent to "
            "it whole");
  EXPECT_EQ(UploadResultText(true, kUploadCancelled, 1), "Import cancelled: the device did not take the parameter image");
}

// A record whose every member differs from a fresh one's.
DeviceRecord Marked(std::uint32_t address, std::uint8_t tag, std::uint32_t inputs, std::uint32_t outputs) {
  // Fills every table of the record with values derived from the tag, so a copy can be checked
  // member by member, and records with different tags differ in each checked member.
  DeviceRecord r(address, ChipId{tag}, inputs, outputs, "Dev" + std::to_string(tag));
  for (int side : {0, 1})
    for (int c = 0; c < 8; ++c) {
      const auto s = static_cast<std::size_t>(side);
      const auto ch = static_cast<std::size_t>(c);
      r.gain[s][ch] = tag * 10 + c;
      r.mute[s][ch] = true;
      r.delay[s][ch] = tag + c;
      r.delay_enable[s][ch] = true;
      r.polarity[s][ch] = true;
      for (int b = 0; b < 31; ++b) {
        r.SetEqualizerGain(side, c, b, tag + b);
        r.SetEqualizerEnable(side, c, b, true);
        r.SetEqualizerType(side, c, b, 6);
        r.SetEqualizerQ(side, c, b, 200 + tag);
        r.SetEqualizerFrequence(side, c, b, 1000 + tag);
      }
      for (int f : {0, 1}) {
        r.SetFilterEnable(side, c, f, true);
        r.SetFilterFrequence(side, c, f, 500 + tag);
        r.SetFilterSlope(side, c, f, 3);
        r.SetFilterType(side, c, f, 1);
      }
      r.compressor_ratio[ch] = tag;
      r.compressor_enable[ch] = true;
      r.limit_start_gate[ch] = tag;
      r.limit_enable[ch] = true;
      r.noise_gate_start_gate[ch] = tag;
      r.noise_gate_release_time[ch] = tag;
      r.noise_gate_enable[ch] = true;
      for (int o = 0; o < 8; ++o) {
        r.router[ch][static_cast<std::size_t>(o)] = tag;
        r.router_enable[ch][static_cast<std::size_t>(o)] = true;
      }
    }
  // All 17 preset slots are named, so a copy that carried them over would show.
  for (int slot = 0; slot < 17; ++slot) r.SetPresetName(slot, "P" + std::to_string(tag));
  r.current_preset = tag;
  r.sync = SyncState::kInSync;
  return r;
}

TEST(CopyParameters, CopiesTheTablesMembersAndKeepsMatrixIdentityPresetsAndInputFilters) {
  // The source has 4 inputs and 2 outputs, while the destination has 2 inputs and 4 outputs, so
  // neither record's counts cover the other's.
  const DeviceRecord source = Marked(1, 1, 4, 2);
  DeviceRecord dest(2, ChipId{2}, 2, 4, "Stage left");
  // The destination's own router entries and preset are set so the test can show that they survive
  // the copy.
  dest.router[0][1] = 77;
  dest.router_enable[1][0] = true;
  dest.SetPresetName(3, "Mine");
  dest.current_preset = 5;
  const DeviceRecord before = dest;
  CopyParameters(dest, source);

  // The larger count of each side: inputs 4, outputs 4.
  EXPECT_EQ(dest.gain[0][3], source.gain[0][3]);
  // Output channel 3 exists only in the destination, yet it is copied, because the larger of the
  // two output counts applies.
  EXPECT_EQ(dest.gain[1][3], source.gain[1][3]);
  EXPECT_EQ(dest.gain[0][4], before.gain[0][4]);  // beyond both counts
  EXPECT_EQ(dest.EqualizerGain(1, 3, 30), source.EqualizerGain(1, 3, 30));
  // Channels 0 to 3 on both sides take the source's band types, while channels 4 to 7 keep the
  // destination's.
  EXPECT_EQ(dest.equalizer_type, [&] {
    auto t = before.equalizer_type;
    for (int s : {0, 1})
      for (int c = 0; c < 4; ++c) t[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)] =
          source.equalizer_type[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)];
    return t;
  }());
  EXPECT_EQ(dest.FilterFrequence(1, 2, 1), source.FilterFrequence(1, 2, 1));
  EXPECT_EQ(dest.compressor_ratio[3], source.compressor_ratio[3]);
  // Marked sets every enable, so a true value here can only come from the source.
  EXPECT_EQ(dest.limit_enable[3], true);
  EXPECT_EQ(dest.noise_gate_start_gate[3], source.noise_gate_start_gate[3]);
  EXPECT_EQ(dest.noise_gate_release_time[3], source.noise_gate_release_time[3]);
  // The delay switches are copied for channels 0 to 3 on both sides and left alone beyond them.
  EXPECT_EQ(dest.delay_enable, [&] {
    auto t = before.delay_enable;
    for (int s : {0, 1})
      for (int c = 0; c < 4; ++c) t[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)] = true;
    return t;
  }());

  // Not copied.
  EXPECT_EQ(dest.router, before.router);
  EXPECT_EQ(dest.router_enable, before.router_enable);
  EXPECT_EQ(dest.name, "Stage left");
  EXPECT_EQ(dest.chip_id, before.chip_id);
  EXPECT_EQ(dest.preset_names, before.preset_names);
  EXPECT_EQ(dest.current_preset, 5);
  EXPECT_EQ(dest.address, 2u);
  EXPECT_EQ(dest.channel_count, before.channel_count);
  // The source's in-sync state is not carried over; the destination stays not read.
  EXPECT_EQ(dest.sync, SyncState::kNotRead);
  EXPECT_EQ(dest.FilterFrequence(0, 1, 0), before.FilterFrequence(0, 1, 0));  // input-side filters
  EXPECT_EQ(dest.FilterEnable(0, 1, 1), before.FilterEnable(0, 1, 1));

  // Copying a record onto itself leaves it unchanged.
  DeviceRecord self = source;
  CopyParameters(self, self);
  EXPECT_EQ(self.gain, source.gain);
}

TEST(CopyParameters, RefusalsComeInTheCommandsOrderAndDestinationsAscendOnce) {
  DeviceList devices;
  // The refusals are tested in order: no devices, then an unknown source, then no target other
  // than the source, then a source not in sync. Since the {1} case gives no valid target while the
  // source is also out of sync, the target check comes before the sync check.
  EXPECT_EQ(PlanCopy(devices, 1, {2}).refusal, CopyRefusal::kNoDevice);
  devices = Line({1, 2, 3, 4});
  EXPECT_EQ(PlanCopy(devices, 9, {2}).refusal, CopyRefusal::kInvalidSource);
  EXPECT_EQ(PlanCopy(devices, 1, {1}).refusal, CopyRefusal::kNoValidTarget);
  EXPECT_EQ(PlanCopy(devices, 1, {}).refusal, CopyRefusal::kNoValidTarget);
  EXPECT_EQ(PlanCopy(devices, 1, {2}).refusal, CopyRefusal::kSourceNotSynchronized);
  EXPECT_EQ(CopyRefusalText(CopyRefusal::kSourceNotSynchronized, 1), "Synchronize From Device First");
  EXPECT_EQ(CopyRefusalText(CopyRefusal::kNoValidTarget, 1), "Have None valid Target");
  EXPECT_EQ(CopyRefusalText(CopyRefusal::kInvalidSource, 1), "Invalid Source");

  devices[0].sync = SyncState::kInSync;
  devices[3].sync = SyncState::kInSync;
  // Worked example: from {4, 1, 2, 9, 2}, the source 1 and the unknown 9 are dropped, and the
  // duplicate 2 is kept once in ascending order, giving {2, 4}. Record 2 is not in sync, so it is
  // also listed as unread.
  const CopyPlan plan = PlanCopy(devices, 1, {4, 1, 2, 9, 2});
  EXPECT_EQ(plan.refusal, CopyRefusal::kNone);
  EXPECT_EQ(plan.destinations, (std::vector<std::uint32_t>{2, 4}));  // 9 has no record
  EXPECT_EQ(plan.unread_destinations, (std::vector<std::uint32_t>{2}));
}

TEST(ParameterFileShape, TheFilesChannelsMustBeTheDevicesOnBothSides) {
  const auto path = std::filesystem::temp_directory_path() / "velmora-shape-test.ini";
  const DeviceRecord written(1, std::nullopt, 4, 2, "x");
  // The record is written as a 4 x 2 file, and the shape read back reports those same 4 inputs and
  // 2 outputs.
  ASSERT_TRUE(WriteParameterFile(&written, path).ok);
  std::string error;
  const auto shape = ReadParameterFileShape(path, error);
  ASSERT_TRUE(shape) << error;
  EXPECT_EQ(shape->inputs, 4u);
  EXPECT_EQ(shape->outputs, 2u);
  EXPECT_TRUE(ShapeFitsDevice(*shape, DeviceRecord(2, std::nullopt, 4, 2, "y")));
  // Both sides must match the device, so a device of 8 x 8 or 2 x 2 is refused.
  EXPECT_FALSE(ShapeFitsDevice(*shape, DeviceRecord(2, std::nullopt, 8, 8, "y")));
  EXPECT_FALSE(ShapeFitsDevice(*shape, DeviceRecord(2, std::nullopt, 2, 2, "y")));
  EXPECT_EQ(ShapeMismatchText(*shape, DeviceRecord(2, std::nullopt, 8, 8, "y")),
            "the file holds 4 inputs x 2 outputs, the device has 8 x 8");

  // An ini file without the parameter sections is refused with an error saying it is not a
  // parameter file.
  std::ofstream(path) << "[settings]\nkey=1\n";
  EXPECT_FALSE(ReadParameterFileShape(path, error));
  EXPECT_NE(error.find("not a parameter file"), std::string::npos);
  std::filesystem::remove(path);
  // A file that no longer exists is refused as well.
  EXPECT_FALSE(ReadParameterFileShape(path, error));
}

}  // namespace
}  // namespace velmora
