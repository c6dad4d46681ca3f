// velmora-cli batch: several device commands on one line after one scan.
// Each command runs as it runs alone, on the line the batch opened and the
// devices its scan found, instead of opening and scanning its own.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>

#include "cli/batch_script.h"
#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/flow_command.h"
#include "cli/terminal_text.h"
#include "platform/profile/profile_file.h"

namespace velmora::cli {

namespace {

// The commands that start with a scan, and so can share one.
bool ScansFirst(const std::string& name) {
  static const std::set<std::string> names = {"scan",   "read",  "write",  "meters", "dump",
                                              "import", "update", "preset", "copy"};
  return names.count(name) != 0;
}

bool ReadScript(const std::string& source, std::string& text) {
  if (source == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  bool existed = false;
  const profile::Status read = profile::ReadTextFile(source, text, existed);
  if (read.ok && existed) return true;
  std::fprintf(Err(), "velmora-cli: %s\n",
               EscapeControls(existed ? read.reason : "cannot read " + source + ": there is no such file").c_str());
  return false;
}

std::string Shown(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + EscapeControls(w);
  return text;
}

int RunStep(const BatchStep& step) {
  std::vector<char*> words;
  for (const std::string& w : step.words) words.push_back(const_cast<char*>(w.c_str()));
  words.push_back(nullptr);
  return FindCommand(step.words.front())->run(static_cast<int>(step.words.size()), words.data());
}

}  // namespace

int RunBatch(int argc, char** argv) {
  const Command* self = FindCommand("batch");
  const ParseResult parsed = ParseArgs(argc, argv, 1, {{"port", "baud", "time", "expect"}, {"keep-going"}});
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (parsed.args.positionals.size() > 1) return UsageError(self, "give one SCRIPT (or - for standard input)");
  std::string count_error;
  if (!ReadExpected(parsed.args, count_error)) return UsageError(self, count_error);
  const std::string source = parsed.args.positionals.empty() ? "-" : parsed.args.positionals[0];
  std::string text, error;
  if (!ReadScript(source, text)) return kExitFailed;
  const auto steps = ParseBatchScript(text, error);
  if (!steps) return UsageError(self, source + ", " + error);
  // Every step is checked before the scan: a typing mistake costs no scan.
  for (const BatchStep& step : *steps)
    if (!ScansFirst(step.words.front()))
      return UsageError(self, source + ", line " + std::to_string(step.line) + ": '" + step.words.front() +
                                  "' is no command that scans a line (" +
                                  "scan, read, write, meters, dump, import, update, preset, copy)");

  // Each step's own options and files too: a mistake on the last line must
  // not be found after a scan and after the lines before it ran.
  CheckingOnly() = true;
  for (const BatchStep& step : *steps) {
    const int checked = RunStep(step);
    if (checked == kExitChecked) continue;
    CheckingOnly() = false;
    std::fprintf(Err(), "batch: %s, line %d: %s: refused before the scan; nothing was run\n", source.c_str(),
                 step.line, Shown(step.words).c_str());
    return checked;
  }
  CheckingOnly() = false;

  // The scan ends once the devices the script addresses are known, unless
  // told otherwise; update's check that its device is alone needs the whole
  // scan.
  Args args = parsed.args;
  if (args.value("expect")) {
    for (const BatchStep& step : *steps)
      if (step.words.front() == "update")
        return UsageError(self, source + ", line " + std::to_string(step.line) +
                                    ": update checks that its device is alone on the line, which takes the whole "
                                    "scan; give no --expect");
  } else if (const int named = DevicesNamedBy(*steps); named > 0) {
    args.values["expect"] = std::to_string(named);
  }
  int exit = kExitOk;
  auto line = OpenAndScan(self, args, exit);
  if (!line) return exit;
  SharedLine() = &*line;
  const bool keep_going = parsed.args.has("keep-going");
  int first_failure = kExitOk;
  for (const BatchStep& step : *steps) {
    std::fprintf(Err(), "batch: line %d: %s\n", step.line, Shown(step.words).c_str());
    const int status = RunStep(step);
    std::fflush(Out());
    if (status == kExitOk) continue;
    std::fprintf(Err(), "batch: line %d ended with status %d%s\n", step.line, status,
                 keep_going ? "" : "; the rest of the script is not run");
    if (first_failure == kExitOk) first_failure = status;
    if (!keep_going) break;
  }
  SharedLine() = nullptr;
  return first_failure;
}

}  // namespace velmora::cli
