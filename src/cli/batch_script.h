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

}  // namespace velmora::cli
