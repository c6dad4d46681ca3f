/*
 * Builds family control names of the forms stem_N and stem_all, takes such names apart again, and
 * builds crosspoint button names.
 */
#include "ui/control_names.h"

#include <cctype>

namespace velmora::names {

std::string Member(std::string_view stem, int n) {
  std::string name(stem);
  name += '_';
  name += std::to_string(n);
  return name;
}

std::string AllMember(std::string_view stem) {
  std::string name(stem);
  name += "_all";
  return name;
}

std::optional<int> MemberNumber(std::string_view name) {
  const std::size_t last = name.rfind('_');
  if (last == std::string_view::npos || last == 0 || last + 1 >= name.size()) return std::nullopt;
  // More than nine digits is no number a family carries.
  if (name.size() - last - 1 > 9) return std::nullopt;
  int n = 0;
  for (std::size_t i = last + 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::optional<std::string> MemberStem(std::string_view name) {
  if (!MemberNumber(name)) return std::nullopt;
  return std::string(name.substr(0, name.rfind('_')));
}

std::string CrosspointName(int input, int output) {
  std::string name = "button_in_x_out_y";
  // Input 0 gives the letter a and output 0 gives the digit 1, so (1, 2) gives
  // "button_in_b_out_3".
  name[10] = static_cast<char>('a' + input);
  name[16] = static_cast<char>('1' + output);
  return name;
}

}  // namespace velmora::names
