#pragma once
// The rule for a preset's name as the user types it: fewer than 20
// characters. The name field on the device holds 19 bytes, so a name whose
// bytes do not fit is refused as well rather than cut in the middle of a
// character.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::size_t kPresetNameRefusedFrom = 20;  // characters

// True when `text` may become a preset's name.
bool PresetNameAccepted(std::string_view text);

// "Name length must less than 20 !" (`language` 1 English, 0 Chinese).
std::string PresetNameTooLongText(std::int32_t language);

}  // namespace velmora
