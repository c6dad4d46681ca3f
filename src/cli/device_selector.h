#pragma once
// Which device a command means. Addresses follow the order in which devices
// win the line during a scan, so they change from one run to the next; a
// chip id ("0123456789ABCDEF" or "01 23 45 67 89 AB CD EF") or a device name
// ("Stage left") names the same device every time.

#include <optional>
#include <string>

#include "model/device_list.h"

namespace velmora::cli {

// Sixteen hexadecimal digits, blanks, ':' and '-' between them allowed.
std::optional<ChipId> ParseChipId(const std::string& text);

// The device `selector` names: a chip id, else a name. The name is typed in
// UTF-8 and the devices hold theirs in `code_page` (as the window writes
// them): it is encoded before it is compared, so a Chinese name typed on the
// command line finds the device the console gave it. With `allow_address`,
// a number 1..255 is an address first. Null with `error` set when no device
// or more than one matches; the error quotes the selector with its control
// characters escaped.
DeviceRecord* SelectDevice(DeviceList& devices, const std::string& selector, bool allow_address,
                           const std::string& code_page, std::string& error);

}  // namespace velmora::cli
