#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/flow_command.h"
#include "cli/flow_session.h"

namespace velmora::cli {

namespace {

// The environment of the command RunCli runs; none outside it.
CliEnvironment* running = nullptr;

bool AsksForHelp(const std::string& word) { return word == "--help" || word == "-h" || word == "help"; }

int RunCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return UsageError(nullptr, "");
  if (AsksForHelp(arguments[0])) {
    PrintUsage(Out(), arguments.size() > 1 ? FindCommand(arguments[1]) : nullptr);
    return kExitOk;
  }
  if (arguments[0] == "--version") {
    std::fprintf(Out(), "velmora-cli %s\n", VELMORA_VERSION);
    return kExitOk;
  }
  const Command* command = FindCommand(arguments[0]);
  if (!command) return UsageError(nullptr, "unknown command '" + arguments[0] + "'");
  for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
    if (arguments[i] == "--help" || arguments[i] == "-h") {
      PrintUsage(Out(), command);
      return kExitOk;
    }
  }
  // The commands read argv as main hands it over: writable, null-terminated.
  std::vector<std::string> words(arguments);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return command->run(static_cast<int>(words.size()), argv.data());
}

}  // namespace

CliEnvironment& Environment() { return running ? *running : ProgramEnvironment(); }

int RunCli(const std::vector<std::string>& arguments, CliEnvironment& environment) {
  running = &environment;
  // What an earlier run in this process left (an interruption, a batch) does not carry over.
  FlowSession::Interrupted() = false;
  SharedLine() = nullptr;
  CheckingOnly() = false;
  int status;
  try {
    status = RunCommand(arguments);
  } catch (const CliInterrupted&) {
    status = kExitInterrupted;
  }
  std::fflush(environment.out);
  std::fflush(environment.err);
  SharedLine() = nullptr;
  CheckingOnly() = false;
  running = nullptr;
  return status;
}

}  // namespace velmora::cli
