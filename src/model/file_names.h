#pragma once
// The names the save commands give their files: a name typed without the
// command's extension gets it appended ("set.txt" becomes "set.txt.ini"),
// while one that already ends in it, in any case, is kept ("SET.INI").

#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kParameterFileExtension = ".ini";
inline constexpr std::string_view kEffectsDumpExtension = ".bin";

// `name` with `extension` (".ini", ".bin") appended unless the part from its
// last '.' already equals it, ignoring case. An empty name stays empty.
std::string WithExtension(std::string_view name, std::string_view extension);

}  // namespace velmora
