/*
 * Writes JSON as text. The scalar helpers turn values into JSON text, and JsonObject and JsonArray
 * store already-formatted text and join it with commas in the order it was added. JsonString
 * checks the UTF-8 itself, one sequence at a time, before escaping it.
 */
#include "cli/json_text.h"

#include <cmath>
#include <cstdio>

namespace velmora::cli {

namespace {

// The code point of the well-formed UTF-8 sequence at `at` and its length;
// length 0 when the bytes there are not UTF-8.
std::pair<std::uint32_t, std::size_t> DecodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // Lead bytes from 0x80 to 0xC1 and from 0xF5 up fall to the final else and are rejected. This
  // excludes two-byte overlong forms and stray continuation bytes.
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint32_t point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, point = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, point = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, point = lead & 0x07;
  else return {0, 0};
  // A sequence cut off by the end of the text is rejected rather than read past the end.
  if (at + length > text.size()) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  // E2 82 AC decodes to 0x20AC with length 3. E0 80 80 decodes to 0, below 0x800, and is rejected
  // as overlong, as are surrogates and values above 0x10FFFF.
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {0, 0};
  return {point, length};
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto [point, length] = DecodeAt(utf8, i);
    // Each bad byte becomes one U+FFFD and the scan moves on by one byte: 0xFF followed by "A"
    // gives U+FFFD then A.
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (point == '"') out += "\\\"";
    else if (point == '\\') out += "\\\\";
    else if (point == '\n') out += "\\n";
    else if (point == '\t') out += "\\t";
    else if (point == '\r') out += "\\r";
    else if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(point));
      out += escaped;
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out + "\"";
}

std::string JsonInt(long long value) { return std::to_string(value); }

std::string JsonBool(bool value) { return value ? "true" : "false"; }

std::string JsonFixed(double value, int decimals) {
  // -96 with one decimal gives "-96.0"; NaN and infinities give null.
  if (!std::isfinite(value)) return std::string(kJsonNull);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

JsonObject& JsonObject::Add(std::string_view key, std::string value) {
  // The key is escaped like any string. Duplicate keys are not checked, so both are written.
  fields_.emplace_back(JsonString(key), std::move(value));
  return *this;
}

std::string JsonObject::Text() const {
  std::string out = "{";
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (i) out += ",";
    out += fields_[i].first + ":" + fields_[i].second;
  }
  return out + "}";
}

JsonArray& JsonArray::Add(std::string value) {
  items_.push_back(std::move(value));
  return *this;
}

std::string JsonArray::Text() const {
  std::string out = "[";
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i) out += ",";
    out += items_[i];
  }
  return out + "]";
}

}  // namespace velmora::cli
