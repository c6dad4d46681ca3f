// velmora-cli backup, restore and drift over two emulated lines of three
// devices each, one named as a network line: the commands as a script runs
// them, their files, their manifest and their exit status. They run in this
// process in virtual time; a line dropped or a device unplugged at the
// instant its listing is printed. (ser2net in front of a real line is the
// network line test's.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/manifest.h"
#include "in_process_cli.h"
#include "live_line.h"
#include "scratch_dir.h"
#include "whole_file.h"

namespace {

namespace fs = std::filesystem;
using velmora::cli::Manifest;
using velmora::cli::ManifestDevice;
using velmora::testing::CliResult;
using velmora::testing::InProcessCli;
using velmora::testing::LineDevice;
using velmora::testing::ReadWholeFile;

// The chip id LineDevice gives a tag, as the manifest writes it.
std::string ChipText(std::uint8_t tag) {
  // 32 bytes hold the 23 characters of the text and its terminator.
  char text[32];
  // The tag becomes the last byte in two upper-case hex digits, for example 0xA1 gives "10 20 30
  // 40 50 60 70 A1".
  std::snprintf(text, sizeof text, "10 20 30 40 50 60 70 %02X", tag);
  return text;
}

// A manifest that does not read fails the test and yields an empty Manifest, so the caller's size
// checks fail rather than crash.
Manifest ReadBackManifest(const fs::path& folder) {
  std::string error;
  const auto manifest = velmora::cli::ReadManifest(folder, error);
  EXPECT_TRUE(manifest) << error;
  return manifest.value_or(Manifest{});
}

class FleetCli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    cli_.AddLine(port_a_,
                 {LineDevice("Stage", 0xA1, 2, 2), LineDevice("Fill", 0xA2, 2, 4), LineDevice("Booth", 0xA3, 4, 2)});
    cli_.AddLine(port_b_,
                 {LineDevice("Foyer", 0xB1, 2, 2), LineDevice("Bar", 0xB2, 2, 4), LineDevice("Lobby", 0xB3, 4, 2)});
  }

  // `at_step` is passed on to InProcessCli::Run; the tests use it to watch stderr as the command
  // runs and to act at a chosen moment.
  CliResult Cli(std::vector<std::string> args, const InProcessCli::Step& at_step = {}) {
    return cli_.Run(std::move(args), at_step);
  }
  CliResult Backup(const fs::path& out) {
    return Cli({"backup", "--port", port_a_, "--port", port_b_, "--time", "2000", "--out", out.string()});
  }
  // The file a per-device read of `chip` on `port` writes.
  std::string ReadOne(const std::string& port, const std::string& chip) {
    // One file per chip, so reads of different devices do not overwrite each other.
    const fs::path file = dir_ / ("read-" + chip + ".ini");
    const CliResult read = Cli({"read", "--port", port, "--time", "2000", "--device", chip, "--out", file.string()});
    EXPECT_EQ(read.status, 0) << read.err;
    return ReadWholeFile(file);
  }

  velmora::testing::ScratchDir scratch_{"cli-fleet"};
  // A reference to the scratch folder's path; scratch_ is declared above it, so it is built first
  // and the reference is valid.
  const fs::path& dir_ = scratch_.path();
  InProcessCli cli_;
  const std::string port_a_ = "/dev/ttyFleetA";
  const std::string port_b_ = "tcp://fleet-b.local:4001";
};

