#include "model/preset_names.h"

#include "model/device_record.h"

namespace velmora {

namespace {
// Characters of a UTF-8 text: every byte that does not continue a sequence.
std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}
}  // namespace

bool PresetNameAccepted(std::string_view text) {
  return Characters(text) < kPresetNameRefusedFrom && text.size() <= kPresetNameMax &&
         text.find('\0') == std::string_view::npos;
}

std::string PresetNameTooLongText(std::int32_t language) {
  return language != 0 ? "Name length must less than 20 !" : "名字长度必须小于20个字符！";
}

}  // namespace velmora
