/*
 * Sizes a fresh record from the file's own input and output sections and reads the file into it.
 * The record is kept only when that read succeeds; otherwise only the error is kept.
 */
#include "model/parameter_file_record.h"

#include "model/parameter_file_shape.h"

namespace velmora {

ParameterFileRecord ReadParameterFileRecord(const std::filesystem::path& path) {
  ParameterFileRecord result;
  const std::optional<ParameterFileShape> shape = ReadParameterFileShape(path, result.error);
  if (!shape) return result;
  DeviceRecord record(0, std::nullopt, shape->inputs, shape->outputs, "");
  result.read = ReadParameterFile(&record, path);
  if (!result.read.status.ok) {
    result.error = result.read.status.reason;
    return result;
  }
  result.record = std::move(record);
  return result;
}

}  // namespace velmora
