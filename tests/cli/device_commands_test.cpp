// velmora-cli's scan, read, write, meters, preset and copy run in this
// process on an emulated line in virtual time, so that the devices' stores
// can be read afterwards and faults land at exact instants; names, JSON
// reports, help, clear messages and an interrupted read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "in_process_cli.h"
#include "live_line.h"
#include "model/parameter_file.h"
#include "scratch_dir.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPort = "/dev/ttyLine";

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
  InProcessCli cli;
  EmulatedLink& line = cli.AddLine(kPort, {LineDevice("Source", 0x51, 2, 2), LineDevice("Left", 0x52, 2, 2),
                     LineDevice("Right", 0x53, 1, 2)});
  Customise(line.line().device(1)->store().current(), 2, 2);
  sim::ParameterStore& left = line.line().device(2)->store();
  left.current().inputs[0].route_level[1] = 55;
  left.current().inputs[0].route_enable[1] = true;
  left.Rename(4, "Keep me");
  const sim::ParameterSet left_before = left.current();

  const CliResult run = cli.Run({"copy", "--port", kPort, "--time", "4000", "--from", "Source",
                                      "--to", "Right,Left,Source"});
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
  InProcessCli cli;
  EmulatedLink& line = cli.AddLine(kPort, {LineDevice("Solo", 0x61, 1, 1)});
  const std::string tty = kPort;
  CliResult run = cli.Run({"preset", "rename", "2", "Nineteen characters", "--port", tty, "--time", "1500",
                                "--device", "Solo"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = cli.Run({"preset", "rename", "2", "Twenty characters!!!", "--port", tty, "--device", "Solo"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Name length must less than 20 !"), std::string::npos);
  run = cli.Run({"preset", "list", "--port", tty, "--time", "1500", "--device", "Solo"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("2\tNineteen characters\n"), std::string::npos) << run.out;
  // Seven Chinese characters are 21 bytes of UTF-8 but 14 on the wire: they fit.
  run = cli.Run({"preset", "rename", "3", "演出演出演出演", "--port", tty, "--time", "1500", "--device", "Solo"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = cli.Run({"preset", "store", "6", "--port", tty, "--time", "1500", "--device", "Solo"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("design timing"), std::string::npos) << run.err;
  // Slot 0 is the factory set-up: refused before the line is opened.
  run = cli.Run({"preset", "store", "0", "--port", tty, "--device", "Solo"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Preset 0 holds the factory set-up"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("scan"), std::string::npos) << run.err;

  run = cli.Run({"copy", "--port", tty, "--time", "1500", "--from", "Solo", "--to", "Solo"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Have None valid Target"), std::string::npos) << run.err;
  run = cli.Run({"copy", "--port", tty, "--time", "1500", "--from", "Nobody", "--to", "1"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("Invalid Source"), std::string::npos) << run.err;

  // write: a file for two inputs is refused by a one-input device unless
  // forced; a file that is not there is refused before any scan.
  const fs::path wide = dir.path() / "wide.ini";
  DeviceRecord two_inputs(1, std::nullopt, 2, 1, "x");
  two_inputs.gain[kSideInput][0] = -100;
  ASSERT_TRUE(WriteParameterFile(&two_inputs, wide).ok);
  run = cli.Run({"write", "--port", tty, "--time", "1500", "--device", "Solo", wide.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("the file holds 2 inputs x 1 outputs, the device has 1 x 1"), std::string::npos) << run.err;
  run = cli.Run({"write", "--port", tty, "--time", "1500", "--device", "Solo", "--force", wide.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  run = cli.Run({"write", "--port", tty, "--device", "Solo", (dir.path() / "none.ini").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.find("scan:"), std::string::npos) << run.err;

  EXPECT_EQ(line.line().device(1)->store().preset(2).name, "Nineteen characters");
  EXPECT_EQ(line.line().device(1)->store().current().inputs[0].gain, -100);
}

// Every device named counts in the exit status: one nobody has and one the
// scan did not find (unplugged) are copies not done, the others are written.
TEST(CliFileCommands, CopyExitsWithFailureWhenANamedDestinationWasNotDone) {
  velmora::testing::ScratchDir dir("cli-files");
  InProcessCli cli;
  EmulatedLink& line =
      cli.AddLine(kPort, {LineDevice("Src", 0x91, 1, 1), LineDevice("Dst", 0x92, 1, 1), LineDevice("Gone", 0x93, 1, 1)});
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
    const CliResult run = cli.Run({"copy", "--port", kPort, "--time", "3000", "--fast", "--from", "Src",
                                        "--to", c.to});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    if (c.status == 1) {
      EXPECT_NE(run.err.find("(Src) to device "), std::string::npos) << run.err;  // Dst was written
    }
  }
}

// Tab-separated meters: round, address, name, state, inputs, outputs, then
// one level per field; a device that went away is offline with its level
// fields empty, never its last levels.
TEST(CliCommandLine, MetersPrintsNumbersOnlyInLevelFieldsAndAnUnpluggedDeviceAsOffline) {
  velmora::testing::ScratchDir dir("cli-files");
  InProcessCli cli;
  EmulatedLink& line = cli.AddLine(kPort, {LineDevice("Stay", 0xA1, 2, 1), LineDevice("Leave", 0xA2, 1, 2)});
  bool unplugged = false;
  const CliResult run =
      cli.Run({"meters", "--port", kPort, "--time", "1500", "--count", "8"},
              [&](std::int64_t, std::string_view out, std::string_view) {
                if (unplugged || out.find("\n2\t") == std::string_view::npos) return;  // a round of both devices
                EXPECT_EQ(line.Control("unplug 2"), "ok");
                unplugged = true;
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
    if (stay) {
      EXPECT_TRUE(online);
    }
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
  InProcessCli cli;
  cli.AddLine(kPort, {LineDevice(stage_left_gbk, 0xB1, 1, 1), LineDevice("\x1B]0;owned\x07\x1B[31mRed", 0xB2, 1, 1)},
              sim::LineOptions{115200, sim::EffectsShape{2, 16}, 1});
  CliResult run = cli.Run({"scan", "--port", kPort, "--time", "1500"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\t舞台左\t1x1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\t\\x1B]0;owned\\x07\\x1B[31mRed\t1x1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);

  run = cli.Run({"dump", "--port", kPort, "--time", "1500", "--device", "舞台左", "--blocks", "1",
                         "--out", (dir.path() / "fx").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("(舞台左)"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\x1B'), std::string::npos);  // the other name, escaped in the scan lines

  run = cli.Run({"dump", "--port", kPort, "--time", "1500", "--device", "舞台右", "--blocks", "1",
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
  InProcessCli cli;
  EmulatedLink& line = cli.AddLine(kPort, {LineDevice("Say \"hi\"\x01", 0xC1, 1, 2)});
  // The preset the device's status reports, which the summaries name as the window marks it.
  ASSERT_TRUE(line.line().device(1)->store().Recall(3));
  // A limiter release a write-all carries unchanged, so that the read file
  // verifies whatever the write-all does with longer ones.
  for (sim::OutputChannel& out : line.line().device(1)->store().current().outputs) out.limiter_release = 100;
  const std::string tty = kPort;
  const std::string device =
      R"({"address":1,"chip_id":"10 20 30 40 50 60 70 C1","name":"Say \"hi\"\u0001","inputs":1,"outputs":2})";

  CliResult run = cli.Run({"scan", "--port", tty, "--time", "1500", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, R"({"devices":[)" + device + "]}\n");

  const std::string file = (dir.path() / "set.ini").string();
  run = cli.Run({"read", "--port", tty, "--time", "1500", "--fast", "--address", "1", "--out", file, "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind(R"({"device":)" + device + R"(,"file":)", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(R"(,"seconds":)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(R"(,"current_preset":3})"), std::string::npos) << run.out;
  EXPECT_TRUE(EachLineIsJson(dir.path(), run.out)) << run.out;

  run = cli.Run({"meters", "--port", tty, "--time", "1500", "--count", "2", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind(R"({"round":1,"devices":[{"address":1,)", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\n" R"({"round":2,)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(R"("online":true,"inputs_dbv":[)"), std::string::npos) << run.out;
  EXPECT_TRUE(EachLineIsJson(dir.path(), run.out)) << run.out;

  run = cli.Run({"preset", "list", "--port", tty, "--time", "1500", "--fast", "--address", "1", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind(R"({"device":)" + device + R"(,"current_preset":3,)", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(R"({"slot":16,"name":)"), std::string::npos) << run.out;
  EXPECT_TRUE(EachLineIsJson(dir.path(), run.out)) << run.out;

  run = cli.Run({"write", "--port", tty, "--time", "1500", "--fast", "--address", "1", "--verify", "--json", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, R"({"device":)" + device + R"(,"verified":true,"differences":[]})" "\n");

  run = cli.Run({"preset", "store", "3", "--port", tty, "--address", "1", "--json"});
  EXPECT_EQ(run.status, 2);  // --json is for the list
}

TEST(CliCommandLine, HelpVersionPortsAndScanPrintedOnce) {
  velmora::testing::ScratchDir dir("cli-files");
  InProcessCli cli;
  CliResult run = cli.Run({"scan", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: velmora-cli scan ", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
  run = cli.Run({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Exit status:"), std::string::npos);
  run = cli.Run({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("velmora-cli ", 0), 0u);
  run = cli.Run({"ports", "--port", (dir.path() / "none").string()});
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no serial ports"), std::string::npos);

  cli.AddLine(kPort, {LineDevice("Once", 0x71, 1, 1)});
  run = cli.Run({"scan", "--port", kPort, "--time", "1500"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\tOnce\t1x1"), std::string::npos);
  EXPECT_EQ(run.err.find("Once"), std::string::npos) << run.err;  // the list on stdout only
}

TEST(CliCommandLine, AnInterruptedReadEndsWithStatus130AndNoFile) {
  velmora::testing::ScratchDir dir("cli-files");
  InProcessCli cli;
  cli.AddLine(kPort, {LineDevice("Big", 0x81, 8, 8)});
  const fs::path out = dir.path() / "big.ini";
  // At design timing the read takes half a minute: the interrupt lands inside
  // it. (Ctrl-C itself reaching the program is the upload tests'.)
  std::int64_t scanned_at = -1;
  const CliResult run = cli.Run(
      {"read", "--port", kPort, "--time", "1500", "--design-timing", "--device", "Big", "--out", out.string()},
      [&](std::int64_t now, std::string_view, std::string_view err) {
        if (scanned_at < 0 && err.find("scan:") != std::string_view::npos) scanned_at = now;
        if (scanned_at >= 0 && now >= scanned_at + 2000) InterruptCli();
      });
  EXPECT_EQ(run.status, 130);
  EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Synchronize from device fail"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
}

// Booth (1 x 1) and Foyer (2 x 1) on one line, the commands in this process.
class CliCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    cli_.AddLine(kPort, Devices());
  }
  virtual std::vector<sim::DeviceSetup> Devices() const {
    return {LineDevice("Booth", 0x01, 1, 1), LineDevice("Foyer", 0x02, 2, 1)};
  }
  CliResult Cli(std::vector<std::string> args) { return cli_.Run(std::move(args)); }

  ScratchDir scratch_{"cli-flows"};
  const fs::path& dir_ = scratch_.path();
  InProcessCli cli_;
};

TEST_F(CliCommands, ScanPrintsOneLinePerDeviceAfterTheScanResultOnStderr) {
  const CliResult run = Cli({"scan", "--port", kPort, "--time", "2000"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("scan: 2 devices found"), std::string::npos) << run.err;
  // address, chip id, name, inputs x outputs; the order is the order of answers
  EXPECT_NE(run.out.find("\tBooth\t1x1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\tFoyer\t2x1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.rfind("1\t", 0), 0u);
  EXPECT_NE(run.out.find("\n2\t"), std::string::npos);
}

// A file that lacks parameters is refused before anything is sent unless the
// user insists; values beyond their range are clamped and named.
TEST_F(CliCommands, WriteRefusesAPartialFileUnlessForcedAndNamesClampedValues) {
  const std::string file = (dir_ / "partial.ini").string();
  std::ofstream(file) << "[input 0]\rgain=-999999\rdelay=-5\r[router]\rin_0_out_0=-7\r";  // CR line ends
  // Per input 10 + 31 x 5 keys, per output 21 + 31 x 5, 2 per crosspoint: 343 for
  // Booth (1 x 1), 510 for Foyer (2 x 1); the scan decides which is device 1.
  CliResult run = Cli({"write", "--port", kPort, "--time", "2000", "--address", "1", file});
  EXPECT_EQ(run.status, 3) << "refused by a check before anything was sent, as restore refuses it";
  const bool booth_first = run.err.find("\tBooth\t") < run.err.find("\tFoyer\t");
  const std::string lacks = booth_first ? "lacks 340 of the 343 parameters" : "lacks 507 of the 510 parameters";
  EXPECT_NE(run.err.find(lacks + " of device 1; nothing was written"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("wrote"), std::string::npos) << run.err;

  run = Cli({"write", "--port", kPort, "--time", "2000", "--address", "1", "--force", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("3 values in " + file + " were out of range and were clamped: input 0/gain "
                         "input 0/delay router/in_0_out_0"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("wrote"), std::string::npos) << run.err;
}

TEST_F(CliCommands, ReadIntoAFolderThatCannotTakeTheFileFailsBeforeReading) {
  const CliResult run = Cli({"read", "--port", kPort, "--time", "2000", "--address", "1", "--out",
                          (dir_ / "no such folder" / "device.ini").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("scan:"), std::string::npos) << run.err;  // no scan, no read
}

TEST_F(CliCommands, MetersPrintsEveryDeviceOncePerRound) {
  const CliResult run = Cli({"meters", "--port", kPort, "--time", "2000", "--count", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    // round, address, name, state, inputs, outputs, a level per channel (no units, no words)
    EXPECT_NE(line.find("\tonline\t"), std::string::npos) << line;
    EXPECT_EQ(line.find("dBv"), std::string::npos) << line;
    EXPECT_TRUE(line.find("\tBooth\tonline\t1\t1\t") != std::string::npos ||
                line.find("\tFoyer\tonline\t2\t1\t") != std::string::npos)
        << line;
  }
  EXPECT_EQ(count, 4);  // two rounds of two devices
}

TEST_F(CliCommands, ClearMessagesForNoPortNoDeviceAndAnUnreadableFile) {
  CliResult run = Cli({"read", "--port", (dir_ / "missing").string(), "--address", "1", "--out", (dir_ / "x.ini").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot open"), std::string::npos) << run.err;

  run = Cli({"write", "--port", kPort, "--address", "1", (dir_ / "missing.ini").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;

  run = Cli({"read", "--port", kPort, "--time", "1000", "--address", "9", "--out", (dir_ / "x.ini").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("scan:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("no device at address 9"), std::string::npos) << run.err;

  run = Cli({"read", "--port", kPort});
  EXPECT_EQ(run.status, 2);  // usage
}

// write reads the device back (--verify, the default, still accepted): a
// healthy device passes, one that heard the limiter frames but never applied
// them (ignore-opcode 0x1F) fails after its one rewrite with the limiter's
// parameters named.
class CliVerify : public CliCommands {
 protected:
  std::vector<sim::DeviceSetup> Devices() const override {
    sim::DeviceSetup deaf = LineDevice("Deaf", 0x02, 1, 1);
    deaf.faults.ignored_opcodes.insert(0x1F);
    return {LineDevice("Good", 0x01, 1, 1), deaf};
  }
};

TEST_F(CliVerify, WriteVerifyPassesOnAHealthyDeviceAndNamesWhatAnotherMissed) {
  velmora::DeviceRecord record(1, std::nullopt, 1, 1, "file");
  record.gain[velmora::kSideInput][0] = -1200;
  record.SetEqualizerGain(velmora::kSideOutput, 0, 4, 300);
  record.limit_enable[0] = true;
  record.limit_start_gate[0] = -10;
  record.limit_release_time[0] = 100;
  const std::string file = (dir_ / "set.ini").string();
  ASSERT_TRUE(velmora::WriteParameterFile(&record, file).ok);

  CliResult run = Cli({"write", "--port", kPort, "--time", "3000", "--device", "Good", "--verify", file});
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("verified: device"), std::string::npos) << run.err;

  run = Cli({"write", "--port", kPort, "--time", "3000", "--device", "Deaf", "--verify", file});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out,
            "OUT 1 limiter switch: console on, device off\n"
            "OUT 1 limiter threshold: console -10 dB, device 0 dB\n"
            "OUT 1 limiter release: console 100 ms, device 5000 ms\n");
  EXPECT_NE(run.err.find("differs from the file in 3 parameters, still after one rewrite"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace velmora::testing
