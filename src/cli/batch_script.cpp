/*
 * Splits a batch script into steps, one per non-empty line, each keeping its line number, with
 * shell-like quoting. It also works out the highest device address the steps name. SplitLine
 * handles one line's words, ParseBatchScript drives it line by line, and DevicesNamedBy reads the
 * resulting steps.
 */
#include "cli/batch_script.h"

#include <algorithm>
#include <set>

#include "cli/args.h"

namespace velmora::cli {

namespace {

// The words of one line; false when a quote or a final backslash is left open.
bool SplitLine(const std::string& line, std::vector<std::string>& words) {
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '#' && !in_word) {
      break;
    } else if (c == '\'') {
      // Single quotes take everything up to the next quote literally, with no escapes. For
      // example, 'it''s' gives its.
      const std::size_t end = line.find('\'', i + 1);
      if (end == std::string::npos) return false;
      word += line.substr(i + 1, end - i - 1);
      in_word = true;
      i = end;
    } else if (c == '"') {
      in_word = true;
      for (++i;; ++i) {
        if (i >= line.size()) return false;
        if (line[i] == '"') break;
        // Inside double quotes a backslash escapes only " and \. Any other backslash is kept as it
        // is.
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
        word.push_back(line[i]);
      }
    } else if (c == '\\') {
      // A backslash at the end of a line is an error, not a continuation.
      if (i + 1 >= line.size()) return false;
      word.push_back(line[++i]);
      in_word = true;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return true;
}

}  // namespace

std::optional<std::vector<BatchStep>> ParseBatchScript(const std::string& text, std::string& error) {
  std::vector<BatchStep> steps;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline is still read. A final newline adds no empty line.
    if (end == std::string::npos) end = text.size();
    ++number;
    BatchStep step;
    step.line = number;
    if (!SplitLine(text.substr(start, end - start), step.words)) {
      error = "line " + std::to_string(number) + ": a quote or a backslash is not closed";
      return std::nullopt;
    }
    // Blank and comment-only lines are dropped but still counted, so the numbers match the
    // script's lines.
    if (!step.words.empty()) steps.push_back(std::move(step));
    start = end + 1;
  }
  return steps;
}

// Returns 0 when a step runs over a whole line (scan, meters, update) or uses --device. It also
// returns 0 when a naming value has a part that is not an address from 1 to 255. Otherwise it
// returns the highest address named. For example, --from 2 --to 3,7 gives 7.
int DevicesNamedBy(const std::vector<BatchStep>& steps) {
  static const std::set<std::string> whole_line = {"scan", "meters", "update"};
  static const std::set<std::string> naming = {"--address", "--from", "--to", "--device"};
  int highest = 0;
  for (const BatchStep& step : steps) {
    if (step.words.empty() || whole_line.count(step.words.front()) != 0) return 0;
    for (std::size_t i = 1; i < step.words.size(); ++i) {
      const std::string& word = step.words[i];
      // Words after -- are not options and are not scanned.
      if (word == "--") break;
      const std::size_t equals = word.find('=');
      const std::string option = word.substr(0, equals);
      if (naming.count(option) == 0) continue;
      if (option == "--device") return 0;
      std::string value;
      if (equals != std::string::npos) {
        value = word.substr(equals + 1);
      } else if (i + 1 < step.words.size()) {
        value = step.words[++i];
      }
      // "2,3" for copy's destinations; any part that is no address is a name.
      std::size_t start = 0;
      while (true) {
        const std::size_t comma = value.find(',', start);
        const auto address = ParseNumber(value.substr(start, comma - start), 1, 255);
        if (!address) return 0;
        highest = std::max(highest, static_cast<int>(*address));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
  }
  return highest;
}

}  // namespace velmora::cli
