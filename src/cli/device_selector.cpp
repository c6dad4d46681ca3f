#include "cli/device_selector.h"

#include <cctype>

#include "cli/args.h"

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
                           std::string& error) {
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
  for (DeviceRecord& r : devices) {
    if (chip ? r.chip_id == *chip : r.name == selector) {
      found = &r;
      ++matches;
    }
  }
  if (matches == 1) return found;
  if (matches == 0)
    error = std::string("no device ") + (chip ? "with chip id " : "named ") + "'" + selector + "'";
  else
    error = std::to_string(matches) + " devices are named '" + selector + "'; name one by its chip id";
  return nullptr;
}

}  // namespace velmora::cli
