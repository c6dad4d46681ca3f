#pragma once
// The checks before a firmware update and the progress it shows. The line is
// scanned again just before the upload: exactly one device may answer, and it
// must carry the chip id of the device the user chose, so that firmware never
// reaches another device.

#include <cstdint>
#include <string>

#include "model/device_list.h"

namespace velmora {

enum class FirmwareTarget {
  kOk,
  kNotExactlyOneDevice,  // "Only one device can be online when upgrade"
  kOtherDevice,          // "Is an other devie"
};

// `after_rescan`: the list the rescan built; `chosen`: the chip id of the
// device selected before it.
FirmwareTarget CheckFirmwareTarget(const DeviceList& after_rescan, const ChipId& chosen);

// The message of a refusal, empty for kOk (`language` 1 English, 0 Chinese).
std::string FirmwareTargetText(FirmwareTarget target, std::int32_t language);

// blocks x 102400 / size, at most 100 (0 for an empty image).
int UploadPercent(std::uint64_t blocks_sent, std::uint64_t size);

// The result code of an upload the user cancelled (upload_result::kCancelled
// of the link layer, which the model does not see).
inline constexpr int kUploadCancelled = -8;

// The result box of an upload: "Update Success" / "Import Parameter Success",
// "Time out" for -2, what a cancel left for kUploadCancelled, "Update Fail" /
// "Import Parameter Fail" otherwise.
std::string UploadResultText(bool parameter_image, int result, std::int32_t language);

}  // namespace velmora
