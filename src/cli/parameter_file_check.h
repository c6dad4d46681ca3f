#pragma once
// The checks `write` makes on its parameter file: before the scan, that the
// file is a readable parameter file (a mistake costs no scan); after it, that
// the file's channels are the device's, unless --force.

#include <optional>
#include <string>

#include "model/parameter_file_shape.h"

namespace velmora::cli {

// The file's shape, or nothing after saying why on stderr.
std::optional<ParameterFileShape> CheckParameterFileBeforeScan(const std::string& file);
// False after saying why on stderr when the shape does not fit and not `force`.
bool FileFitsDevice(const ParameterFileShape& shape, const DeviceRecord& device, bool force);

}  // namespace velmora::cli
