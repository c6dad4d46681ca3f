#pragma once
// A batch script: one velmora-cli command a line, without the program's
// name, its words split as a shell splits them ('single' and "double"
// quotes, a backslash before a character takes it as it is), '#' starting a
// comment where a word could start, blank lines skipped.

#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

struct BatchStep {
  int line = 0;  // 1-based, for messages
  std::vector<std::string> words;
};

// The steps of `text`; nothing with `error` set ("line 3: a quote is not
// closed") when a line cannot be split.
std::optional<std::vector<BatchStep>> ParseBatchScript(const std::string& text, std::string& error);

// The devices the batch's scan must find for every step: the highest address
// the steps name (--address, copy's --from and --to), since the scan numbers
// devices in the order it finds them. 0 (the whole scan time) when a step
// names a device by chip id or name, which may be found last, or needs the
// whole line: scan and meters list every device, update proves its device
// is alone on the line.
int DevicesNamedBy(const std::vector<BatchStep>& steps);

}  // namespace velmora::cli
