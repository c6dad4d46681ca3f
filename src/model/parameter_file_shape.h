#pragma once
// The channels a parameter file was written for, read from its sections
// ("input 0".."input N-1", "output 0".."output M-1"), so that a file saved
// from an 8 x 8 device is not loaded into a 4 x 4 one (its extra channels
// would be dropped) nor a 4 x 4 file into an 8 x 8 one (the channels it
// lacks would be loaded as zeros).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/device_record.h"

namespace velmora {

struct ParameterFileShape {
  std::uint32_t inputs = 0;   // input sections, counted from "input 0" without gaps
  std::uint32_t outputs = 0;
};

// The file's shape; nothing, with `error` set, when the file cannot be read or
// holds no "input %d", "output %d" or "router" section at all.
std::optional<ParameterFileShape> ReadParameterFileShape(const std::filesystem::path& path,
                                                         std::string& error);

// The same for a file's text already read.
std::optional<ParameterFileShape> ParameterFileShapeOfText(std::string_view text, std::string& error);

// True when the file has exactly the device's channels on both sides.
bool ShapeFitsDevice(const ParameterFileShape& shape, const DeviceRecord& device);

// "the file holds 8 inputs x 8 outputs, the device has 4 x 4"
std::string ShapeMismatchText(const ParameterFileShape& shape, const DeviceRecord& device);

}  // namespace velmora
