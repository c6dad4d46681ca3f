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

enum class PresetNameCheck { kAccepted, kTooLong, kNotInCodePage };
struct PresetNameWire {
  PresetNameCheck check = PresetNameCheck::kAccepted;
  std::string bytes;  // the name as the device stores it, when accepted
};
// The name the user typed (UTF-8) as the bytes of the wire's code page (see
// model/wire_text.h): fewer than 20 characters, and bytes that fit the field.
PresetNameWire PresetNameToWire(std::string_view text, const std::string& code_page);

// "Name length must less than 20 !" (`language` 1 English, 0 Chinese).
std::string PresetNameTooLongText(std::int32_t language);
// The refusal of a name with characters the code page cannot carry.
std::string PresetNameNotInCodePageText(std::int32_t language, const std::string& code_page);

}  // namespace velmora
