#pragma once
// The checks `write` makes on its parameter file: before the scan, that the
// file is a readable parameter file (a mistake costs no scan); after it, that
// the file's channels are the device's, unless --force.

#include <optional>
#include <string>

#include "model/parameter_file.h"
#include "model/parameter_file_shape.h"

namespace velmora::cli {

// The file's shape, or nothing after saying why on stderr.
std::optional<ParameterFileShape> CheckParameterFileBeforeScan(const std::string& file);
// False after saying why on stderr when the shape does not fit and not `force`.
bool FileFitsDevice(const ParameterFileShape& shape, const DeviceRecord& device, bool force);
// False after saying why on stderr when the file lacks keys the device needs
// or holds values that are no numbers (each named by section, key and line)
// or sections it should not (past its channels, or given twice),
// and not `force`; with `force`, says that those are written as 0 or their
// minimum.
bool FileContentAccepted(const ParameterFileRead& check, const std::string& file, const DeviceRecord& device,
                         bool force);

}  // namespace velmora::cli
