/*
 * Checks preset names against a character limit, a byte limit and the device's code page, and
 * supplies the messages for the two refusals.
 */
#include "model/preset_names.h"

#include "model/device_record.h"
#include "model/texts.h"
#include "model/wire_text.h"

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
  // This test measures the UTF-8 bytes, while PresetNameToWire measures the code-page bytes.
  return Characters(text) < kPresetNameRefusedFrom && text.size() <= kPresetNameMax &&
         text.find('\0') == std::string_view::npos;
}

PresetNameWire PresetNameToWire(std::string_view text, const std::string& code_page) {
  // The character and NUL checks come before encoding, and a NUL is reported as too long.
  if (Characters(text) >= kPresetNameRefusedFrom || text.find('\0') != std::string_view::npos)
    return {PresetNameCheck::kTooLong, {}};
  std::optional<std::string> bytes = EncodeWireText(text, code_page);
  if (!bytes) return {PresetNameCheck::kNotInCodePage, {}};
  if (bytes->size() > kPresetNameMax) return {PresetNameCheck::kTooLong, {}};
  return {PresetNameCheck::kAccepted, std::move(*bytes)};
}

std::string PresetNameNotInCodePageText(std::int32_t language, const std::string& code_page) {
  return Fill(Text(language, texts::kNameNotInCodePage), {code_page});
}

std::string PresetNameTooLongText(std::int32_t language) {
  return Text(language, texts::kPresetNameTooLong);
}

}  // namespace velmora
