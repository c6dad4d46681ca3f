#pragma once
// The names our writers give their temporary files beside a target:
// ".NAME.velmora-XXXXXX", XXXXXX random, so that nobody can plant the file
// beforehand and a later write knows a dead writer's leftovers as ours.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::profile {

inline constexpr std::string_view kTemporaryMarker = ".velmora-";
inline constexpr std::size_t kTemporaryRandom = 6;
inline constexpr std::size_t kMaxNameInTemporary = 200;  // leaves room below NAME_MAX

// A fresh temporary name for the file `target_name` (a name, not a path).
std::string TemporaryName(std::string_view target_name);

}  // namespace velmora::profile
