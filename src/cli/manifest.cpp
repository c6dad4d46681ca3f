#include "cli/manifest.h"

#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "platform/profile/profile_file.h"

namespace velmora::cli {

using json = nlohmann::ordered_json;

const ManifestDevice* Manifest::Find(const std::string& chip_id) const {
  for (const ManifestDevice& d : devices)
    if (d.ok && d.chip_id == chip_id) return &d;
  return nullptr;
}

std::string ManifestText(const Manifest& m) {
  json lines = json::array();
  for (const ManifestLine& l : m.lines) {
    json line{{"port", l.port}, {"ok", l.ok}, {"devices_found", l.devices_found}};
    if (!l.ok) line["error"] = l.error;
    lines.push_back(std::move(line));
  }
  json devices = json::array();
  for (const ManifestDevice& d : m.devices) {
    json device{{"line", d.line},     {"address", d.address},  {"chip_id", d.chip_id},
                {"name", d.name},     {"inputs", d.inputs},    {"outputs", d.outputs},
                {"ok", d.ok}};
    if (d.ok) {
      device["file"] = d.file;
      device["time"] = d.time;
      device["sha256"] = d.sha256;
      device["timing"] = d.timing;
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

template <typename T>
T Field(const json& object, const char* key, T fallback) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  return it->get<T>();
}

}  // namespace

std::optional<Manifest> ParseManifest(const std::string& text, std::string& error) {
  try {
    const json document = json::parse(text);
    if (!document.is_object()) throw std::runtime_error("it is not a JSON object");
    Manifest m;
    m.format = Field<int>(document, "format", 0);
    if (m.format != kManifestFormat)
      throw std::runtime_error("format " + std::to_string(m.format) + " is not one this program reads");
    m.created = Field<std::string>(document, "created", "");
    m.program = Field<std::string>(document, "program", "");
    for (const json& l : document.at("lines")) {
      ManifestLine line;
      line.port = l.at("port").get<std::string>();
      line.ok = Field<bool>(l, "ok", true);
      line.error = Field<std::string>(l, "error", "");
      line.devices_found = Field<int>(l, "devices_found", 0);
      m.lines.push_back(std::move(line));
    }
    for (const json& d : document.at("devices")) {
      ManifestDevice device;
      device.line = Field<std::string>(d, "line", "");
      device.address = Field<std::uint32_t>(d, "address", 0);
      device.chip_id = d.at("chip_id").get<std::string>();
      device.name = Field<std::string>(d, "name", "");
      device.inputs = Field<std::uint32_t>(d, "inputs", 0);
      device.outputs = Field<std::uint32_t>(d, "outputs", 0);
      device.ok = Field<bool>(d, "ok", false);
      device.error = Field<std::string>(d, "error", "");
      device.file = Field<std::string>(d, "file", "");
      device.time = Field<std::string>(d, "time", "");
      device.sha256 = Field<std::string>(d, "sha256", "");
      device.timing = Field<std::string>(d, "timing", "");
      device.seconds = Field<double>(d, "seconds", 0);
      // A file name from the manifest stays inside its folder.
      const std::filesystem::path file(device.file);
      if (device.ok && (device.file.empty() || file.is_absolute() || file.has_parent_path()))
        throw std::runtime_error("device " + device.chip_id + " names a file outside the folder: \"" +
                                 device.file + "\"");
      m.devices.push_back(std::move(device));
    }
    return m;
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

std::optional<Manifest> ReadManifest(const std::filesystem::path& folder, std::string& error) {
  const std::filesystem::path path = folder / kManifestName;
  std::string text;
  bool existed = false;
  if (const profile::Status read = profile::ReadTextFile(path, text, existed); !read.ok || !existed) {
    error = "cannot read " + path.string() + ": " + (existed ? read.reason : "there is no such file");
    return std::nullopt;
  }
  auto manifest = ParseManifest(text, error);
  if (!manifest) error = path.string() + " is no backup manifest: " + error;
  return manifest;
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 15]);
  }
  return text;
}

std::string BackupFileName(const std::string& chip_id_text, const std::string& name_utf8) {
  std::string chip;
  for (char c : chip_id_text)
    if (c != ' ') chip.push_back(c);
  std::string name;
  for (unsigned char c : name_utf8) name.push_back(c < 0x20 || c == 0x7F || c == '/' || c == '\\' ? '_' : static_cast<char>(c));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (!name.empty() && name.front() == '.') name.front() = '_';
  return name.empty() ? chip + ".ini" : chip + " " + name + ".ini";
}

namespace {
std::string FormatUtc(const char* format) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, format, &utc);
  return text;
}
}  // namespace

std::string UtcTimestamp() { return FormatUtc("%Y-%m-%dT%H:%M:%SZ"); }
std::string UtcFolderStamp() { return FormatUtc("%Y%m%dT%H%M%SZ"); }

}  // namespace velmora::cli
