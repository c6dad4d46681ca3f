// What velmora-cli takes from outside, checked before it is used: a backup's
// manifest (kind and range of every value, nesting, file names), its folder
// (never shared by two backups, its files never followed as links), the
// command line (stray words, a batch's every line before the scan, a
// --device that names two devices) and the files it uploads. In this
// process: nothing here opens a line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/backup_folder.h"
#include "cli/command.h"
#include "cli/device_selector.h"
#include "cli/manifest.h"
#include "cli/upload_job.h"
#include "model/parameter_file.h"
#include "scratch_dir.h"
#include "scratch_user.h"
#include "whole_file.h"

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;
using velmora::testing::ReadWholeFile;

// What `run` wrote on the descriptor `target` (stderr unless told).
std::string Captured(const fs::path& scratch, const std::function<void()>& run, int target = STDERR_FILENO) {
  // The output goes to a file in the scratch folder; unlike a pipe, a file never blocks the run
  // when there is a lot of output.
  const fs::path file = scratch / ("captured-" + std::to_string(target) + ".txt");
  // Flushing every stdio stream before the swap keeps earlier buffered output out of the file.
  std::fflush(nullptr);
  // The original descriptor is kept so it can be restored after the run.
  const int saved = ::dup(target);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, target);
  ::close(fd);
  run();
  // Flushing again before the restore puts the run's buffered output in the file, not on the real
  // descriptor.
  std::fflush(nullptr);
  ::dup2(saved, target);
  ::close(saved);
  return ReadWholeFile(file);
}
std::string Stderr(const fs::path& scratch, const std::function<void()>& run) { return Captured(scratch, run); }

// argv points into words, which lives until the command returns. The trailing nullptr ends it, as
// main's argv is ended.
int RunCommand(int (*command)(int, char**), std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return command(static_cast<int>(words.size()), argv.data());
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search restarts one past each hit, so overlaps count: "aa" in "aaa" gives 2.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A manifest with one line and one device in which every value is valid; the tests derive broken
// ones from it with Replaced.
const char* kManifest = R"({"format":1,"created":"2026-12-13T03:00:02Z","program":"velmora-cli 0.1.0",
 "lines":[{"port":"/dev/ttyUSB0","ok":true,"devices_found":1}],
 "devices":[{"line":"/dev/ttyUSB0","address":1,"chip_id":"01 23 45 67 89 AB CD EF","name":"Stage",
             "inputs":2,"outputs":2,"ok":true,"file":"0123456789ABCDEF Stage.ini",
             "time":"2026-12-13T03:00:09Z","sha256":"00","timing":"fast","seconds":3.1}]})";