// A backup of both lines holds, for each device, exactly the text a separate read of that device
// saves.
TEST_F(FleetCli, BackupOfTwoLinesEqualsPerDeviceReads) {
  const fs::path bk = dir_ / "bk";
  const CliResult backup = Backup(bk);
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_NE(backup.err.find("scan of " + port_a_ + ": 3 devices"), std::string::npos) << backup.err;
  EXPECT_NE(backup.err.find("scan of " + port_b_ + ": 3 devices"), std::string::npos) << backup.err;
  // Six devices on two lines, all saved, is what the summary must report.
  EXPECT_NE(backup.err.find("6 of 6 devices on 2 lines saved"), std::string::npos) << backup.err;

  const Manifest manifest = ReadBackManifest(bk);
  ASSERT_EQ(manifest.devices.size(), 6u);
  ASSERT_EQ(manifest.lines.size(), 2u);
  for (const auto& line : manifest.lines) EXPECT_TRUE(line.ok) << line.port << ": " << line.error;
  struct Expected {
    std::uint8_t tag;
    const char* name;
    std::uint32_t inputs, outputs;
    bool on_a;
  };
  for (const Expected& e : {Expected{0xA1, "Stage", 2, 2, true}, Expected{0xA2, "Fill", 2, 4, true},
                            Expected{0xA3, "Booth", 4, 2, true}, Expected{0xB1, "Foyer", 2, 2, false},
                            Expected{0xB2, "Bar", 2, 4, false}, Expected{0xB3, "Lobby", 4, 2, false}}) {
    SCOPED_TRACE(e.name);
    // Devices are looked up by chip id, the key the manifest stores them under.
    const ManifestDevice* device = manifest.Find(ChipText(e.tag));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name, e.name);
    EXPECT_EQ(device->line, e.on_a ? port_a_ : port_b_);
    EXPECT_EQ(device->inputs, e.inputs);
    EXPECT_EQ(device->outputs, e.outputs);
    EXPECT_EQ(device->timing, "fast");
    EXPECT_FALSE(device->time.empty());
    // The file name is the chip id without spaces, a space and the device name: substr(21) keeps
    // the tag's two digits, so Stage gets "10203040506070A1 Stage.ini".
    EXPECT_EQ(device->file, "10203040506070" + std::string(ChipText(e.tag)).substr(21) + " " + e.name + ".ini");
    const std::string saved = ReadWholeFile(bk / device->file);
    // The checksum recorded in the manifest matches the saved file's content.
    EXPECT_EQ(velmora::cli::Sha256Hex(saved), device->sha256);
    EXPECT_EQ(saved, ReadOne(device->line, device->chip_id)) << "the backup holds what a read of the device saves";
  }

  // A second backup into the same folder keeps the first one whole.
  const std::string first_manifest = ReadWholeFile(bk / "manifest.json");
  // A second backup of line A alone into the folder already used, asking for JSON on stdout.
  const CliResult again = Cli({"backup", "--port", port_a_, "--time", "2000", "--out", bk.string(), "--json"});
  ASSERT_EQ(again.status, 0) << again.err;
  // The first backup's manifest is unchanged: the new one goes into a subfolder.
  EXPECT_EQ(ReadWholeFile(bk / "manifest.json"), first_manifest);
  EXPECT_NE(again.err.find("holds an earlier backup"), std::string::npos) << again.err;
  const auto folder_at = again.out.find("\"folder\":\"" + bk.string() + "/");
  ASSERT_NE(folder_at, std::string::npos) << again.out;
  // Skips the 10 characters of "\"folder\":\"" and the folder plus its slash to take the
  // 16-character subfolder name.
  const std::string sub = again.out.substr(folder_at + 10 + bk.string().size() + 1, 16);  // 20261213T174002Z
  // The subfolder holds only line A's three devices.
  EXPECT_EQ(ReadBackManifest(bk / sub).devices.size(), 3u) << sub;
}

