#include "cli/parameter_file_check.h"

#include <cstdio>

namespace velmora::cli {

std::optional<ParameterFileShape> CheckParameterFileBeforeScan(const std::string& file) {
  std::string error;
  const auto shape = ReadParameterFileShape(file, error);
  if (!shape) std::fprintf(stderr, "velmora-cli: cannot read %s: %s\n", file.c_str(), error.c_str());
  return shape;
}

bool FileFitsDevice(const ParameterFileShape& shape, const DeviceRecord& device, bool force) {
  if (ShapeFitsDevice(shape, device)) return true;
  std::fprintf(stderr, "velmora-cli: %s%s\n", ShapeMismatchText(shape, device).c_str(),
               force ? "; written anyway (--force)" : "; give --force to write it all the same");
  return force;
}

}  // namespace velmora::cli
