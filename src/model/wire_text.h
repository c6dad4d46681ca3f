#pragma once
// Text on the line: device and preset names are bytes in the code page of the
// console that named them. Consoles on Chinese Windows systems write GBK (code
// page 936); English names are plain ASCII, which reads the same in GBK. The
// console shows and edits them as UTF-8 and converts at the edge, with iconv.
// The code page is a setting (config_code_page in the main layout) for sites
// whose devices were named in another one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr char kDefaultWireCodePage[] = "GBK";

// The bytes as UTF-8. A sequence that is not valid in the code page becomes
// U+FFFD; an incomplete character at the end (a name cut by an older console)
// is dropped. An unknown code page decodes as Latin-1, byte by byte.
std::string DecodeWireText(std::string_view bytes, const std::string& code_page);

// UTF-8 text as bytes of the code page; nothing when a character has no place
// in it, the text is not UTF-8 or the code page is unknown.
std::optional<std::string> EncodeWireText(std::string_view utf8, const std::string& code_page);

// The encoded bytes cut to at most `max_bytes`, always between two characters.
std::string CutWireText(std::string_view bytes, std::size_t max_bytes, const std::string& code_page);

// Whether iconv knows the code page.
bool IsKnownCodePage(const std::string& code_page);

}  // namespace velmora
