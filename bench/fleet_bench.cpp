// velmora-bench-fleet: a backup of two lines of three devices each (8 x 8,
// 4 x 4 and 2 x 6 on each; one line on the emulator's pseudo-terminal, the
// other through Debian's ser2net in raw mode when it is installed), as
// velmora-cli runs it: six separate `read` runs (a scan each), `backup
// --sequential` (one scan per line, the lines one after the other) and
// `backup` (the lines in parallel). Every run must save the same files.
// --quick: three 2 x 2 devices a line and 2 s scans.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "child_process.h"
#include "live_line.h"
#include "scratch_dir.h"
#include "ser2net_server.h"
#include "whole_file.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;
using bench::Clock;

constexpr const char* kProgram = "velmora-bench-fleet";

struct Run {
  double seconds = 0;
  std::map<std::string, std::string> files;  // chip id (hex digits) -> parameter file
};

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

testing::ChildRun Cli(const fs::path& dir, std::vector<std::string> args) {
  return testing::RunChild(VELMORA_CLI_BINARY, dir, std::move(args), {}, std::chrono::minutes(10));
}

// The files of a backup folder, by the chip id their name starts with.
std::map<std::string, std::string> BackupFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".ini")
      files[entry.path().filename().string().substr(0, 16)] = testing::ReadWholeFile(entry.path());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::ParseOptions(argc, argv);
  bench::Watchdog watchdog(kProgram, std::chrono::minutes(options.quick ? 5 : 20));
  testing::ScratchDir scratch("bench-fleet");
  if (!scratch.ok()) bench::Fail(kProgram, "no scratch folder");

  auto devices = [&](std::uint8_t first) {
    if (options.quick)
      return std::vector{testing::LineDevice("Q1", first, 2, 2), testing::LineDevice("Q2", first + 1, 2, 2),
                         testing::LineDevice("Q3", first + 2, 2, 2)};
    return std::vector{testing::LineDevice("Main", first, 8, 8), testing::LineDevice("Fill", first + 1, 4, 4),
                       testing::LineDevice("Delay", first + 2, 2, 6)};
  };
  testing::EmulatedLine line_a(devices(0xA1)), line_b(devices(0xB1));
  line_a.Run();
  line_b.Run();
  std::unique_ptr<testing::Ser2netServer> server;
  std::string port_b = line_b.tty();
  if (!testing::Ser2netServer::Program().empty()) {
    server = std::make_unique<testing::Ser2netServer>(line_b.tty(), testing::Ser2netServer::Mode::kRaw);
    if (!server->ok()) bench::Fail(kProgram, "ser2net: " + server->error());
    port_b = server->PortName();
  }
  const std::vector<std::string> ports = {line_a.tty(), port_b};
  std::vector<std::string> scan_time;
  if (options.quick) scan_time = {"--time", "2000"};
  std::printf("%s: two lines of three devices (%s), line 2 %s, scans of %s\n", kProgram,
              options.quick ? "2 x 2 each" : "8 x 8, 4 x 4, 2 x 6", server ? "through ser2net (raw)" : "on a pty",
              options.quick ? "2 s" : "the default 5 s");

  // Six separate reads, each with its own scan, one after the other as a script runs them.
  watchdog.Phase("six separate reads");
  Run separate;
  const auto separate_start = Clock::now();
  for (std::size_t l = 0; l < ports.size(); ++l)
    for (int d = 0; d < 3; ++d) {
      char chip[24];
      std::snprintf(chip, sizeof chip, "10203040506070%02X", (l == 0 ? 0xA1 : 0xB1) + d);
      const fs::path out = scratch.path() / (std::string("read-") + chip + ".ini");
      std::vector<std::string> args{"read", "--port", ports[l], "--device", chip, "--out", out.string()};
      args.insert(args.end(), scan_time.begin(), scan_time.end());
      const testing::ChildRun read = Cli(scratch.path(), args);
      if (read.status != 0) bench::Fail(kProgram, std::string("read of ") + chip + ": " + read.err);
      separate.files[chip] = testing::ReadWholeFile(out);
    }
  separate.seconds = Seconds(separate_start);

  auto backup = [&](const char* phase, const std::string& folder, bool sequential) {
    watchdog.Phase(phase);
    std::vector<std::string> args{"backup", "--port", ports[0], "--port", ports[1], "--out",
                                  (scratch.path() / folder).string()};
    if (sequential) args.push_back("--sequential");
    args.insert(args.end(), scan_time.begin(), scan_time.end());
    Run run;
    const auto start = Clock::now();
    const testing::ChildRun done = Cli(scratch.path(), args);
    run.seconds = Seconds(start);
    if (done.status != 0) bench::Fail(kProgram, std::string(phase) + ": " + done.err);
    run.files = BackupFiles(scratch.path() / folder);
    if (run.files != separate.files)
      bench::Fail(kProgram, std::string(phase) + ": the files differ from those of the separate reads");
    return run;
  };
  const Run sequential = backup("backup, lines one after the other", "sequential", true);
  const Run parallel = backup("backup, lines in parallel", "parallel", false);

  std::printf("\n  %-44s %8s\n", "two lines x three devices", "seconds");
  std::printf("  %-44s %8.1f\n", "six separate read runs (a scan each)", separate.seconds);
  std::printf("  %-44s %8.1f\n", "backup --sequential (a scan per line)", sequential.seconds);
  std::printf("  %-44s %8.1f\n\n", "backup (lines in parallel)", parallel.seconds);
  bench::Figure("backup in parallel / six separate reads", parallel.seconds / separate.seconds, "x", 0.5);
  bench::Figure("backup in parallel / backup --sequential", parallel.seconds / sequential.seconds, "x", 0.6);
  std::printf("  every run saved the same six files\n");
  return 0;
}
