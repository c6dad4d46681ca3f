// How many devices a scan expects: --expect on the commands that scan, the
// count a backup's manifest gives each line, the highest address a batch
// script names. In this process: nothing here opens a line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/backup_folder.h"
#include "cli/batch_script.h"
#include "cli/command.h"
#include "cli/flow_command.h"
#include "scratch_dir.h"
#include "whole_file.h"

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

// What a command returned from its run and the text it wrote to standard error meanwhile, so a
// test can check both the exit status and the message.
struct CommandRun {
  int status;
  std::string stderr_text;
};

// The command run in this process, its stderr kept.
CommandRun RunCaptured(const fs::path& scratch, std::vector<std::string> words) {
  // The same name is used on every call and O_TRUNC empties it, so the captured text holds only
  // this run's stderr.
  const fs::path file = scratch / "stderr.txt";
  // Flushing every stream before stderr is swapped keeps output buffered earlier out of the file;
  // the second flush pushes the command's own buffered output into the file before stderr is
  // restored.
  std::fflush(nullptr);
  // A duplicate of the real stderr, put back with dup2 after the command so later tests write to
  // the terminal again.
  const int saved = ::dup(STDERR_FILENO);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, STDERR_FILENO);
  ::close(fd);
  // `words` is taken by value, so these pointers into its strings stay valid through the run; the
  // trailing nullptr ends argv as main's would, and argc counts only the words.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The first word picks the command, and argv[0] is that word, as the command's own argument
  // parsing expects.
  const int status = FindCommand(words.front())->run(static_cast<int>(words.size()), argv.data());
  std::fflush(nullptr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  // The file is read only after stderr is restored, so nothing of the test's own output is in it.
  return {status, velmora::testing::ReadWholeFile(file)};
}

// An absent --expect gives 0 and a valid one its value; "0x10" giving 16 shows hex is taken, while
// 0, 256, -1, words, an empty string and a trailing "3x" are refused.
TEST(ExpectOption, TakesACountOfDevicesFrom1To255) {
  struct Case {
    std::vector<std::string> words;
    // std::nullopt marks a value ReadExpected must refuse.
    std::optional<int> expected;
  };
  for (const Case& c : {Case{{}, 0}, Case{{"--expect", "3"}, 3}, Case{{"--expect", "1"}, 1},
                        Case{{"--expect", "255"}, 255}, Case{{"--expect", "0x10"}, 16},
                        Case{{"--expect", "0"}, std::nullopt}, Case{{"--expect", "256"}, std::nullopt},
                        Case{{"--expect", "-1"}, std::nullopt}, Case{{"--expect", "three"}, std::nullopt},
                        Case{{"--expect", ""}, std::nullopt}, Case{{"--expect", "3x"}, std::nullopt}}) {
    std::vector<std::string> words = {"velmora-cli"};
    // The program name comes first, as in a real argv; each case's words follow it.
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    const ParseResult parsed = ParseArgs(static_cast<int>(argv.size()), argv.data(), 1, ScanOptions({}));
    // Parsing succeeds even for the bad counts: the range and number checks belong to
    // ReadExpected, not to ParseArgs.
    ASSERT_EQ(parsed.error, "");
    std::string error;
    const auto expected = ReadExpected(parsed.args, error);
    // The trace names the value tried, or "none" for the case without --expect.
    SCOPED_TRACE(c.words.empty() ? "none" : c.words.back());
    EXPECT_EQ(expected, c.expected);
    // An error is set exactly when no count comes back, and its text is printed if that rule
    // breaks.
    EXPECT_EQ(error.empty(), c.expected.has_value()) << error;
  }
}

// A wrong count is a usage error before any port is opened, on every command
// that scans; update (whose check that its device is alone needs the whole
// scan), restore and drift (the manifest's count) do not take it.
TEST(ExpectOption, AWrongCountOrACommandWithoutItIsAUsageErrorBeforeAnyLineOpens) {
  velmora::testing::ScratchDir scratch("expect");
  // A path inside the scratch folder that does not exist, so any command that got as far as
  // opening its port would fail there instead.
  const std::string no_port = (scratch / "no-such-port").string();
  struct Case {
    std::vector<std::string> words;
    const char* says;
  };
  // The message for "0" names the allowed range and quotes the refused value.
  const char* kRange = "--expect is the number of devices on the line, 1..255, not '0'";
  // Every command that scans refuses --expect 0 with the range message; batch quotes 256; diff of
  // two files and update, restore and drift refuse the option itself.
  for (const Case& c :
       {Case{{"scan", "--port", no_port, "--expect", "0"}, kRange},
        Case{{"read", "--port", no_port, "--address", "1", "--out", "x.ini", "--expect", "0"}, kRange},
        Case{{"write", "--port", no_port, "--address", "1", "--expect", "0", "x.ini"}, kRange},
        Case{{"meters", "--port", no_port, "--expect", "0"}, kRange},
        Case{{"dump", "--port", no_port, "--address", "1", "--out", "x.bin", "--expect", "0"}, kRange},
        Case{{"preset", "list", "--port", no_port, "--address", "1", "--expect", "0"}, kRange},
        Case{{"import", "--port", no_port, "--address", "1", "--expect", "0", "image.bin"}, kRange},
        Case{{"copy", "--port", no_port, "--from", "1", "--to", "2", "--expect", "0"}, kRange},
        Case{{"diff", "--port", no_port, "--address", "1", "--address", "2", "--expect", "0"}, kRange},
        Case{{"backup", "--port", no_port, "--out", (scratch / "b").string(), "--expect", "0"}, kRange},
        Case{{"batch", "--port", no_port, "--expect", "256", (scratch / "none.txt").string()},
             "not '256'"},
        Case{{"diff", "--expect", "2", "a.ini", "b.ini"}, "--expect is for --device or --address"},
        Case{{"update", "--port", no_port, "--address", "1", "--expect", "1", "fw.bin"}, "--expect"},
        Case{{"restore", (scratch / "b").string(), "--expect", "1"}, "--expect"},
        Case{{"drift", (scratch / "b").string(), "--expect", "1"}, "--expect"}}) {
    SCOPED_TRACE(c.words.front());
    const CommandRun run = RunCaptured(scratch.path(), c.words);
    // kExitUsage is required in every case, and stderr is printed when it is missing.
    EXPECT_EQ(run.status, kExitUsage) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find(c.says), std::string::npos) << run.stderr_text;
  }
}