TEST_F(FleetCli, DriftNamesExactlyTheChangedParametersAndRestoreBringsTheFilesBack) {
  // Commissioning: every device written once, so that it holds only what its
  // fields on the wire carry (a read of a device never written shows values no
  // write can give it), then backed up.
  ASSERT_EQ(Backup(dir_ / "factory").status, 0);
  // Restoring the first backup writes every device once, so the backup taken next holds only
  // values a write can give.
  const CliResult commission = Cli({"restore", (dir_ / "factory").string(), "--time", "2000"});
  ASSERT_EQ(commission.status, 0) << commission.out << commission.err;
  const fs::path bk = dir_ / "bk";
  ASSERT_EQ(Backup(bk).status, 0);
  // Right after that backup no device differs.
  const CliResult clean = Cli({"drift", bk.string(), "--time", "2000"});
  ASSERT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out.find("differs"), std::string::npos) << clean.out;

  // Two parameters of Fill (line A) and one of Lobby (on the network line) changed.
  const Manifest manifest = ReadBackManifest(bk);
  // Changes text in a device's backed-up file, saves it elsewhere and writes it to the device, so
  // the backup itself stays as it was.
  auto edit = [&](std::uint8_t tag, const std::vector<std::pair<std::string, std::string>>& changes,
                  const std::string& port) {
    std::string text = ReadWholeFile(bk / manifest.Find(ChipText(tag))->file);
    for (const auto& [from, to] : changes) {
      const auto at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    const fs::path edited = dir_ / "edited.ini";
    std::ofstream(edited, std::ios::binary) << text;
    const CliResult write = Cli({"write", "--port", port, "--time", "2000", "--device", ChipText(tag), edited.string()});
    ASSERT_EQ(write.status, 0) << write.err;
  };
  // For Fill, [input 1]'s gain goes from 0 to -600, shown below as IN B at -6.0 dB, and the first
  // "mute=0" becomes on, shown as IN A.
  edit(0xA2, {{"[input 1]\r\ngain=0\r\n", "[input 1]\r\ngain=-600\r\n"}, {"mute=0", "mute=1"}}, port_a_);
  // For Lobby the limiter start changes from 0 to -10, shown as OUT 1's limiter threshold.
  edit(0xB3, {{"limit_start_gate=0", "limit_start_gate=-10"}}, port_b_);

  const CliResult drift = Cli({"drift", bk.string(), "--time", "2000", "--json"});
  // Status 1 marks a drift found.
  EXPECT_EQ(drift.status, 1) << drift.err;
  for (const char* expected : {"\"status\":\"differs\"", "IN B gain: file 0.0 dB, device -6.0 dB",
                               "IN A mute: file off, device on", "OUT 1 limiter threshold: file 0 dB, device -10 dB"})
    EXPECT_NE(drift.out.find(expected), std::string::npos) << expected << "\n" << drift.out;
  auto count = [](const std::string& text, const std::string& word) {
    std::size_t n = 0;
    // Searching from at + 1 counts every occurrence, overlapping ones included.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  };
  // Three "text" entries, one per changed parameter, and no more.
  EXPECT_EQ(count(drift.out, "\"text\":"), 3u) << "exactly the changed parameters: " << drift.out;
  // The four devices left untouched are reported the same.
  EXPECT_EQ(count(drift.out, "\"status\":\"same\""), 4u) << drift.out;

  const CliResult restore = Cli({"restore", bk.string(), "--time", "2000"});
  EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
  // Restore writes and verifies all six devices, after which the next drift finds every one the
  // same.
  EXPECT_EQ(count(restore.out, "restored\t"), 6u) << restore.out;
  EXPECT_EQ(count(restore.out, "written and verified"), 6u) << restore.out;
  const CliResult after = Cli({"drift", bk.string(), "--time", "2000"});
  EXPECT_EQ(after.status, 0) << after.out << after.err;
  EXPECT_EQ(count(after.out, "same\t"), 6u) << after.out;
}

TEST_F(FleetCli, ADeviceUnpluggedDuringABackupIsNamedAndTheOthersAreSaved) {
  const fs::path bk = dir_ / "bk";
  std::string unplugged;
  bool listed_seen = false;
  const CliResult backup = Cli(
      {"backup", "--port", port_a_, "--port", port_b_, "--time", "2000", "--out", bk.string()},
      [&](std::int64_t, std::string_view, std::string_view err) {
        // The device read last on line A (address 3) leaves the line as the reads begin.
        const std::string listed = port_a_ + "\t3\t";
        const auto at = err.find(listed);
        // Acts only once; later calls see the same text again.
        if (listed_seen || at == std::string_view::npos) return;
        listed_seen = true;
        // The listing line alone, to learn which of the three devices sits at address 3.
        const std::string line(err.substr(at, err.find('\n', at) - at));
        const char* names[] = {"Stage", "Fill", "Booth"};
        for (int i = 0; i < 3; ++i)
          if (line.find(std::string("\t") + names[i] + "\t") != std::string::npos) {
            unplugged = names[i];
            // The emulator's unplug takes the device's place in the AddLine list, counted from 1,
            // which is i + 1 here.
            EXPECT_EQ(cli_.line(port_a_).Control("unplug " + std::to_string(i + 1)), "ok");
          }
      });
  ASSERT_FALSE(unplugged.empty());
  // One device lost makes the backup exit with 1, with the other five saved.
  EXPECT_EQ(backup.status, 1) << backup.err;
  EXPECT_NE(backup.err.find(unplugged + " ("), std::string::npos) << backup.err;
  EXPECT_NE(backup.err.find("FAILED: the read did not finish"), std::string::npos) << backup.err;
  EXPECT_NE(backup.err.find("5 of 6 devices on 2 lines saved"), std::string::npos) << backup.err;
  const Manifest manifest = ReadBackManifest(bk);
  // The manifest still lists all six; only the unplugged one is not ok, has no file and records
  // that it stopped answering.
  ASSERT_EQ(manifest.devices.size(), 6u);
  for (const ManifestDevice& d : manifest.devices) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(d.ok, d.name != unplugged);
    EXPECT_EQ(!d.file.empty() && fs::exists(bk / d.file), d.ok);
    if (!d.ok) {
      EXPECT_NE(d.error.find("stopped answering"), std::string::npos) << d.error;
    }
  }
  // Standard output also lists the failure with its line and address.
  EXPECT_NE(backup.out.find("failed\t" + port_a_ + "\t3\t"), std::string::npos) << backup.out;
}

