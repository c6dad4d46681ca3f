/*
 * Appends a save command's extension to a typed file name unless the name already ends in it,
 * compared without regard to case.
 */
#include "model/file_names.h"

#include <algorithm>
#include <cctype>

namespace velmora {

std::string WithExtension(std::string_view name, std::string_view extension) {
  std::string result(name);
  if (result.empty()) return result;
  const auto dot = result.rfind('.');
  // A name without a dot has an empty tail and always gets the extension, so "set" becomes
  // "set.ini".
  const std::string_view tail =
      dot == std::string::npos ? std::string_view() : std::string_view(result).substr(dot);
  const bool same = tail.size() == extension.size() &&
                    std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
  if (!same) result += extension;
  return result;
}

}  // namespace velmora
