/*
 * Makes text fit to print on a terminal. EscapeControls walks UTF-8 one sequence at a time,
 * keeping printable sequences and writing control characters and malformed bytes as \xHH. The two
 * Shown functions decode the device's bytes first and then escape them.
 */
#include "cli/terminal_text.h"

#include <cstdio>

#include "model/wire_text.h"

namespace velmora::cli {

namespace {

void AppendEscaped(std::string& out, unsigned value) {
  char text[8];
  // Only the low byte is written, so the output is four characters: 0x1B gives "\x1B".
  std::snprintf(text, sizeof text, "\\x%02X", value & 0xFFu);
  out += text;
}

// The length of a well-formed UTF-8 sequence at `at`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  if (lead < 0x80) return 1;
  // Lead bytes C0, C1 and F5..FF, like stray continuation bytes 0x80..0xBF, never start a valid
  // sequence and give 0.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  // A sequence cut off by the end of the text counts as malformed.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

std::string EscapeControls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = SequenceLength(utf8, i);
    if (length == 0) {  // not UTF-8: shown as the byte it is
      AppendEscaped(out, lead);
      ++i;
      continue;
    }
    // C1 controls U+0080..U+009F are encoded as C2 80..C2 9F; only their second byte is shown, so
    // U+009B prints as \x9B.
    if (length == 1 && (lead < 0x20 || lead == 0x7F)) {
      AppendEscaped(out, lead);
    } else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      AppendEscaped(out, static_cast<unsigned char>(utf8[i + 1]));  // C1: U+0080..U+009F
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string ShownWireText(std::string_view bytes, const std::string& code_page) {
  return EscapeControls(DecodeWireText(bytes, code_page));
}

std::string ShownName(const DeviceRecord& device, const std::string& code_page) {
  return ShownWireText(device.name, code_page);
}

}  // namespace velmora::cli