// A line that fails (it does not open, or its serial server drops it in the
// middle) ends only its own work; the other line's devices are all saved.
TEST_F(FleetCli, OneLineFailingLeavesTheOtherLineComplete) {
  struct Case {
    const char* what;
    bool drop_server;  // else the second line names a port that is not there
    const char* reason;
  };
  for (const Case& c : {Case{"a port that is not there", false, "cannot open"},
                        Case{"its serial server gone during the reads", true, "the line went away"}}) {
    SCOPED_TRACE(c.what);
    // A folder for each case, so one case's files do not satisfy the other's checks.
    const fs::path bk = dir_ / (c.drop_server ? "dropped" : "missing");
    // The second line is either the network line, dropped mid-run, or a path that does not exist.
    const std::string second = c.drop_server ? port_b_ : (dir_ / "no-such-tty").string();
    bool dropped = false;
    const CliResult backup = Cli(
        {"backup", "--port", port_a_, "--port", second, "--time", "2000", "--out", bk.string()},
        [&](std::int64_t, std::string_view, std::string_view err) {
          // Drops line B once, only after its scan reports three devices, so the loss lands among
          // the reads.
          if (!c.drop_server || dropped || err.find("scan of " + port_b_ + ": 3 devices") == std::string_view::npos)
            return;
          cli_.line(port_b_).RemovePort();  // the serial server gone: the line is lost
          dropped = true;
        });
    EXPECT_EQ(dropped, c.drop_server);
    EXPECT_EQ(backup.status, 1) << backup.err;
    EXPECT_NE(backup.err.find(c.reason), std::string::npos) << backup.err;
    const Manifest manifest = ReadBackManifest(bk);
    std::size_t saved_on_a = 0;
    for (const ManifestDevice& d : manifest.devices) {
      // A device counts as saved only if it is ok and its file exists.
      if (d.line == port_a_ && d.ok && fs::exists(bk / d.file)) ++saved_on_a;
      if (d.line == second) {
        EXPECT_FALSE(d.ok) << d.name;
      }
    }
    EXPECT_EQ(saved_on_a, 3u) << backup.err;
    // Only line A is recorded as ok.
    for (const auto& line : manifest.lines) EXPECT_EQ(line.ok, line.port == port_a_) << line.port << line.error;
  }
}

