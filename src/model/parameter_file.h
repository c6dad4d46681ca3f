#pragma once
// Parameter files: a device's whole processing set-up (every channel parameter
// and the routing matrix; not its identity, names or presets) as an INI text
// with the sections "input %d", "output %d" and "router".

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/device_record.h"
#include "platform/profile/profile_file.h"

namespace velmora {

// The file's whole text for `record`: every section and key in file order,
// "key=value" lines ending in CRLF, and nothing else.
std::string ParameterFileText(const DeviceRecord& record);

// Replaces the file's content with ParameterFileText (profile::WriteWholeFile:
// atomically for a regular file). Nothing of an older file survives: a file
// saved over one of a larger device must not keep that device's channels.
// Nothing is done for a null record or an empty path.
profile::Status WriteParameterFile(const DeviceRecord* record, const std::filesystem::path& path);

// A value in the file that is no whole number a 32-bit integer holds ("abc",
// "1e3", "0x10", "-120abc", an empty value): where it is and what it says.
struct BadValue {
  std::string section;
  std::string key;
  int line = 0;
  std::string text;
};
// `[input 0] gain, line 12: "abc"`
std::string DescribeBadValue(const BadValue& bad);

struct ParameterFileRead {
  profile::Status status;
  // Values beyond the documented range of their parameter (numbers beyond 32
  // bits included), clamped to it; `clamped` names each as "section/key".
  std::size_t clamped_values = 0;
  std::vector<std::string> clamped;
  // Keys the record's channel and band counts need, and how many of them the
  // file lacks (those read as 0, then clamped; an input band's type as 1).
  std::size_t expected_values = 0;
  std::size_t missing_values = 0;
  // Values that are no numbers; read as if their key were missing (0, then
  // clamped), so that a caller refuses them as it refuses missing keys.
  std::vector<BadValue> bad_values;
  // Sections the file should not hold, each said as
  // `[input 8], line 812: beyond the file's 8 inputs` or
  // `[output 1], line 700: a second one (the first, line 310, is the one read)`:
  // a channel section past the file's own channels is never read, and of a
  // section given twice only the first is. Refused as missing keys are.
  std::vector<std::string> stray_sections;
};

// Reads every section and key, in file order, into the record; every value
// lands clamped to its parameter's range. A file that cannot be opened, or
// holds no "input %d", "output %d" or "router" section at all, is refused and
// leaves the record unchanged. Nothing is done for a null record.
ParameterFileRead ReadParameterFile(DeviceRecord* record, const std::filesystem::path& path);

// The same from a file's text already read; `name` names it in messages.
ParameterFileRead ReadParameterText(DeviceRecord* record, std::string_view text, const std::string& name);

// What ReadParameterFile would report for `record`, without changing it: the
// window asks with it ("N of M parameters are missing") before loading.
ParameterFileRead CheckParameterFile(const DeviceRecord& record, const std::filesystem::path& path);

}  // namespace velmora
