/*
 * Turns a backup folder's manifest to and from JSON and supplies the helpers its writers use.
 * ManifestText lays a Manifest out with its keys in insertion order. ParseManifest reads it back
 * through Fields, which checks each value's kind and range and throws a message naming the key and
 * the entry, so one pair of catches turns every problem into `error`. ReadManifest reads
 * manifest.json through a HeldFolder with a size cap before parsing it. Sha256Hex, BackupFileName
 * and the UTC stamps give the hash, file name and times that a device entry records.
 */
#include "cli/manifest.h"

#include <chrono>
#include <ctime>

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "cli/terminal_text.h"
#include "model/json_input.h"

#include "platform/profile/profile_file.h"

namespace velmora::cli {

using json = nlohmann::ordered_json;

// Failed entries are skipped, so a chip id whose only entries failed gives null; among duplicates
// the first successful entry wins.
const ManifestDevice* Manifest::Find(const std::string& chip_id) const {
  for (const ManifestDevice& d : devices)
    if (d.ok && d.chip_id == chip_id) return &d;
  return nullptr;
}

std::string ManifestText(const Manifest& m) {
  json lines = json::array();
  for (const ManifestLine& l : m.lines) {
    json line{{"port", l.port}, {"ok", l.ok}, {"devices_found", l.devices_found}};
    // The error key is written only for failed lines; ParseManifest reads its absence as an empty
    // text.
    if (!l.ok) line["error"] = l.error;
    lines.push_back(std::move(line));
  }
  json devices = json::array();
  for (const ManifestDevice& d : m.devices) {
    json device{{"line", d.line},     {"address", d.address},  {"chip_id", d.chip_id},
                {"name", d.name},     {"inputs", d.inputs},    {"outputs", d.outputs},
                {"ok", d.ok}};
    // A device that was read records its file and how it was read, and a failed one records only
    // why; this matches ParseManifest, which checks the file name only for ok entries.
    if (d.ok) {
      device["file"] = d.file;
      device["time"] = d.time;
      device["sha256"] = d.sha256;
      device["timing"] = d.timing;
      // Rounded to tenths by adding a half and truncating: 3.14 gives 31.9, kept as 31, so 3.1;
      // 2.96 gives 30.1, kept as 30, so 3.0.
      device["seconds"] = static_cast<double>(static_cast<long long>(d.seconds * 10 + 0.5)) / 10;
    } else {
      device["error"] = d.error;
    }
    devices.push_back(std::move(device));
  }
  const json document{{"format", m.format}, {"created", m.created}, {"program", m.program},
                      {"lines", std::move(lines)}, {"devices", std::move(devices)}};
  // A device's name may hold bytes that are no UTF-8: they become U+FFFD.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

namespace {

// Each value is checked for its kind and range: a number the library would
// wrap into a narrower integer (format 4294967297 read as 1) is refused.
class Fields {
 public:
  Fields(const json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object.is_object()) throw std::runtime_error(where_ + " is not a JSON object");
  }

  // An absent or null key gives an empty text unless `required` is set, in which case Find throws.
  std::string Text(const char* key, bool required = false) const {
    const json* value = Find(key, required);
    if (!value) return "";
    if (!value->is_string()) Fail(key, "is not a text");
    return value->get<std::string>();
  }
  // An absent key gives `fallback`; only a JSON boolean is accepted, not 0, 1 or the text "true".
  bool Flag(const char* key, bool fallback) const {
    const json* value = Find(key, false);
    if (!value) return fallback;
    if (!value->is_boolean()) Fail(key, "is not true or false");
    return value->get<bool>();
  }
  std::int64_t Whole(const char* key, std::int64_t min, std::int64_t max, std::int64_t fallback) const {
    const json* value = Find(key, false);
    if (!value) return fallback;
    const std::string range = std::to_string(min) + ".." + std::to_string(max);
    // Comparing as uint64 first is what refuses 4294967297 against a max of 2147483647 instead of
    // reading a wrapped value. Unsigned values are compared only with max, and every caller here
    // passes a min of 0.
    if (value->is_number_unsigned()) {
      const auto n = value->get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(max)) Fail(key, "is " + value->dump() + ", not a whole number " + range);
      return static_cast<std::int64_t>(n);
    }
    // Reached by negative integers and by non-integers: 1.5 and 2.0 are floats to the library and
    // are refused, and a string is named only as "a text".
    if (!value->is_number_integer()) Fail(key, "is " + Shown(*value) + ", not a whole number " + range);
    const auto n = value->get<std::int64_t>();
    if (n < min || n > max) Fail(key, "is " + value->dump() + ", not a whole number " + range);
    return n;
  }
  double Seconds(const char* key) const {
    const json* value = Find(key, false);
    if (!value) return 0;
    // The range test is negated so that NaN, which fails every comparison, is refused along with
    // negatives and values of 1e9 or more.
    if (!value->is_number() || !(value->get<double>() >= 0 && value->get<double>() < 1e9))
      Fail(key, "is " + Shown(*value) + ", not a number of seconds");
    return value->get<double>();
  }
  // A missing or null list throws in Find; an empty list is accepted.
  const json& List(const char* key) const {
    const json* value = Find(key, true);
    if (!value->is_array()) Fail(key, "is not a list");
    return *value;
  }

 private:
  // A null value counts as absent, so "error": null reads as an empty text and a required key set
  // to null is refused.
  const json* Find(const char* key, bool required) const {
    const auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) {
      if (required) throw std::runtime_error(where_ + " has no \"" + std::string(key) + "\"");
      return nullptr;
    }
    return &*it;
  }
  // A value named in a message by its kind, never by its (maybe hostile) text.
  static std::string Shown(const json& value) {
    if (value.is_number()) return value.dump();
    return std::string("a ") + (value.is_string() ? "text" : value.type_name());
  }
  [[noreturn]] void Fail(const char* key, const std::string& what) const {
    throw std::runtime_error("\"" + std::string(key) + "\" of " + where_ + " " + what);
  }