// Restore checks each file against its device and its checksum before writing, and names devices
// missing on either side.
TEST_F(FleetCli, RestoreListsWhatDoesNotMatchAndWritesNothingToADeviceWhoseFileDoesNotFit) {
  const fs::path bk = dir_ / "bk";
  ASSERT_EQ(Backup(bk).status, 0);
  Manifest manifest = ReadBackManifest(bk);
  // Booth (4 x 2) is given Stage's file (2 x 2), its checksum made to match;
  // Fill's file was changed after the backup; Bar is not in the backup; a
  // device of the backup is on no line.
  const ManifestDevice stage = *manifest.Find(ChipText(0xA1));
  for (ManifestDevice& d : manifest.devices) {
    if (d.chip_id == ChipText(0xA3)) {
      // Booth gets Stage's 2 x 2 file with a checksum that matches, so only the size check can
      // stop it.
      fs::copy_file(bk / stage.file, bk / d.file, fs::copy_options::overwrite_existing);
      d.sha256 = stage.sha256;
    }
    // Appending CRLF to Fill's file without changing its checksum makes the checksum check fail.
    if (d.chip_id == ChipText(0xA2)) std::ofstream(bk / d.file, std::ios::app) << "\r\n";
  }
  // Bar stays on line B but leaves the backup.
  std::erase_if(manifest.devices, [](const ManifestDevice& d) { return d.chip_id == ChipText(0xB2); });
  ManifestDevice gone = stage;
  gone.chip_id = ChipText(0xC9);
  gone.name = "Gone";
  // A device of the backup with a chip id no line has.
  manifest.devices.push_back(gone);
  // The edited manifest replaces the one the backup wrote.
  std::ofstream(bk / "manifest.json", std::ios::trunc) << velmora::cli::ManifestText(manifest);

  struct Case {
    std::vector<std::string> devices;  // --device
    int status;
    std::vector<std::string> lines;  // on stdout
  };
  // Booth is refused with status 3 and both sizes named; Fill fails with status 1; Bar and Gone
  // are each listed on their own side with status 1.
  for (const Case& c : std::vector<Case>{
           {{"Booth"}, 3, {"refused\t" , "the file holds 2 inputs x 2 outputs, the device has 4 x 2"}},
           {{ChipText(0xA2)}, 1, {"failed\t", "was changed since the backup"}},
           {{"Bar", "Gone"}, 1, {"not in the backup\t" + port_b_, "not on the lines\t", "Gone"}},
       }) {
    SCOPED_TRACE(c.devices.front());
    std::vector<std::string> args{"restore", bk.string(), "--time", "2000"};
    for (const std::string& d : c.devices) args.insert(args.end(), {"--device", d});
    const CliResult restore = Cli(args);
    EXPECT_EQ(restore.status, c.status) << restore.out << restore.err;
    for (const std::string& text : c.lines) EXPECT_NE(restore.out.find(text), std::string::npos) << text << "\n" << restore.out;
    // In none of the cases is any device written.
    EXPECT_EQ(restore.out.find("restored"), std::string::npos) << "nothing written: " << restore.out;
  }
}

