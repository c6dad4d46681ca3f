#pragma once
// The manifest of a backup folder (manifest.json): what was found on which
// line, which file holds each device, when it was read and how, and the
// SHA-256 of each file, so that restore and drift find a device's file by
// its chip id and refuse a file changed since. Failed devices and lines are
// kept in it too, with the reason.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/device_record.h"
#include "platform/profile/held_folder.h"

namespace velmora::cli {

inline constexpr int kManifestFormat = 1;
inline constexpr const char* kManifestName = "manifest.json";

struct ManifestLine {
  std::string port;
  bool ok = true;
  std::string error;
  int devices_found = 0;
};

struct ManifestDevice {
  std::string line;
  std::uint32_t address = 0;
  std::string chip_id;  // "01 23 45 67 89 AB CD EF"
  std::string name;     // UTF-8
  std::uint32_t inputs = 0;
  std::uint32_t outputs = 0;
  bool ok = true;
  std::string error;   // why it failed
  std::string file;    // relative to the folder; empty when it failed
  std::string time;    // "2026-12-13T17:40:02Z", when it was read
  std::string sha256;  // of the file, lower-case hexadecimal
  std::string timing;  // "fast", "design", "fast, fell back to design"
  double seconds = 0;
};

struct Manifest {
  int format = kManifestFormat;
  std::string created;  // when the backup started
  std::string program;  // "velmora-cli 1.2.0"
  std::vector<ManifestLine> lines;
  std::vector<ManifestDevice> devices;

  // The entry of a chip id that has a file, or null.
  const ManifestDevice* Find(const std::string& chip_id) const;
};

std::string ManifestText(const Manifest& manifest);
// The manifest in `text`; nothing with `error` set when it is not one.
std::optional<Manifest> ParseManifest(const std::string& text, std::string& error);
// The manifest in `folder`; nothing with `error` set. Read as a name inside
// the folder: a manifest.json that is a link is refused.
std::optional<Manifest> ReadManifest(const std::filesystem::path& folder, std::string& error);
std::optional<Manifest> ReadManifest(const profile::HeldFolder& folder, std::string& error);

// Whether `name` can be a backup's file: one name inside its folder, never a
// path, "." or "..".
bool IsBackupFileName(const std::string& name);

// Lower-case hexadecimal SHA-256 of `bytes`.
std::string Sha256Hex(const std::string& bytes);

// "0123456789ABCDEF Stage left.ini": the chip id keeps names unique, the
// name tells a person which device it is. Characters a file name cannot
// hold, or should not (/, control characters, a leading dot), become '_'.
std::string BackupFileName(const std::string& chip_id_text, const std::string& name_utf8);

// "2026-12-13T17:40:02Z" now, and "20261213T174002Z" for a folder name.
std::string UtcTimestamp();
std::string UtcFolderStamp();

}  // namespace velmora::cli
