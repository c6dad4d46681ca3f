#include "cli/device_selector.h"

#include <cctype>
#include <vector>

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
  const auto chip = ParseChipId(selector);
  // A selector the code page cannot carry can only be the device's bytes as
  // they are (a name given raw by a script that read them off the line).
  const std::string wire = EncodeWireText(selector, code_page).value_or(selector);
  std::vector<DeviceRecord*> by_chip, by_name;
  for (DeviceRecord& r : devices) {
    if (chip && r.chip_id == *chip) by_chip.push_back(&r);
    if (r.name == wire) by_name.push_back(&r);
  }
  const std::string shown = EscapeControls(selector);
  const auto named = [&](const DeviceRecord& r) {
    return "device " + std::to_string(r.address) + " (" + ShownName(r, code_page) + ", " + r.ChipIdText() + ")";
  };
  // Sixteen hexadecimal digits may be one device's chip id and another's
  // name: either guess could send to the wrong device.
  if (!by_chip.empty() && !by_name.empty() && by_chip.front() != by_name.front()) {
    error = "'" + shown + "' is the chip id of " + named(*by_chip.front()) + " and the name of " +
            named(*by_name.front()) + "; give the address (--address N) instead";
    return nullptr;
  }
  const std::vector<DeviceRecord*>& found = by_chip.empty() ? by_name : by_chip;
  if (found.size() == 1) return found.front();
  if (found.empty())
    error = std::string("no device ") + (chip ? "with chip id or name " : "named ") + "'" + shown + "'";
  else
    error = std::to_string(found.size()) + " devices are " + (by_chip.empty() ? "named" : "of chip id") + " '" +
            shown + "'; name one by its " + (by_chip.empty() ? "chip id" : "address");
  return nullptr;
}

}  // namespace velmora::cli
