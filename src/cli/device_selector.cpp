#include "cli/device_selector.h"

#include <cctype>

#include "cli/args.h"
#include "cli/terminal_text.h"
#include "model/wire_text.h"

namespace velmora::cli {

std::optional<ChipId> ParseChipId(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    else if (c != ' ' && c != ':' && c != '-') return std::nullopt;
  }
  if (digits.size() != 2 * kChipIdSize) return std::nullopt;
  ChipId chip{};
  for (std::size_t i = 0; i < kChipIdSize; ++i)
    chip[i] = static_cast<std::uint8_t>(std::stoul(digits.substr(2 * i, 2), nullptr, 16));
  return chip;
}

DeviceRecord* SelectDevice(DeviceList& devices, const std::string& selector, bool allow_address,
                           const std::string& code_page, std::string& error) {
  if (allow_address) {
    if (const auto address = ParseNumber(selector, 1, 255)) {
      if (DeviceRecord* r = FindDevice(devices, static_cast<std::uint32_t>(*address))) return r;
      error = "no device at address " + selector;
      return nullptr;
    }
  }
  DeviceRecord* found = nullptr;
  int matches = 0;
  const auto chip = ParseChipId(selector);
  // A selector the code page cannot carry can only be the device's bytes as
  // they are (a name given raw by a script that read them off the line).
  const std::string wire = EncodeWireText(selector, code_page).value_or(selector);
  for (DeviceRecord& r : devices) {
    if (chip ? r.chip_id == *chip : r.name == wire) {
      found = &r;
      ++matches;
    }
  }
  if (matches == 1) return found;
  const std::string shown = EscapeControls(selector);
  if (matches == 0)
    error = std::string("no device ") + (chip ? "with chip id " : "named ") + "'" + shown + "'";
  else
    error = std::to_string(matches) + " devices are named '" + shown + "'; name one by its chip id";
  return nullptr;
}

}  // namespace velmora::cli
