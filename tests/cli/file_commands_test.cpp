// velmora-cli's dump, import, update, preset and copy, run as a user runs
// them, against the emulator in this process so that its stores can be read
// afterwards; and the command line itself: help, version, exit codes, Ctrl-C.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "live_line.h"
#include "model/parameter_file.h"
#include "sim/effects_image.h"
#include "whole_file.h"
#include "child_process.h"
#include "scratch_dir.h"

extern char** environ;

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

using CliRun = ChildRun;

// Runs velmora-cli to its end. `on_running` is called once after `after_ms`
// with the running program's pid (to interrupt it, to unplug a device).
CliRun Cli(const fs::path& dir, std::vector<std::string> args, int after_ms = -1,
           const std::function<void(pid_t)>& on_running = {}) {
  if (!on_running) return RunChild(VELMORA_CLI_BINARY, dir, std::move(args));
  return RunChild(VELMORA_CLI_BINARY, dir, std::move(args), [&](pid_t pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    on_running(pid);
  });
}

// Waits until `file` exists (the scan is over once the CLI says so).
void WaitForText(const fs::path& file, const std::string& text) {
  for (int i = 0; i < 400 && velmora::testing::ReadWholeFile(file).find(text) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

void WriteFile(const fs::path& path, std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed)) & 0xFF);
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(CliFileCommands, DumpImportAndUpdateAreByteIdenticalInTheEmulatorsStore) {
  velmora::testing::ScratchDir dir("cli-files");
  const fs::path store = dir.path() / "store";
  fs::create_directory(store);
  EmulatedLine line({LineDevice("Rack", 0x31, 1, 1)}, store.string(), sim::EffectsShape{64, 4});
  line.Run();
  const std::string tty = line.tty();

  // The dump: four blocks of 64 bytes, as the device hands them out.
  CliRun run = Cli(dir.path(), {"dump", "--port", tty, "--time", "1500", "--device", "Rack", "--blocks", "4",
                                "--out", (dir.path() / "effects").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string dump = velmora::testing::ReadWholeFile(dir.path() / "effects.bin");
  std::string expected;
  for (int block = 0; block < 4; ++block) {
    const Bytes data = sim::EffectsBlock(line.line().device(1)->chip_id(), block, 64);
    expected.append(data.begin(), data.end());
  }
  EXPECT_EQ(dump, expected);

  // The dump goes back as a parameter image; firmware from a read-only file.
  run = Cli(dir.path(), {"import", "--port", tty, "--time", "1500", "--device", "1020304050607031",
                         (dir.path() / "effects.bin").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Import Parameter Success\n");
  EXPECT_EQ(velmora::testing::ReadWholeFile(store / "effects.bin"), dump);

  const fs::path firmware = dir.path() / "firmware.bin";
  WriteFile(firmware, 5000, 7);
  fs::permissions(firmware, fs::perms::owner_read);
  run = Cli(dir.path(), {"update", "--port", tty, "--time", "1500", "--device", "Rack", firmware.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Update Success\n");
  EXPECT_EQ(velmora::testing::ReadWholeFile(store / "firmware.bin"), velmora::testing::ReadWholeFile(firmware));
}

TEST(CliFileCommands, UpdateIsRefusedUnlessTheNamedDeviceIsAloneAndAnUnpluggedUploadFails) {
  velmora::testing::ScratchDir dir("cli-files");
  EmulatedLine line({LineDevice("One", 0x41, 1, 1), LineDevice("Two", 0x42, 1, 1)});
  line.Run();
  const std::string tty = line.tty();
  const fs::path firmware = dir.path() / "fw.bin";
  WriteFile(firmware, 400000, 3);

  CliRun run = Cli(dir.path(), {"update", "--port", tty, "--time", "2000", "--device", "One", firmware.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Only one device can be online when upgrade"), std::string::npos) << run.err;

  ASSERT_EQ(line.Control("unplug 2"), "ok");
  run = Cli(dir.path(), {"update", "--port", tty, "--time", "1500", "--device", "Two", firmware.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Is an other devie"), std::string::npos) << run.err;

  // Pulled out once the upload runs: the failure, and the line still works.
  run = Cli(dir.path(), {"update", "--port", tty, "--time", "1500", "--device", "One", firmware.string()}, 0,
            [&](pid_t) {
              WaitForText(dir.path() / "stderr", "scan:");
              std::this_thread::sleep_for(std::chrono::milliseconds(1500));
              line.Control("unplug 1");
            });
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "Update Fail\n");
  ASSERT_EQ(line.Control("plug 1"), "ok");
  run = Cli(dir.path(), {"scan", "--port", tty, "--time", "1500"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\tOne\t"), std::string::npos) << run.out;
}

struct CancelCase {
  const char* what;
  std::vector<std::string> args;  // after --port
  int signal;
  std::string out;                // the result line
  std::string err;                // a part of what stderr says
};

// Ctrl-C or SIGTERM while the image goes out: the upload is cancelled
// safely (the device told with CAN CAN, so it leaves its receiver at once),
// nothing is stored, status 130 with the cancel said, and the line works.
TEST(CliFileCommands, AnInterruptedUploadIsCancelledSafelyWithStatus130) {
  velmora::testing::ScratchDir dir("cli-cancel");
  const fs::path store = dir.path() / "store";
  fs::create_directory(store);
  EmulatedLine line({LineDevice("Rack", 0x31, 1, 1)}, store.string());
  line.Run();
  const std::string tty = line.tty();
  const fs::path firmware = dir.path() / "fw.bin";
  WriteFile(firmware, 400 * 1024, 5);
  // The line is up and the device answers before the first upload, whose
  // mode command no scan precedes.
  const CliRun first = Cli(dir.path(), {"scan", "--port", tty, "--time", "1500"});
  ASSERT_EQ(first.status, 0) << first.err;

  const CancelCase cases[] = {
      {"upload, Ctrl-C", {"upload", "--port", tty, "--address", "1", firmware.string()}, SIGINT, "result -8\n",
       "it was not updated and stays in its boot loader"},
      {"upload of parameters, SIGTERM",
       {"upload", "--port", tty, "--address", "1", "--kind", "parameters", firmware.string()}, SIGTERM,
       "result -8\n", "it did not take the image"},
      {"update, SIGTERM", {"update", "--port", tty, "--time", "1500", "--device", "Rack", firmware.string()}, SIGTERM,
       "Update cancelled: the device was not updated and stays in its boot loader until firmware is sent to it "
       "whole\n",
       "cancelling the upload"},
      {"import, Ctrl-C", {"import", "--port", tty, "--time", "1500", "--device", "Rack", firmware.string()}, SIGINT,
       "Import cancelled: the device did not take the parameter image\n", "interrupted; the upload was cancelled"},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string status_after;
    const CliRun run = Cli(dir.path(), c.args, 0, [&](pid_t pid) {
      for (int i = 0; i < 600 && line.Control("status").find("receiving-upload") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // some blocks out
      kill(pid, c.signal);
    });
    status_after = line.Control("status");
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(status_after.find("receiving-upload"), std::string::npos) << status_after;
    EXPECT_TRUE(fs::is_empty(store));
    // The line carries frames at once.
    const CliRun scan = Cli(dir.path(), {"scan", "--port", tty, "--time", "1500"});
    EXPECT_EQ(scan.status, 0) << scan.err;
    EXPECT_NE(scan.out.find("\tRack\t"), std::string::npos) << scan.out;
  }
}

// Values a read gives back exactly as they were stored.
void Customise(sim::ParameterSet& p, int inputs, int outputs) {
  for (int c = 0; c < inputs; ++c) {
    sim::InputChannel& in = p.inputs[static_cast<std::size_t>(c)];
    in.gain = -120 * (c + 1);
    in.mute = c == 0;
    in.polarity = true;
    in.delay_enable = true;
    in.delay = 100 + c;
    in.gate_enable = true;
    in.gate_start = -40;
    in.gate_release = -50;
    in.eq[5] = sim::EqBand{true, 300, 1234, 250, 6};
  }
  for (int c = 0; c < outputs; ++c) {
    sim::OutputChannel& out = p.outputs[static_cast<std::size_t>(c)];
    out.gain = -250 - 10 * c;
    out.polarity = true;
    out.delay_enable = true;
    out.delay = 300 + c;
    out.eq[7] = sim::EqBand{true, -400, 2500, 180, 7};
    out.filters[0] = sim::Filter{true, 1, 2, 80};
    out.compressor_enable = true;
    out.compressor_ratio_x10 = 40;
  }
}

TEST(CliFileCommands, CopyToTwoDevicesGivesBothTheSourcesCopiedMembersAndKeepsTheirOwn) {
  velmora::testing::ScratchDir dir("cli-files");
  EmulatedLine line({LineDevice("Source", 0x51, 2, 2), LineDevice("Left", 0x52, 2, 2),
                     LineDevice("Right", 0x53, 1, 2)});
  Customise(line.line().device(1)->store().current(), 2, 2);
  sim::ParameterStore& left = line.line().device(2)->store();
  left.current().inputs[0].route_level[1] = 55;
  left.current().inputs[0].route_enable[1] = true;
  left.Rename(4, "Keep me");
  const sim::ParameterSet left_before = left.current();
  line.Run();

  const CliRun run = Cli(dir.path(), {"copy", "--port", line.tty(), "--time", "4000", "--from", "Source",
                                      "--to", "Right,Left,Source"});
  line.Stop();
  ASSERT_EQ(run.status, 0) << run.err;
  // Ascending addresses, one write each.
  EXPECT_EQ(run.err.find("copied", run.err.find("copied") + 1) != std::string::npos, true) << run.err;

  const sim::ParameterSet& source = line.line().device(1)->store().current();
  for (int number : {2, 3}) {
    SCOPED_TRACE(number);
    const sim::Device& d = *line.line().device(number);
    const sim::ParameterSet& copy = d.store().current();
    for (int c = 0; c < d.inputs(); ++c) {
      sim::InputChannel expected = source.inputs[static_cast<std::size_t>(c)];
      const sim::InputChannel& got = copy.inputs[static_cast<std::size_t>(c)];
      expected.route_level = got.route_level;  // the matrix is the destination's own
      expected.route_enable = got.route_enable;
      expected.eq[31] = got.eq[31];  // the console keeps 31 bands
      EXPECT_EQ(got, expected) << "input " << c;
    }
    for (int c = 0; c < d.outputs(); ++c) {
      sim::OutputChannel expected = source.outputs[static_cast<std::size_t>(c)];
      const sim::OutputChannel& got = copy.outputs[static_cast<std::size_t>(c)];
      expected.eq[31] = got.eq[31];
      // The limiter's release travels in one byte: 5000 goes out as 255, not its low byte.
      expected.limiter_release = std::min(expected.limiter_release, 255);
      EXPECT_EQ(got, expected) << "output " << c;
    }
  }
  const sim::Device& l = *line.line().device(2);
  for (std::size_t in = 0; in < 2; ++in)
    for (std::size_t out = 0; out < 2; ++out) {  // the routes the device has
      EXPECT_EQ(l.store().current().inputs[in].route_level[out], left_before.inputs[in].route_level[out]);
      EXPECT_EQ(l.store().current().inputs[in].route_enable[out], left_before.inputs[in].route_enable[out]);
    }
  EXPECT_TRUE(l.store().current().inputs[0].route_enable[1]);
  EXPECT_EQ(l.store().preset(4).name, "Keep me");
  EXPECT_EQ(l.name(), "Left");
}

TEST(CliFileCommands, PresetsAndCopyRefusalsThroughTheCommandLine) {
  velmora::testing::ScratchDir dir("cli-files");
  EmulatedLine line({LineDevice("Solo", 0x61, 1, 1)});
  line.Run();
  const std::string tty = line.tty();
  CliRun run = Cli(dir.path(), {"preset", "rename", "2", "Nineteen characters", "--port", tty, "--time", "1500",
                                "--device", "Solo"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = Cli(dir.path(), {"preset", "rename", "2", "Twenty characters!!!", "--port", tty, "--device", "Solo"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Name length must less than 20 !"), std::string::npos);
  run = Cli(dir.path(), {"preset", "list", "--port", tty, "--time", "1500", "--device", "Solo"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("2\tNineteen characters\n"), std::string::npos) << run.out;
  // Seven Chinese characters are 21 bytes of UTF-8 but 14 on the wire: they fit.
  run = Cli(dir.path(), {"preset", "rename", "3", "演出演出演出演", "--port", tty, "--time", "1500", "--device", "Solo"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = Cli(dir.path(), {"preset", "store", "6", "--port", tty, "--time", "1500", "--device", "Solo"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("design timing"), std::string::npos) << run.err;
  // Slot 0 is the factory set-up: refused before the line is opened.
  run = Cli(dir.path(), {"preset", "store", "0", "--port", tty, "--device", "Solo"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Preset 0 holds the factory set-up"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("scan"), std::string::npos) << run.err;

  run = Cli(dir.path(), {"copy", "--port", tty, "--time", "1500", "--from", "Solo", "--to", "Solo"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Have None valid Target"), std::string::npos) << run.err;
  run = Cli(dir.path(), {"copy", "--port", tty, "--time", "1500", "--from", "Nobody", "--to", "1"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Invalid Source"), std::string::npos) << run.err;

  // write: a file for two inputs is refused by a one-input device unless
  // forced; a file that is not there is refused before any scan.
  const fs::path wide = dir.path() / "wide.ini";
  DeviceRecord two_inputs(1, std::nullopt, 2, 1, "x");
  two_inputs.gain[kSideInput][0] = -100;
  ASSERT_TRUE(WriteParameterFile(&two_inputs, wide).ok);
  run = Cli(dir.path(), {"write", "--port", tty, "--time", "1500", "--device", "Solo", wide.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("the file holds 2 inputs x 1 outputs, the device has 1 x 1"), std::string::npos) << run.err;
  run = Cli(dir.path(), {"write", "--port", tty, "--time", "1500", "--device", "Solo", "--force", wide.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  run = Cli(dir.path(), {"write", "--port", tty, "--device", "Solo", (dir.path() / "none.ini").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.find("scan:"), std::string::npos) << run.err;

  line.Stop();
  EXPECT_EQ(line.line().device(1)->store().preset(2).name, "Nineteen characters");
  EXPECT_EQ(line.line().device(1)->store().current().inputs[0].gain, -100);
}

// Every device named counts in the exit status: one nobody has and one the
// scan did not find (unplugged) are copies not done, the others are written.
TEST(CliFileCommands, CopyExitsWithFailureWhenANamedDestinationWasNotDone) {
  velmora::testing::ScratchDir dir("cli-files");
  EmulatedLine line({LineDevice("Src", 0x91, 1, 1), LineDevice("Dst", 0x92, 1, 1), LineDevice("Gone", 0x93, 1, 1)});
  line.Run();
  ASSERT_EQ(line.Control("unplug 3"), "ok");
  struct Case {
    const char* to;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"Dst,DSP-9", 1, "copied to 1 of the 2 destinations named"},
      {"Dst,Gone", 1, "copied to 1 of the 2 destinations named"},
      {"DSP-9", 3, "Have None valid Target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const CliRun run = Cli(dir.path(), {"copy", "--port", line.tty(), "--time", "3000", "--fast", "--from", "Src",
                                        "--to", c.to});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    if (c.status == 1) EXPECT_NE(run.err.find("(Src) to device "), std::string::npos) << run.err;  // Dst was written
  }
}

// Tab-separated meters: round, address, name, state, inputs, outputs, then
// one level per field; a device that went away is offline with its level
// fields empty, never its last levels.
TEST(CliCommandLine, MetersPrintsNumbersOnlyInLevelFieldsAndAnUnpluggedDeviceAsOffline) {
  velmora::testing::ScratchDir dir("cli-files");
  EmulatedLine line({LineDevice("Stay", 0xA1, 2, 1), LineDevice("Leave", 0xA2, 1, 2)});
  line.Run();
  const CliRun run = Cli(dir.path(), {"meters", "--port", line.tty(), "--time", "1500", "--count", "8"}, 0,
                         [&](pid_t) {
                           WaitForText(dir.path() / "stdout", "\n2\t");  // a round of both devices
                           line.Control("unplug 2");
                         });
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string text;
  int offline_rounds = 0;
  bool leave_was_online = false;
  const auto is_number = [](const std::string& f) {
    char* end = nullptr;
    std::strtod(f.c_str(), &end);
    return !f.empty() && end && *end == '\0';
  };
  while (std::getline(lines, text)) {
    SCOPED_TRACE(text);
    std::vector<std::string> fields;
    std::stringstream split(text);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    if (!text.empty() && text.back() == '\t') fields.push_back("");
    ASSERT_GE(fields.size(), 6u);
    const bool stay = fields[2] == "Stay";
    ASSERT_TRUE(stay || fields[2] == "Leave");
    EXPECT_EQ(fields[4], stay ? "2" : "1");
    EXPECT_EQ(fields[5], stay ? "1" : "2");
    ASSERT_EQ(fields.size(), 9u);  // 3 channels either way
    const bool online = fields[3] == "online";
    if (stay) EXPECT_TRUE(online);
    EXPECT_TRUE(online || fields[3] == "offline");
    for (int i : {0, 1}) EXPECT_TRUE(is_number(fields[static_cast<std::size_t>(i)]));
    for (std::size_t i = 6; i < fields.size(); ++i)
      EXPECT_TRUE(online ? is_number(fields[i]) : fields[i].empty()) << "field " << i;
    if (!stay && online) {
      EXPECT_EQ(offline_rounds, 0) << "online again after going offline";
      leave_was_online = true;
    }
    if (!stay && !online) ++offline_rounds;
  }
  EXPECT_TRUE(leave_was_online);
  EXPECT_GE(offline_rounds, 3);
}

// Names are bytes in the devices' code page (GBK here): shown decoded, with
// control characters escaped, and found by what the user types.
TEST(CliCommandLine, DeviceNamesAreDecodedEscapedAndFoundByTheirText) {
  velmora::testing::ScratchDir dir("cli-files");
  const std::string stage_left_gbk = "\xCE\xE8\xCC\xA8\xD7\xF3";  // 舞台左
  EmulatedLine line({LineDevice(stage_left_gbk, 0xB1, 1, 1), LineDevice("\x1B]0;owned\x07\x1B[31mRed", 0xB2, 1, 1)},
                    "", sim::EffectsShape{2, 16});
  line.Run();
  CliRun run = Cli(dir.path(), {"scan", "--port", line.tty(), "--time", "1500"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\t舞台左\t1x1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\t\\x1B]0;owned\\x07\\x1B[31mRed\t1x1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);

  run = Cli(dir.path(), {"dump", "--port", line.tty(), "--time", "1500", "--device", "舞台左", "--blocks", "1",
                         "--out", (dir.path() / "fx").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("(舞台左)"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\x1B'), std::string::npos);  // the other name, escaped in the scan lines

  run = Cli(dir.path(), {"dump", "--port", line.tty(), "--time", "1500", "--device", "舞台右", "--blocks", "1",
                         "--out", (dir.path() / "fx").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no device named '舞台右'"), std::string::npos) << run.err;
}

// Whether every line of `text` is one JSON document, as a JSON parser sees it.
bool EachLineIsJson(const fs::path& dir, const std::string& text) {
  const fs::path file = dir / "json.txt";
  std::ofstream(file) << text;
  const std::string check = "python3 -c 'import json,sys\nlines=open(sys.argv[1]).read().splitlines()\n"
                            "assert lines\nfor l in lines: json.loads(l)' " + file.string();
  return std::system(check.c_str()) == 0;
}

// --json for scripts: scan, a read's summary, meters (a line per round), the
// preset list and the verify report; names decoded and escaped for JSON.
TEST(CliCommandLine, JsonReportsForScanReadMetersPresetsAndVerify) {
  velmora::testing::ScratchDir dir("cli-files");
  EmulatedLine line({LineDevice("Say \"hi\"\x01", 0xC1, 1, 2)});
  // The preset the device's status reports, which the summaries name as the window marks it.
  ASSERT_TRUE(line.line().device(1)->store().Recall(3));
  // A limiter release a write-all carries unchanged, so that the read file
  // verifies whatever the write-all does with longer ones.
  for (sim::OutputChannel& out : line.line().device(1)->store().current().outputs) out.limiter_release = 100;
  line.Run();
  const std::string tty = line.tty();
  const std::string device =
      R"({"address":1,"chip_id":"10 20 30 40 50 60 70 C1","name":"Say \"hi\"\u0001","inputs":1,"outputs":2})";

  CliRun run = Cli(dir.path(), {"scan", "--port", tty, "--time", "1500", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, R"({"devices":[)" + device + "]}\n");

  const std::string file = (dir.path() / "set.ini").string();
  run = Cli(dir.path(), {"read", "--port", tty, "--time", "1500", "--fast", "--address", "1", "--out", file, "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind(R"({"device":)" + device + R"(,"file":)", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(R"(,"seconds":)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(R"(,"current_preset":3})"), std::string::npos) << run.out;
  EXPECT_TRUE(EachLineIsJson(dir.path(), run.out)) << run.out;

  run = Cli(dir.path(), {"meters", "--port", tty, "--time", "1500", "--count", "2", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind(R"({"round":1,"devices":[{"address":1,)", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\n" R"({"round":2,)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(R"("online":true,"inputs_dbv":[)"), std::string::npos) << run.out;
  EXPECT_TRUE(EachLineIsJson(dir.path(), run.out)) << run.out;

  run = Cli(dir.path(), {"preset", "list", "--port", tty, "--time", "1500", "--fast", "--address", "1", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind(R"({"device":)" + device + R"(,"current_preset":3,)", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(R"({"slot":16,"name":)"), std::string::npos) << run.out;
  EXPECT_TRUE(EachLineIsJson(dir.path(), run.out)) << run.out;

  run = Cli(dir.path(), {"write", "--port", tty, "--time", "1500", "--fast", "--address", "1", "--verify", "--json", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, R"({"device":)" + device + R"(,"verified":true,"differences":[]})" "\n");

  run = Cli(dir.path(), {"preset", "store", "3", "--port", tty, "--address", "1", "--json"});
  EXPECT_EQ(run.status, 2);  // --json is for the list
}

TEST(CliCommandLine, HelpVersionPortsAndScanPrintedOnce) {
  velmora::testing::ScratchDir dir("cli-files");
  CliRun run = Cli(dir.path(), {"scan", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: velmora-cli scan ", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
  run = Cli(dir.path(), {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Exit status:"), std::string::npos);
  run = Cli(dir.path(), {"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("velmora-cli ", 0), 0u);
  run = Cli(dir.path(), {"ports", "--port", (dir.path() / "none").string()});
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no serial ports"), std::string::npos);

  EmulatedLine line({LineDevice("Once", 0x71, 1, 1)});
  line.Run();
  run = Cli(dir.path(), {"scan", "--port", line.tty(), "--time", "1500"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\tOnce\t1x1"), std::string::npos);
  EXPECT_EQ(run.err.find("Once"), std::string::npos) << run.err;  // the list on stdout only
}

TEST(CliCommandLine, CtrlCEndsAReadWithStatus130AndNoFile) {
  velmora::testing::ScratchDir dir("cli-files");
  EmulatedLine line({LineDevice("Big", 0x81, 8, 8)});
  line.Run();
  const fs::path out = dir.path() / "big.ini";
  // At design timing the read takes half a minute: the interrupt lands inside it.
  const CliRun run = Cli(dir.path(), {"read", "--port", line.tty(), "--time", "1500", "--design-timing", "--device",
                                      "Big", "--out", out.string()},
                         0, [&](pid_t pid) {
                           WaitForText(dir.path() / "stderr", "scan:");
                           std::this_thread::sleep_for(std::chrono::milliseconds(2000));
                           kill(pid, SIGINT);
                         });
  EXPECT_EQ(run.status, 130);
  EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Synchronize from device fail"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace velmora::testing