  const json& object_;
  std::string where_;
};

// A manifest's file is a name inside the backup folder: one component, never
// "." or "..", never a path.
bool IsPlainFileName(const std::string& name) {
  // Examples: "x.ini" passes; "", ".", "..", "sub/x.ini" and any name holding a NUL fail.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

// The same test is exposed to callers outside this file, so they and ParseManifest apply one rule.
bool IsBackupFileName(const std::string& name) { return IsPlainFileName(name); }

std::optional<Manifest> ParseManifest(const std::string& text, std::string& error) {
  // When the text is not JSON, nothing is returned and `error` is left to ParseJsonInput.
  auto document = ParseJsonInput(text, error);
  if (!document) return std::nullopt;
  try {
    const Fields top(*document, "the manifest");
    Manifest m;
    // The range 0..INT32_MAX keeps the cast to int exact. An absent format reads as 0, which
    // differs from kManifestFormat (1), so it is refused.
    const std::int64_t format = top.Whole("format", 0, std::numeric_limits<std::int32_t>::max(), 0);
    if (format != kManifestFormat)
      throw std::runtime_error("format " + std::to_string(format) + " is not one this program reads");
    m.format = static_cast<int>(format);
    m.created = top.Text("created");
    m.program = top.Text("program");
    std::size_t index = 0;
    for (const json& l : top.List("lines")) {
      const Fields f(l, "line " + std::to_string(++index));
      ManifestLine line;
      line.port = f.Text("port", true);
      // A line without "ok" counts as having succeeded, like ManifestLine's default.
      line.ok = f.Flag("ok", true);
      line.error = f.Text("error");
      line.devices_found = static_cast<int>(f.Whole("devices_found", 0, 255, 0));
      m.lines.push_back(std::move(line));
    }
    // Counting starts again for the device entries.
    index = 0;
    for (const json& d : top.List("devices")) {
      const Fields f(d, "device " + std::to_string(++index));
      ManifestDevice device;
      device.line = f.Text("line");
      device.address = static_cast<std::uint32_t>(f.Whole("address", 0, 255, 0));
      device.chip_id = f.Text("chip_id", true);
      device.name = f.Text("name");
      device.inputs = static_cast<std::uint32_t>(f.Whole("inputs", 0, kChannels, 0));
      device.outputs = static_cast<std::uint32_t>(f.Whole("outputs", 0, kChannels, 0));
      // Unlike ManifestDevice's default of true, a device without "ok" is read as failed, so Find
      // never returns it and its file name is not checked.
      device.ok = f.Flag("ok", false);
      device.error = f.Text("error");
      device.file = f.Text("file");
      device.time = f.Text("time");
      device.sha256 = f.Text("sha256");
      device.timing = f.Text("timing");
      device.seconds = f.Seconds("seconds");
      // A file name from the manifest stays inside its folder.
      // Escaped here: an exception's text ends at its first NUL.
      if (device.ok && !IsPlainFileName(device.file))
        throw std::runtime_error("device " + std::to_string(index) + " (" + EscapeControls(device.chip_id) +
                                 ") names a file outside the folder: \"" + EscapeControls(device.file) + "\"");
      m.devices.push_back(std::move(device));
    }
    return m;
  } catch (const nlohmann::ordered_json::exception& e) {
    // Errors raised inside the library are worded by JsonErrorText. This catch must stay before
    // the std::exception one, because the library's exceptions derive from std::exception.
    error = JsonErrorText(e);
  } catch (const std::exception& e) {
    // These are the messages thrown by Fields and by the format and file-name checks above.
    error = e.what();
  }
  return std::nullopt;
}

std::optional<Manifest> ReadManifest(const profile::HeldFolder& folder, std::string& error) {
  std::string text;
  // ReadFile reports separately whether the file exists, so a missing manifest gets its own
  // message instead of the read's reason; the read is capped at kMaxProfileBytes.
  bool existed = false;
  if (const profile::Status read = folder.ReadFile(kManifestName, text, existed, profile::kMaxProfileBytes);
      !read.ok || !existed) {
    error = existed ? read.reason : "cannot read " + folder.Shown(kManifestName) + ": there is no such file";
    return std::nullopt;
  }
  auto manifest = ParseManifest(text, error);
  // Parse errors are prefixed with the file as the folder shows it, so the message says which
  // folder failed.
  if (!manifest) error = folder.Shown(kManifestName) + " is no backup manifest: " + error;
  return manifest;
}

std::optional<Manifest> ReadManifest(const std::filesystem::path& folder, std::string& error) {
  profile::Status opened;
  // The folder is opened first so that the manifest is read as a name inside it; when the folder
  // cannot be opened, the open's reason is the error.
  const auto held = profile::HeldFolder::Open(folder, profile::HeldFolder::Use::kRead, false, opened);
  if (!held) {
    error = opened.reason;
    return std::nullopt;
  }
  return ReadManifest(*held, error);
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // This is a one-shot digest; `size` is set to the digest's length, which is 32 bytes for
  // SHA-256.
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  // Each byte becomes two digits, high nibble first: 0xA7 gives "a7", so a 32-byte digest gives 64
  // characters.
  for (unsigned int i = 0; i < size; ++i) {
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 15]);
  }
  return text;
}

