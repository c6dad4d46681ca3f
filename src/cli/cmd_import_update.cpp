// velmora-cli import and update: an image sent with YMODEM to one device,
// found by a scan. import sends a parameter image to the device named;
// update sends firmware, and only when the scan finds exactly one device on
// the line and it is the one named, so firmware never reaches another one.
#include <cstdio>

#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/device_selector.h"
#include "cli/flow_command.h"
#include "cli/upload_job.h"
#include "model/firmware_target.h"

namespace velmora::cli {

namespace {

int Finish(int result) {
  if (result == upload_result::kCancelled) return kExitInterrupted;
  return result == upload_result::kSent ? kExitOk : kExitFailed;
}

}  // namespace

int RunImport(int argc, char** argv) {
  const Command* self = FindCommand("import");
  const ParseResult parsed = ParseArgs(argc, argv, 1, ScanOptions({{"address"}, {}}));
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  std::string error;
  const auto address = ReadAddress(parsed.args, error);
  if (!address) return UsageError(self, error);
  if (parsed.args.positionals.size() != 1) return UsageError(self, "name exactly one FILE");
  if (!ReadExpected(parsed.args, error)) return UsageError(self, error);  // before the file is looked at
  const std::string file = parsed.args.positionals[0];
  if (!CheckingOnly() && !ImageReadable(file)) return kExitFailed;  // a batch's earlier line may make it

  int exit = kExitOk;
  auto line = OpenAndScan(self, parsed.args, exit);
  if (!line) return exit;
  const DeviceRecord* device = line->session->DeviceAt(*address);
  if (!device) return kExitFailed;
  return Finish(RunUploadJob(*line->uart, file, static_cast<std::uint8_t>(device->address),
                             UploadKind::kParameters, kLanguageEnglish));
}

int RunUpdate(int argc, char** argv) {
  const Command* self = FindCommand("update");
  // No --expect: the check that the device is alone on the line needs the
  // whole scan time.
  KnownOptions options = ScanOptions({{"address"}, {}});
  options.with_value.erase("expect");
  const ParseResult parsed = ParseArgs(argc, argv, 1, options);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  std::string error;
  const auto address = ReadAddress(parsed.args, error);
  if (!address) return UsageError(self, error);
  if (parsed.args.positionals.size() != 1) return UsageError(self, "name exactly one FILE");
  const std::string file = parsed.args.positionals[0];
  if (!CheckingOnly() && !ImageReadable(file)) return kExitFailed;  // a batch's earlier line may make it

  int exit = kExitOk;
  auto line = OpenAndScan(self, parsed.args, exit);
  if (!line) return exit;
  DeviceList& devices = line->session->devices();
  // The device meant: a chip id given is the chip wanted, whatever the scan
  // found; a name or an address is looked up in this scan.
  ChipId chosen{};
  bool known = false;
  const auto selector = parsed.args.value("device");
  if (const auto chip = selector ? ParseChipId(*selector) : std::nullopt) {
    chosen = *chip;
    known = true;
  } else if (selector) {
    std::string ignored;
    if (const DeviceRecord* r = SelectDevice(devices, *selector, false, line->session->settings().config_code_page, ignored)) {
      chosen = r->chip_id;
      known = true;
    }
  } else if (const DeviceRecord* r = FindDevice(devices, static_cast<std::uint32_t>(*address))) {
    chosen = r->chip_id;
    known = true;
  }
  FirmwareTarget check = CheckFirmwareTarget(devices, chosen);
  if (check == FirmwareTarget::kOk && !known) check = FirmwareTarget::kOtherDevice;
  if (check != FirmwareTarget::kOk) {
    std::fprintf(Err(), "velmora-cli: %s\n", FirmwareTargetText(check, kLanguageEnglish).c_str());
    return kExitRefused;
  }
  return Finish(RunUploadJob(*line->uart, file, static_cast<std::uint8_t>(devices.front().address),
                             UploadKind::kFirmware, kLanguageEnglish));
}

}  // namespace velmora::cli