// Replaces only the first occurrence. A missing `from` records a failure and returns the text
// unchanged, so a mistyped case cannot pass unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// 4294967297 is 2^32 + 1, which keeps only 1 when cut to 32 bits; 4294967304 is 2^32 + 8. Each
// must be refused, not read as the small number.
TEST(StrictInputs, ManifestValuesAreCheckedForKindAndRangeNeverWrapped) {
  const struct {
    const char* what;
    std::string text;
    const char* error_part;  // empty: it parses
  } cases[] = {
      {"the manifest as backup writes it", kManifest, ""},
      {"a format that wraps to 1", Replaced(kManifest, "\"format\":1", "\"format\":4294967297"),
       "\"format\" of the manifest is 4294967297, not a whole number"},
      {"a huge address", Replaced(kManifest, "\"address\":1", "\"address\":4294967297"),
       "\"address\" of device 1 is 4294967297, not a whole number 0..255"},
      {"a negative output count", Replaced(kManifest, "\"outputs\":2", "\"outputs\":-1"),
       "\"outputs\" of device 1 is -1"},
      {"inputs past any device", Replaced(kManifest, "\"inputs\":2", "\"inputs\":4294967304"),
       "\"inputs\" of device 1 is 4294967304"},
      {"a count that is no whole number", Replaced(kManifest, "\"devices_found\":1", "\"devices_found\":1.5"),
       "\"devices_found\" of line 1 is 1.5"},
      {"a name that is no text", Replaced(kManifest, "\"name\":\"Stage\"", "\"name\":[1]"),
       "\"name\" of device 1 is not a text"},
      {"a file that leaves the folder", Replaced(kManifest, "0123456789ABCDEF Stage.ini", ".."),
       "names a file outside the folder"},
      {"a file in another folder", Replaced(kManifest, "0123456789ABCDEF Stage.ini", "sub/x.ini"),
       "names a file outside the folder"},
      {"50,000 nested brackets", Replaced(kManifest, "\"lines\":[", "\"x\":" + std::string(50000, '[') +
                                                                         std::string(50000, ']') + ",\"lines\":["),
       "nests deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto manifest = ParseManifest(c.text, error);
    // An empty error_part means the case must parse.
    EXPECT_EQ(manifest.has_value(), *c.error_part == '\0') << error;
    // find("") returns 0, never npos, so the valid case passes this check too.
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
  }
}

TEST(StrictInputs, TwoBackupsNeverShareAFolder) {
  velmora::testing::ScratchDir dir("strict-inputs");
  const fs::path out = dir / "venue";
  profile::Status status;
  // The first takes the folder; one starting while it runs, in the same
  // second, gets a subfolder; a third one more.
  auto first = OpenBackupFolder(out, "20261213T030000Z", status);
  ASSERT_TRUE(first) << status.reason;
  EXPECT_EQ(first->path(), out);
  auto second = OpenBackupFolder(out, "20261213T030000Z", status);
  ASSERT_TRUE(second) << status.reason;
  EXPECT_EQ(second->path(), out / "20261213T030000Z");
  auto third = OpenBackupFolder(out, "20261213T030000Z", status);
  ASSERT_TRUE(third) << status.reason;
  EXPECT_EQ(third->path(), out / "20261213T030000Z-2");
  // Finished, the first leaves its manifest: the next goes beside the others.
  ASSERT_TRUE(first->WriteFile(kManifestName, kManifest).ok);
  // Releases the first backup's hold, with its manifest now written; the fourth still does not
  // reuse `out` but takes stamp-3.
  first.reset();
  auto fourth = OpenBackupFolder(out, "20261213T030000Z", status);
  ASSERT_TRUE(fourth) << status.reason;
  EXPECT_EQ(fourth->path(), out / "20261213T030000Z-3");
}

TEST(StrictInputs, ABackupAsRootNeverWritesWhereAnotherUserCouldSwapTheFolder) {
  velmora::testing::ScratchUser other;
  // Skipped when no second account is available for the test.
  if (!other.ok()) GTEST_SKIP() << other.why();
  velmora::testing::ScratchDir dir("strict-inputs");
  const velmora::testing::PlantingGround ground = velmora::testing::MakePlantingGround(dir.path());
  const fs::path& shared = ground.shared;
  const fs::path& root_only = ground.root_only;
  std::ofstream(root_only / "secret") << "root only";
  // The other user's plants: a link named as the venue's folder, and a
  // folder of its own with a link named as the next device's file.
  fs::create_directory_symlink(root_only, shared / "venue_link");
  // lchown changes the owner of the link itself, not of its target, so the link appears to be the
  // other user's.
  ASSERT_EQ(::lchown((shared / "venue_link").c_str(), other.uid(), other.gid()), 0);
  fs::create_directory(shared / "venue");
  fs::create_symlink(root_only / "secret", shared / "venue/0123456789ABCDEF Stage.ini");
  ASSERT_EQ(::lchown((shared / "venue/0123456789ABCDEF Stage.ini").c_str(), other.uid(), other.gid()), 0);
  // The folder is handed over only after the link is planted in it.
  ASSERT_EQ(::chown((shared / "venue").c_str(), other.uid(), other.gid()), 0);

  for (const char* name : {"venue_link", "venue"}) {
    SCOPED_TRACE(name);
    profile::Status status;
    // Both the link to the root-only folder and the folder owned by the other user are refused,
    // with a reason that names another user.
    EXPECT_FALSE(OpenBackupFolder(shared / name, "20261213T030000Z", status));
    EXPECT_NE(status.reason.find("another user"), std::string::npos) << status.reason;
  }
  EXPECT_EQ(ReadWholeFile(root_only / "secret"), "root only");
  // Nothing was created through the link in the root-only folder.
  EXPECT_FALSE(fs::exists(root_only / "20261213T030000Z"));

  // dump says the console's words and, beside them, why.
  fs::create_symlink(root_only / "secret", shared / "effects.bin");
  ASSERT_EQ(::lchown((shared / "effects.bin").c_str(), other.uid(), other.gid()), 0);
  int status = -1;
  const std::string err = Stderr(dir.path(), [&] {
    status = RunCommand(&RunDump, {"dump", "--port", (dir / "no-such-port").string(), "--address", "1", "--out",
                                   (shared / "effects.bin").string()});
  });
  EXPECT_EQ(status, kExitFailed) << err;
  EXPECT_NE(err.find("Create file fail: " + (shared / "effects.bin").string() + " is a link another user made"),
            std::string::npos)
      << err;
  EXPECT_EQ(ReadWholeFile(root_only / "secret"), "root only");
}

TEST(StrictInputs, ABackupsFileThatIsALinkIsRefusedNeverFollowed) {
  velmora::testing::ScratchDir dir("strict-inputs");
  // A 2x2 device with a chip id; its parameter text is written once as a plain file and reached
  // once through a link.
  DeviceRecord device(1, ChipId{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, 2, 2, "Stage");
  const std::string text = ParameterFileText(device);
  std::ofstream(dir / "elsewhere.ini", std::ios::binary) << text;
  fs::create_directory(dir / "bk");
  fs::create_symlink(dir / "elsewhere.ini", dir / "bk/linked.ini");
  std::ofstream(dir / "bk/plain.ini", std::ios::binary) << text;
  profile::Status status;
  const auto folder = profile::HeldFolder::Open(dir / "bk", profile::HeldFolder::Use::kRead, false, status);
  ASSERT_TRUE(folder) << status.reason;
  for (const char* file : {"plain.ini", "linked.ini"}) {
    SCOPED_TRACE(file);
    Manifest manifest;
    ManifestDevice entry;
    entry.chip_id = device.ChipIdText();
    entry.file = file;
    // The hash matches the text, so the only difference between the two entries is whether the
    // file is a link.
    entry.sha256 = Sha256Hex(text);
    manifest.devices.push_back(entry);
    const CheckedFile checked = LoadBackupFile(manifest, *folder, device);
    const bool link = std::string(file) == "linked.ini";
    // The link is reported as unreadable, with a reason that mentions a symbolic link; the plain
    // file loads.
    EXPECT_EQ(checked.check, link ? FileCheck::kUnreadable : FileCheck::kOk) << checked.reason;
    if (link) {
      EXPECT_NE(checked.reason.find("symbolic link"), std::string::npos) << checked.reason;
    }
  }
}

TEST(StrictInputs, CommandLinesAreRefusedBeforeAnyLineIsOpened) {
  velmora::testing::ScratchDir dir("strict-inputs");
  // No such file exists, so a case that reaches the line shows "cannot open" with this path.
  const std::string port = (dir / "no-such-port").string();  // opening it would fail with status 1
  const std::string out = (dir / "a.ini").string();
  std::ofstream(dir / "port-inside.txt") << "read --device A --out " << out << "\nread --device B --port "
                                          << port << " --out " << out << "\n";
  std::ofstream(dir / "no-out.txt") << "read --device A --out " << out << "\n\nread --device B\n";
  std::ofstream(dir / "stray.txt") << "read --device A --out " << out << " stray\n";
  std::ofstream(dir / "bad-folder.txt") << "read --device A --out " << (dir / "none/a.ini").string() << "\n";
  std::ofstream(dir / "read-then-write.txt") << "read --device A --out " << out << "\nwrite --device B " << out << "\n";
  const struct {
    const char* what;
    int (*command)(int, char**);
    std::vector<std::string> words;
    int status;
    std::vector<std::string> err_parts;
    // Set only for cases that pass every check and fail when the nonexistent port is opened.
    bool opens_line = false;  // every check passed: the batch goes on to its line
  } cases[] = {
      {"a stray word after read's options", &RunRead, {"read", "--port", port, "--device", "A", "--out", out, "stray"},
       kExitUsage, {"'stray'"}},
      {"--port inside a batch's line", &RunBatch, {"batch", "--port", port, (dir / "port-inside.txt").string()},
       kExitUsage, {"--port belongs to the batch", "line 2", "nothing was run"}},
      {"a batch's line without --out", &RunBatch, {"batch", "--port", port, (dir / "no-out.txt").string()},
       kExitUsage, {"--out FILE.ini", "line 3"}},
      {"a stray word in a batch's line", &RunBatch, {"batch", "--port", port, (dir / "stray.txt").string()},
       kExitUsage, {"'stray'", "line 1"}},
      {"a batch's output in no folder", &RunBatch, {"batch", "--port", port, (dir / "bad-folder.txt").string()},
       kExitFailed, {"none", "line 1", "nothing was run"}},
      // Before the file is read or a scan spent on it: the file here does not exist.
      {"write given --verify and --no-verify", &RunWrite,
       {"write", "--port", port, "--address", "1", "--verify", "--no-verify", (dir / "none.ini").string()}, kExitUsage,
       {"give --verify or --no-verify, not both"}},
      {"a scan time of one tick, which ends before any device answers", &RunScan,
       {"scan", "--port", port, "--time", "200"}, kExitUsage, {"201..600000", "'200'"}},
      {"the least scan time that can hear a device", &RunScan, {"scan", "--port", port, "--time", "201"},
       kExitFailed, {"cannot open " + port}, true},
      {"a file an earlier line writes is read when its line runs", &RunBatch,
       {"batch", "--port", port, (dir / "read-then-write.txt").string()}, kExitFailed, {"cannot open " + port}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int status = -1;
    const std::string err = Stderr(dir.path(), [&] { status = RunCommand(c.command, c.words); });
    EXPECT_EQ(status, c.status) << err;
    for (const std::string& part : c.err_parts) EXPECT_NE(err.find(part), std::string::npos) << part << "\n" << err;
    // For every refused case, the port was never tried.
    if (!c.opens_line) {
      EXPECT_EQ(err.find("cannot open " + port), std::string::npos) << "no line was opened:\n" << err;
    }
  }
}

TEST(StrictInputs, ADeviceSelectorThatIsOneDevicesChipIdAndAnothersNameIsRefused) {
  const ChipId stage_chip{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const ChipId fill_chip{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
  DeviceList devices;
  devices.emplace_back(1, stage_chip, 2, 2, "Stage");
  // Device 2's name is the text of device 1's chip id, so that text selects two devices.
  devices.emplace_back(2, fill_chip, 2, 2, "0123456789ABCDEF");
  // Device 3 has no chip id. Its name differs from fill_chip's text in the last byte, so it
  // matches only as a name.
  devices.emplace_back(3, std::nullopt, 2, 2, "1020304050607099");
  const struct {
    const char* selector;
    int address;  // 0: refused
    std::vector<std::string> error_parts;
  } cases[] = {
      {"0123456789ABCDEF", 0, {"chip id of device 1 (Stage", "name of device 2 (0123456789ABCDEF"}},
      {"10 20 30 40 50 60 70 80", 2, {}},
      {"1020304050607099", 3, {}},  // no chip id of that: the name
      {"Stage", 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    std::string error;
    const DeviceRecord* found = SelectDevice(devices, c.selector, true, "GBK", error);
    // A null result maps to address 0, the refused case.
    EXPECT_EQ(found ? static_cast<int>(found->address) : 0, c.address) << error;
    for (const std::string& part : c.error_parts) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

TEST(StrictInputs, MessagesSayWhatHappenedOnce) {
  velmora::testing::ScratchDir dir("strict-inputs");
  ::mkfifo((dir / "pipe").c_str(), 0600);
  fs::create_directory(dir / "folder");
  const struct {
    const char* what;
    std::string file;
    const char* part;
  } images[] = {
      {"/dev/zero", "/dev/zero", "character device"},
      {"a pipe", (dir / "pipe").string(), "a pipe"},
      {"a folder", (dir / "folder").string(), "a folder"},
  };
  for (const auto& c : images) {
    SCOPED_TRACE(c.what);
    bool readable = true;
    const std::string err = Stderr(dir.path(), [&] { readable = ImageReadable(c.file); });
    EXPECT_FALSE(readable);
    EXPECT_NE(err.find(c.part), std::string::npos) << err;
    EXPECT_EQ(err.find("Invalid argument"), std::string::npos) << err;
  }

  // Manifest text with a NUL and an escape sequence, said whole and harmless.
  fs::create_directory(dir / "hostile");
  // The chip id holds a NUL and an escape as JSON escapes, and the file name leaves the folder.
  // The message must show both as \x00 and \x1B, with the file name quoted.
  std::ofstream(dir / "hostile/manifest.json")
      << Replaced(Replaced(kManifest, "01 23 45 67 89 AB CD EF", "AB\\u0000CD\\u001b[31m"),
                  "0123456789ABCDEF Stage.ini", "../x");
  int drift_status = -1;
  const std::string hostile =
      Stderr(dir.path(), [&] { drift_status = RunCommand(&RunDrift, {"drift", (dir / "hostile").string()}); });
  EXPECT_EQ(drift_status, kExitFailed);
  EXPECT_NE(hostile.find("(AB\\x00CD\\x1B[31m) names a file outside the folder: \"../x\""), std::string::npos)
      << hostile;

  // The path once, not "cannot write X: cannot write X: ...".
  const std::string out = (dir / "missing/a.ini").string();
  int status = -1;
  const std::string err = Stderr(dir.path(), [&] {
    status = RunCommand(&RunRead, {"read", "--port", (dir / "no-such-port").string(), "--device", "A", "--out", out});
  });
  EXPECT_EQ(status, kExitFailed) << err;
  EXPECT_EQ(Count(err, out), 1u) << err;
}

TEST(StrictInputs, RestoreNamesTheLineItCouldNotWorkAndRefusesAnAmbiguousDevice) {
  velmora::testing::ScratchDir dir("strict-inputs");
  const std::string port = (dir / "no-such-port").string();
  fs::create_directory(dir / "bk");
  // Both the line and the device point at the nonexistent port, so restore cannot work that line.
  std::string manifest = Replaced(kManifest, "\"port\":\"/dev/ttyUSB0\"", "\"port\":\"" + port + "\"");
  manifest = Replaced(manifest, "\"line\":\"/dev/ttyUSB0\"", "\"line\":\"" + port + "\"");
  // A second device named as the first's chip id.
  manifest = Replaced(manifest, "\"seconds\":3.1}]", "\"seconds\":3.1},{\"line\":\"" + port +
                                                      "\",\"chip_id\":\"10 20 30 40 50 60 70 80\",\"name\":"
                                                      "\"0123456789ABCDEF\",\"ok\":true,\"file\":\"b.ini\"}]");
  std::ofstream(dir / "bk/manifest.json") << manifest;

  int status = -1;
  std::string out;
  // The stdout capture runs inside the stderr capture, so one run yields both streams.
  const std::string err = Stderr(dir.path(), [&] {
    out = Captured(dir.path(), [&] { status = RunCommand(&RunRestore, {"restore", (dir / "bk").string()}); },
                   STDOUT_FILENO);
  });
  EXPECT_EQ(status, kExitFailed) << err;
  // Each of the two devices is reported once as not worked because of its line, never as missing
  // from every line.
  EXPECT_EQ(Count(out, "its line was not worked: "), 2u) << out;
  EXPECT_EQ(out.find("not found on any line"), std::string::npos) << out;

  const std::string ambiguous = Stderr(dir.path(), [&] {
    status = RunCommand(&RunRestore, {"restore", (dir / "bk").string(), "--device", "0123456789ABCDEF"});
  });
  // The --device text matches both devices, so it is a usage error that names both of them.
  EXPECT_EQ(status, kExitUsage) << ambiguous;
  EXPECT_NE(ambiguous.find("is the chip id of Stage (01 23 45 67 89 AB CD EF) and the name of 0123456789ABCDEF"),
            std::string::npos)
      << ambiguous;
}

}  // namespace
}  // namespace velmora::cli
