#pragma once
// A parameter file read into a record of its own channel counts (the sections
// it holds), for what works on a file without a device: a side of a
// comparison. Keys the file lacks keep the defaults of a new record.

#include <filesystem>
#include <optional>
#include <string>

#include "model/device_record.h"
#include "model/parameter_file.h"

namespace velmora {

struct ParameterFileRecord {
  std::optional<DeviceRecord> record;  // nothing when the file could not be read
  std::string error;                   // why not (English, from the file layer)
  ParameterFileRead read;              // what was missing, bad or clamped
};

ParameterFileRecord ReadParameterFileRecord(const std::filesystem::path& path);

}  // namespace velmora
