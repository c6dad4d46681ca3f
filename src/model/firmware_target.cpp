/*
 * Checks that the rescan before a firmware upload found only the chosen device. It also turns the
 * upload's progress and result code into text in the selected language.
 */
#include "model/firmware_target.h"

#include <algorithm>

#include "model/texts.h"

namespace velmora {

FirmwareTarget CheckFirmwareTarget(const DeviceList& after_rescan, const ChipId& chosen) {
  if (after_rescan.size() != 1) return FirmwareTarget::kNotExactlyOneDevice;
  if (after_rescan.front().chip_id != chosen) return FirmwareTarget::kOtherDevice;
  return FirmwareTarget::kOk;
}

std::string FirmwareTargetText(FirmwareTarget target, std::int32_t language) {
  switch (target) {
    case FirmwareTarget::kOk: return "";
    case FirmwareTarget::kNotExactlyOneDevice: return Text(language, texts::kOnlyOneDeviceForUpgrade);
    case FirmwareTarget::kOtherDevice: return Text(language, texts::kAnotherDevice);
  }
  return "";
}

int UploadPercent(std::uint64_t blocks_sent, std::uint64_t size) {
  if (size == 0) return 0;
  // With 50 blocks sent of a 102400-byte image the percent is 50; it is capped at 100 once blocks
  // x 102400 passes size.
  return static_cast<int>(std::min<std::uint64_t>(blocks_sent * 102400 / size, 100));
}

std::string UploadResultText(bool parameter_image, int result, std::int32_t language) {
  if (result == 0) return Text(language, parameter_image ? texts::kImportSuccess : texts::kUpdateSuccess);
  if (result == -2) return Text(language, texts::kUploadTimeOut);
  // A cancel gets its own message; any other nonzero code except -2 reads as a failure.
  if (result == kUploadCancelled)
    return Text(language, parameter_image ? texts::kImportCancelled : texts::kUpdateCancelled);
  return Text(language, parameter_image ? texts::kImportFail : texts::kUpdateFail);
}

}  // namespace velmora
