#include "model/firmware_target.h"

#include <algorithm>

namespace velmora {

FirmwareTarget CheckFirmwareTarget(const DeviceList& after_rescan, const ChipId& chosen) {
  if (after_rescan.size() != 1) return FirmwareTarget::kNotExactlyOneDevice;
  if (after_rescan.front().chip_id != chosen) return FirmwareTarget::kOtherDevice;
  return FirmwareTarget::kOk;
}

std::string FirmwareTargetText(FirmwareTarget target, std::int32_t language) {
  const bool english = language != 0;
  switch (target) {
    case FirmwareTarget::kOk: return "";
    case FirmwareTarget::kNotExactlyOneDevice:
      return english ? "Only one device can be online when upgrade" : "升级时只能连接一个设备";
    case FirmwareTarget::kOtherDevice:
      return english ? "Is an other devie" : "当前设备不是原来选中的设备";
  }
  return "";
}

int UploadPercent(std::uint64_t blocks_sent, std::uint64_t size) {
  if (size == 0) return 0;
  return static_cast<int>(std::min<std::uint64_t>(blocks_sent * 102400 / size, 100));
}

std::string UploadResultText(bool parameter_image, int result, std::int32_t language) {
  const bool english = language != 0;
  if (result == 0) {
    if (parameter_image) return english ? "Import Parameter Success" : "导入参数成功";
    return english ? "Update Success" : "升级成功";
  }
  if (result == -2) return english ? "Time out" : "超时";
  if (parameter_image) return english ? "Import Parameter Fail" : "导入参数失败";
  return english ? "Update Fail" : "升级失败";
}

}  // namespace velmora
