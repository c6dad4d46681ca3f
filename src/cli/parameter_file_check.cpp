/*
 * Runs the checks the `write` command makes on its parameter file, printing each finding on stderr
 * and returning a go or no-go. CheckParameterFileBeforeScan reads only the file's shape;
 * FileFitsDevice compares that shape with a scanned device; FileContentAccepted reports what
 * reading the file against the device found. With --force, the last two still print their findings
 * but return true.
 */
#include "cli/parameter_file_check.h"

#include <cstdio>

#include "cli/cli_environment.h"
#include "cli/terminal_text.h"

namespace velmora::cli {

std::optional<ParameterFileShape> CheckParameterFileBeforeScan(const std::string& file) {
  std::string error;
  const auto shape = ReadParameterFileShape(file, error);
  // The reason is printed here, so the caller only has to stop.
  if (!shape) std::fprintf(Err(), "velmora-cli: cannot read %s: %s\n", file.c_str(), error.c_str());
  return shape;
}

bool FileFitsDevice(const ParameterFileShape& shape, const DeviceRecord& device, bool force) {
  if (ShapeFitsDevice(shape, device)) return true;
  std::fprintf(Err(), "velmora-cli: %s%s\n", ShapeMismatchText(shape, device).c_str(),
               force ? "; written anyway (--force)" : "; give --force to write it all the same");
  // With force the mismatch is still reported and then accepted.
  return force;
}

bool FileContentAccepted(const ParameterFileRead& check, const std::string& file, const DeviceRecord& device,
                         bool force) {
  // At most 20 findings of each kind are named: with 23 bad values, 20 lines follow and then "...
  // and 3 more".
  constexpr std::size_t kNamedAtMost = 20;
  for (std::size_t i = 0; i < check.bad_values.size() && i < kNamedAtMost; ++i)
    std::fprintf(Err(), "velmora-cli: %s: %s is not a whole number\n", EscapeControls(file).c_str(),
                 EscapeControls(DescribeBadValue(check.bad_values[i])).c_str());
  if (check.bad_values.size() > kNamedAtMost)
    std::fprintf(Err(), "velmora-cli: %s: ... and %zu more values that are not whole numbers\n", file.c_str(),
                 check.bad_values.size() - kNamedAtMost);
  for (std::size_t i = 0; i < check.stray_sections.size() && i < kNamedAtMost; ++i)
    std::fprintf(Err(), "velmora-cli: %s: %s\n", EscapeControls(file).c_str(),
                 EscapeControls(check.stray_sections[i]).c_str());
  if (check.stray_sections.size() > kNamedAtMost)
    std::fprintf(Err(), "velmora-cli: %s: ... and %zu more sections it should not hold\n",
                 EscapeControls(file).c_str(), check.stray_sections.size() - kNamedAtMost);
  // True comes back silently only when nothing was found; any finding goes on to the force
  // decision below.
  if (check.missing_values == 0 && check.bad_values.empty() && check.stray_sections.empty()) return true;
  // These messages share one stderr line: the sentence started here is finished by the force or
  // no-force clause below.
  if (check.missing_values > 0)
    std::fprintf(Err(), "velmora-cli: %s lacks %zu of the %zu parameters of device %u; ", file.c_str(),
                 check.missing_values, check.expected_values, device.address);
  else
    std::fprintf(Err(), "velmora-cli: ");
  if (!force) {
    std::fprintf(Err(), "nothing was written (give --force to write them as 0 or their minimum)\n");
    return false;
  }
  std::fprintf(Err(), "writing them as 0 or their minimum (--force)\n");
  return true;
}

}  // namespace velmora::cli
