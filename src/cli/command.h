#pragma once
// One velmora-cli command: its name, its usage line and its body. Later commands
// (scan, read, write, meters, settings) join the table in commands.cpp.

#include <cstdio>
#include <string>
#include <vector>

namespace velmora::cli {

// Exit codes shared by the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the port could not be opened, the upload failed
inline constexpr int kExitUsage = 2;   // bad arguments
inline constexpr int kExitRefused = 3;  // a check refused the work before anything was sent
inline constexpr int kExitInterrupted = 130;  // Ctrl-C (SIGINT) or SIGTERM

// What `velmora-cli COMMAND --help` says about one option.
struct OptionHelp {
  const char* option;   // "--port P"
  const char* meaning;
};

struct Command {
  const char* name;
  const char* usage;    // arguments after the name
  const char* summary;  // one line for the usage text
  int (*run)(int argc, char** argv);  // argv[0] is the command's name
  std::vector<OptionHelp> options;  // its options, the shared ones included
  const char* example;              // one or more command lines
  const char* exits;                // its exit statuses, one per line: "0  done"
};

const std::vector<Command>& Commands();

// Prints the usage text (of one command, or of all when `command` is null) to
// stderr, after `error` if there is one; returns kExitUsage.
int UsageError(const Command* command, const std::string& error);
const Command* FindCommand(const std::string& name);
// The help of one command (or of all when `command` is null), on `out`.
void PrintUsage(std::FILE* out, const Command* command);

int RunPorts(int argc, char** argv);
int RunSend(int argc, char** argv);
int RunMonitor(int argc, char** argv);
int RunUpload(int argc, char** argv);
int RunScan(int argc, char** argv);
int RunRead(int argc, char** argv);
int RunWrite(int argc, char** argv);
int RunMeters(int argc, char** argv);
int RunSettings(int argc, char** argv);
int RunDump(int argc, char** argv);
int RunImport(int argc, char** argv);
int RunUpdate(int argc, char** argv);
int RunPreset(int argc, char** argv);
int RunCopy(int argc, char** argv);
int RunBackup(int argc, char** argv);
int RunRestore(int argc, char** argv);
int RunDrift(int argc, char** argv);
int RunBatch(int argc, char** argv);
int RunDiff(int argc, char** argv);

}  // namespace velmora::cli
