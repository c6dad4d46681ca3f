#pragma once
// --json output for scripts: values written as JSON text, objects and arrays
// built from them in the order given. Only writing is needed here, and only
// of the few shapes the commands print, so a small builder serves.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::cli {

// A JSON string. Control characters (C1 included, so that the text stays
// harmless on a terminal) are written as \uXXXX; bytes that are not UTF-8
// become U+FFFD.
std::string JsonString(std::string_view utf8);
std::string JsonInt(long long value);
std::string JsonBool(bool value);
// A number with `decimals` places ("-96.0"); never "nan" or "inf": those are null.
std::string JsonFixed(double value, int decimals);
inline constexpr std::string_view kJsonNull = "null";

class JsonObject {
 public:
  // `value` is JSON text already (JsonString, JsonInt, another object...).
  JsonObject& Add(std::string_view key, std::string value);
  std::string Text() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

class JsonArray {
 public:
  JsonArray& Add(std::string value);
  std::string Text() const;

 private:
  std::vector<std::string> items_;
};

}  // namespace velmora::cli