std::string BackupFileName(const std::string& chip_id_text, const std::string& name_utf8) {
  std::string chip;
  // Spaces are dropped from the chip id: "01 23 45 67 89 AB CD EF" becomes "0123456789ABCDEF".
  for (char c : chip_id_text)
    if (c != ' ') chip.push_back(c);
  std::string name;
  // Bytes from 0x80 up are kept, so a UTF-8 name passes through unchanged.
  for (unsigned char c : name_utf8) name.push_back(c < 0x20 || c == 0x7F || c == '/' || c == '\\' ? '_' : static_cast<char>(c));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (!name.empty() && name.front() == '.') name.front() = '_';
  // Trace: ".hidden /x " becomes ".hidden _x ", then ".hidden _x", then "_hidden _x", giving
  // "0123456789ABCDEF _hidden _x.ini"; a name of only spaces gives "0123456789ABCDEF.ini".
  return name.empty() ? chip + ".ini" : chip + " " + name + ".ini";
}

namespace {
std::string FormatUtc(const char* format) {
  // gmtime_r is the POSIX reentrant form and gives UTC whatever the local time zone is.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  // With a four-digit year the two formats below give 20 and 16 characters, which fit within 32.
  char text[32];
  std::strftime(text, sizeof text, format, &utc);
  return text;
}
}  // namespace

std::string UtcTimestamp() { return FormatUtc("%Y-%m-%dT%H:%M:%SZ"); }
std::string UtcFolderStamp() { return FormatUtc("%Y%m%dT%H%M%SZ"); }

}  // namespace velmora::cli
