/*
 * Bounds the nesting of JSON from outside with a bracket count before nlohmann parses it, and
 * cleans the library's error text before it is shown.
 */
#include "model/json_input.h"

#include <cstdio>

namespace velmora {

std::optional<std::string> JsonNestingFault(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside a string only an unescaped quote ends it, so brackets and escaped quotes there leave
    // the depth alone.
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // The position is 1-based: 65 opening brackets with max_depth 64 report byte 65.
      if (++depth > max_depth)
        return "it nests deeper than " + std::to_string(max_depth) + " levels (byte " + std::to_string(i + 1) + ")";
    } else if (c == ']' || c == '}') {
      // Too many closing brackets is the parser's to report.
      if (depth > 0) --depth;
    }
  }
  return std::nullopt;
}

std::string JsonErrorText(const std::exception& error) {
  std::string_view text = error.what();
  if (text.starts_with("[json.exception.")) {
    const std::size_t end = text.find("] ");
    // Only the tag up to its first "] " is cut; a text that starts with the tag but has no "] " is
    // kept whole.
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

std::optional<nlohmann::ordered_json> ParseJsonInput(std::string_view text, std::string& error, int max_depth) {
  // The depth check comes first, so the recursive parser never sees a document nested deeper than
  // max_depth.
  if (auto fault = JsonNestingFault(text, max_depth)) {
    error = std::move(*fault);
    return std::nullopt;
  }
  try {
    return nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::exception& e) {
    error = "it is no JSON: " + JsonErrorText(e);
    return std::nullopt;
  }
}

}  // namespace velmora
