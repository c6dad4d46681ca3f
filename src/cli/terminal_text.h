#pragma once
// Text from the devices on the technician's terminal. Device and preset names
// are bytes in the devices' code page, and a device can hold any bytes in them:
// printed raw they show as mojibake, and escape sequences among them would
// recolour the terminal or retitle its window. They are decoded as the window
// decodes them and control characters are shown escaped.

#include <string>
#include <string_view>

#include "model/device_record.h"

namespace velmora::cli {

// UTF-8 text with every control character (C0, DEL, C1) written as \xHH, so
// that it can neither move the cursor nor start an escape sequence, nor split
// a tab-separated line. Bytes that are not UTF-8 are escaped the same way.
std::string EscapeControls(std::string_view utf8);

// Wire bytes in `code_page`, decoded and escaped for a terminal.
std::string ShownWireText(std::string_view bytes, const std::string& code_page);

// The device's name as the window shows it, escaped for a terminal.
std::string ShownName(const DeviceRecord& device, const std::string& code_page);

}  // namespace velmora::cli
