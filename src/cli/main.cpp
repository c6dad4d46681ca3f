// velmora-cli: the scriptable front end of the console.
#include <cstdio>
#include <cstring>

#include "cli/command.h"

namespace {
bool AsksForHelp(const char* word) {
  return !std::strcmp(word, "--help") || !std::strcmp(word, "-h") || !std::strcmp(word, "help");
}
}  // namespace

int main(int argc, char** argv) {
  using namespace velmora::cli;
  if (argc < 2) return UsageError(nullptr, "");
  if (AsksForHelp(argv[1])) {
    PrintUsage(stdout, argc > 2 ? FindCommand(argv[2]) : nullptr);
    return kExitOk;
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::printf("velmora-cli %s\n", VELMORA_VERSION);
    return kExitOk;
  }
  const Command* command = FindCommand(argv[1]);
  if (!command) return UsageError(nullptr, std::string("unknown command '") + argv[1] + "'");
  for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      PrintUsage(stdout, command);
      return kExitOk;
    }
  }
  return command->run(argc - 1, argv + 1);
}
