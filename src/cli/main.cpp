// velmora-cli: the scriptable front end of the console.
#include "cli/cli_environment.h"

int main(int argc, char** argv) {
  using namespace velmora::cli;
  return RunCli(std::vector<std::string>(argv + 1, argv + argc), ProgramEnvironment());
}
