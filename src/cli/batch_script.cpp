#include "cli/batch_script.h"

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
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
        word.push_back(line[i]);
      }
    } else if (c == '\\') {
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
    if (end == std::string::npos) end = text.size();
    ++number;
    BatchStep step;
    step.line = number;
    if (!SplitLine(text.substr(start, end - start), step.words)) {
      error = "line " + std::to_string(number) + ": a quote or a backslash is not closed";
      return std::nullopt;
    }
    if (!step.words.empty()) steps.push_back(std::move(step));
    start = end + 1;
  }
  return steps;
}

}  // namespace velmora::cli
