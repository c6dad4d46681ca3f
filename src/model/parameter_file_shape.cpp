/*
 * Counts a parameter file's input and output sections, compares the counts with a device's tables
 * and words any mismatch. ReadParameterFileShape reads the file's text and hands it to
 * ParameterFileShapeOfText, so files and texts go through one path.
 */
#include "model/parameter_file_shape.h"

#include "platform/profile/profile_document.h"
#include "platform/profile/profile_file.h"

namespace velmora {

std::optional<ParameterFileShape> ReadParameterFileShape(const std::filesystem::path& path,
                                                         std::string& error) {
  std::string text;
  bool existed = false;
  const profile::Status read = profile::ReadTextFile(path, text, existed);
  // A missing file reads without error but with existed false, so it gets its own message instead
  // of the read's reason.
  if (!read.ok || !existed) {
    error = read.ok ? "no such file" : read.reason;
    return std::nullopt;
  }
  return ParameterFileShapeOfText(text, error);
}

std::optional<ParameterFileShape> ParameterFileShapeOfText(std::string_view text, std::string& error) {
  const profile::ProfileDocument document = profile::ProfileDocument::Parse(text);
  ParameterFileShape shape;
  while (shape.inputs < kChannels && document.HasSection("input " + std::to_string(shape.inputs))) ++shape.inputs;
  while (shape.outputs < kChannels && document.HasSection("output " + std::to_string(shape.outputs)))
    ++shape.outputs;
  // A file with only a router section is accepted, with a shape of 0 x 0.
  if (shape.inputs == 0 && shape.outputs == 0 && !document.HasSection("router")) {
    error = "not a parameter file (no input, output or router section)";
    return std::nullopt;
  }
  return shape;
}

bool ShapeFitsDevice(const ParameterFileShape& shape, const DeviceRecord& device) {
  return shape.inputs == ChannelsInTables(device, kSideInput) &&
         shape.outputs == ChannelsInTables(device, kSideOutput);
}

std::string ShapeMismatchText(const ParameterFileShape& shape, const DeviceRecord& device) {
  return "the file holds " + std::to_string(shape.inputs) + " inputs x " + std::to_string(shape.outputs) +
         " outputs, the device has " + std::to_string(ChannelsInTables(device, kSideInput)) + " x " +
         std::to_string(ChannelsInTables(device, kSideOutput));
}

}  // namespace velmora