// The script's second line is an update, so a count given to the batch is refused before the scan,
// with the line number in the message.
TEST(ExpectOption, ABatchWithAnUpdateLineRefusesACountBeforeTheScan) {
  velmora::testing::ScratchDir scratch("expect");
  const fs::path script = scratch / "script.txt";
  std::ofstream(script) << "read --address 1 --out a.ini\nupdate --address 1 fw.bin\n";
  const CommandRun run = RunCaptured(scratch.path(), {"batch", "--port", (scratch / "no-such-port").string(), "--expect",
                                               "2", script.string()});
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_NE(run.stderr_text.find("line 2: update checks that its device is alone"), std::string::npos)
      << run.stderr_text;
  // "cannot open" would mean the missing port had been tried, so its absence shows the refusal
  // came first.
  EXPECT_EQ(run.stderr_text.find("cannot open"), std::string::npos) << run.stderr_text;
}

// DevicesNamedBy gives the highest address the script names, and 0 when a line names a device by
// name, scans, reads meters, updates, or when the script is empty.
TEST(ExpectOption, ABatchExpectsTheHighestAddressItsScriptNamesUnlessALineNeedsTheWholeLine) {
  struct Case {
    const char* script;
    int expected;
  };
  // "--address=3" and "0x05" are read as 3 and 5, and "--to 4,2" counts its largest address, 4;
  // the word after "--" is an operand, so that case gives 2.
  for (const Case& c : {Case{"read --address 1 --out a.ini\nwrite --address=3 b.ini\n", 3},
                        Case{"preset list --address 2\ncopy --from 1 --to 4,2\n", 4},
                        Case{"dump --address 0x05 --out e.bin\n", 5},
                        Case{"read --address 1 --out a.ini\npreset list --device Fill\n", 0},
                        Case{"copy --from 1 --to 2,\"Stage left\"\n", 0},
                        Case{"read --address 2 --out a.ini\nscan\n", 0},
                        Case{"read --address 2 --out a.ini\nmeters --count 1\n", 0},
                        Case{"update --address 1 fw.bin\n", 0},
                        Case{"import --address 2 -- --address\n", 2},
                        Case{"", 0}}) {
    SCOPED_TRACE(c.script);
    std::string error;
    // The script must parse in every case; only the count is under test.
    const auto steps = ParseBatchScript(c.script, error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(DevicesNamedBy(*steps), c.expected);
  }
}

// Each line maps to the larger of the count the manifest gives it and the number of devices listed
// on it; a line with neither is left out.
TEST(ExpectOption, EachLineOfABackupExpectsTheDevicesTheManifestFoundThere) {
  Manifest manifest;
  // Each entry holds port, whether it opened, its error and the count found there; ttyB failed and
  // ttyD found none, so neither shows in the result.
  manifest.lines = {{"/dev/ttyA", true, "", 3}, {"/dev/ttyB", false, "did not open", 0},
                    {"/dev/ttyC", true, "", 1}, {"/dev/ttyD", true, "", 0}};
  auto device = [](const std::string& line) {
    ManifestDevice d;
    d.line = line;
    return d;
  };
  // Line C lists two devices (one failed): the larger number counts; E is a
  // line only the devices name.
  manifest.devices = {device("/dev/ttyA"), device("/dev/ttyA"), device("/dev/ttyC"), device("/dev/ttyC"),
                      device("/dev/ttyE"), device("")};
  // ttyA keeps 3 over its 2 entries, ttyC rises from 1 to its 2 entries, ttyE has only its 1
  // device, and the device with an empty line counts for no line.
  const std::map<std::string, int> counts = ManifestDeviceCounts(manifest);
  EXPECT_EQ(counts, (std::map<std::string, int>{{"/dev/ttyA", 3}, {"/dev/ttyC", 2}, {"/dev/ttyE", 1}}));
}

}  // namespace
}  // namespace velmora::cli