// Several commands on one line share one scan; a failing one stops the
// script unless --keep-going.
TEST_F(FleetCli, ABatchRunsItsCommandsAfterOneScan) {
  const fs::path script = dir_ / "script";
  const std::string d = dir_.string() + "/";
  std::ofstream(script) << "# after one scan\n"
                           "scan\n"
                           "read --device Stage --out " << d << "stage.ini\n"
                           "read --device '" << ChipText(0xA3) << "' --out \"" << d << "booth file.ini\"\n"
                           "write --device Stage " << d << "stage.ini\n"
                           "read --device Nobody --out " << d << "nobody.ini\n"
                           "read --device Fill --out " << d << "fill.ini\n";
  for (const bool keep_going : {false, true}) {
    SCOPED_TRACE(keep_going ? "--keep-going" : "stops at the failure");
    fs::remove(dir_ / "fill.ini");
    std::vector<std::string> args{"batch", "--port", port_a_, "--time", "2000", script.string()};
    if (keep_going) args.push_back("--keep-going");
    const CliResult batch = Cli(args);
    EXPECT_EQ(batch.status, 1) << batch.err;
    std::size_t scans = 0;
    // Every command of the script works from a single scan.
    for (auto at = batch.err.find("scan: "); at != std::string::npos; at = batch.err.find("scan: ", at + 1)) ++scans;
    EXPECT_EQ(scans, 1u) << batch.err;
    EXPECT_NE(batch.out.find("\tStage\t2x2\n"), std::string::npos) << batch.out;
    EXPECT_NE(ReadWholeFile(dir_ / "stage.ini").find("[output 1]"), std::string::npos);
    EXPECT_NE(ReadWholeFile(dir_ / "booth file.ini").find("[input 3]"), std::string::npos);
    EXPECT_NE(batch.err.find("verified: device"), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find("batch: line 6 ended with status 1"), std::string::npos) << batch.err;
    EXPECT_EQ(fs::exists(dir_ / "fill.ini"), keep_going) << batch.err;
  }
  // A script mistake costs no scan.
  std::ofstream(script, std::ios::trunc) << "scan\nsend A5 00\n";
  const CliResult refused = Cli({"batch", "--port", port_a_, script.string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("line 2: 'send' is no command that scans"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find("scan: "), std::string::npos) << refused.err;
}

// On the wall clock the lines are worked at once, each in a thread of its own
// (virtual time works them one after the other): both are saved whole, and
// their lines of output are not cut into each other.
TEST(FleetCliInParallel, TwoLinesWorkedAtOnceAreBothSaved) {
  velmora::testing::ScratchDir scratch("cli-fleet-parallel");
  // Run on the wall clock, so the two lines are worked in threads at once.
  InProcessCli cli(/*wall_clock=*/true);
  cli.AddLine("/dev/ttyLeft", {LineDevice("Stage", 0xA1, 2, 2), LineDevice("Fill", 0xA2, 2, 4)});
  cli.AddLine("/dev/ttyRight", {LineDevice("Foyer", 0xB1, 2, 2), LineDevice("Bar", 0xB2, 2, 4)});
  const fs::path bk = scratch / "bk";
  const CliResult backup =
      cli.Run({"backup", "--port", "/dev/ttyLeft", "--port", "/dev/ttyRight", "--time", "1000", "--out", bk.string()});
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_NE(backup.err.find("scan of /dev/ttyLeft: 2 devices"), std::string::npos) << backup.err;
  EXPECT_NE(backup.err.find("scan of /dev/ttyRight: 2 devices"), std::string::npos) << backup.err;
  EXPECT_NE(backup.err.find("4 of 4 devices on 2 lines saved"), std::string::npos) << backup.err;
  // Each line lists its two devices, and each listing begins its own line of stderr, so the
  // threads' output is not interleaved.
  for (const char* listed : {"  /dev/ttyLeft\t", "  /dev/ttyRight\t"}) {
    std::size_t lines = 0;
    for (auto at = backup.err.find(listed); at != std::string::npos; at = backup.err.find(listed, at + 1)) {
      EXPECT_TRUE(at == 0 || backup.err[at - 1] == '\n') << "a line cut into another: " << backup.err;
      ++lines;
    }
    EXPECT_EQ(lines, 2u) << listed << "\n" << backup.err;
  }
  const Manifest manifest = ReadBackManifest(bk);
  ASSERT_EQ(manifest.devices.size(), 4u);
  for (const ManifestDevice& d : manifest.devices) EXPECT_TRUE(d.ok && fs::exists(bk / d.file)) << d.name;
}

// A wrong command line, the exit status it must give and part of its message.
struct BadUse {
  std::vector<std::string> args;
  int status;
  const char* says;
};

// Lets GoogleTest print a case as its words.
void PrintTo(const BadUse& use, std::ostream* out) {
  for (const std::string& a : use.args) *out << a << ' ';
}

class FleetUsage : public ::testing::TestWithParam<BadUse> {};

TEST_P(FleetUsage, IsRefusedWithAReason) {
  velmora::testing::ScratchDir scratch("cli-fleet-usage");
  std::vector<std::string> args = GetParam().args;
  // "@" stands for the scratch folder, which exists only when the test runs.
  for (std::string& a : args)
    if (a == "@") a = scratch.string();
  InProcessCli cli;
  const CliResult run = cli.Run(args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
}

// "drift @" exits with 1 because the empty folder has no manifest.json; the other cases are usage
// errors with status 2, and each case is named by its index.
INSTANTIATE_TEST_SUITE_P(
    Cases, FleetUsage,
    ::testing::Values(BadUse{{"backup", "--out", "@"}, 2, "--port is required"},
                      BadUse{{"backup", "--port", "/dev/null"}, 2, "--out DIR is required"},
                      BadUse{{"backup", "--port", "x", "--port", "x", "--out", "@"}, 2, "given twice"},
                      BadUse{{"restore"}, 2, "exactly one backup folder"},
                      BadUse{{"drift", "@"}, 1, "manifest.json"},
                      BadUse{{"restore", "@", "--port", ""}, 2, "cannot be empty"}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
