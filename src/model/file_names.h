#pragma once
// The names the save commands give their files: a name typed without the
// command's extension gets it appended ("set.txt" becomes "set.txt.ini"),
// while one that already ends in it, in any case, is kept ("SET.INI").

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kParameterFileExtension = ".ini";
inline constexpr std::string_view kEffectsDumpExtension = ".bin";

// `name` with `extension` (".ini", ".bin") appended unless the part from its
// last '.' already equals it, ignoring case. An empty name stays empty.
std::string WithExtension(std::string_view name, std::string_view extension);

// Whether a file can be created (or replaced) at `path`: its folder exists and
// may be written, and `path` is not a folder nor a file that may not be
// written. Asked before a device spends time on what goes into the file.
bool CanCreateFile(const std::filesystem::path& path);

}  // namespace velmora
