// velmora-cli diff as a script runs it: two files, or a device on the
// emulated line against the file it was written from, its lines, its JSON
// and its exit status (0 the same, 1 different, 2 trouble). The commands run
// in this process, the line in virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "in_process_cli.h"
#include "live_line.h"
#include "model/parameter_file.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

using velmora::DeviceRecord;
using velmora::kSideInput;
using velmora::kSideOutput;
using velmora::testing::CliResult;

// A record a technician might have prepared: a few values away from the defaults.
DeviceRecord Prepared(std::uint32_t inputs, std::uint32_t outputs) {
  DeviceRecord r(0, std::nullopt, inputs, outputs, "");
  r.gain[kSideInput][0] = -600;
  r.mute[kSideOutput][1] = true;
  r.SetEqualizerGain(kSideOutput, 0, 4, 300);
  r.router_enable[0][0] = true;
  r.router[0][0] = 200;
  r.limit_start_gate[1] = -6;
  return r;
}

// The two edits the tests make, and the lines diff gives for them, the
// prepared set as side A.
void Edit(DeviceRecord& r) {
  r.limit_start_gate[1] = -12;
  r.SetEqualizerFrequence(kSideInput, 1, 2, 45);
}
std::vector<std::string> EditLines(const std::string& a, const std::string& b) {
  return {"IN B EQ band 3 frequency: " + a + " 31 Hz, " + b + " 45 Hz",
          "OUT 2 limiter threshold: " + a + " -6 dB, " + b + " -12 dB"};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

class CliDiff : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }
  std::string Save(const std::string& name, const DeviceRecord& record) {
    const std::string path = (scratch_ / name).string();
    EXPECT_TRUE(velmora::WriteParameterFile(&record, path).ok);
    return path;
  }
  CliResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), "diff");
    return cli_.Run(std::move(args));
  }

  velmora::testing::ScratchDir scratch_{"cli-diff"};
  velmora::testing::InProcessCli cli_;
};

struct FileCase {
  const char* name;
  std::function<void(DeviceRecord&)> edit;  // on side B
  std::uint32_t b_inputs = 4, b_outputs = 4;
  int status;
  bool edit_lines;          // stdout is exactly EditLines
  const char* err_has;      // a phrase of stderr
};

class CliDiffFiles : public CliDiff, public ::testing::WithParamInterface<FileCase> {};

TEST_P(CliDiffFiles, ListsExactlyWhatDiffersAndSaysSoInItsStatus) {
  const FileCase& c = GetParam();
  const std::string a = Save("a.ini", Prepared(4, 4));
  DeviceRecord second = Prepared(c.b_inputs, c.b_outputs);
  c.edit(second);
  const std::string b = Save("b.ini", second);

  const CliResult run = Cli({a, b});
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(Lines(run.out), c.edit_lines ? EditLines(a, b) : std::vector<std::string>{});
  EXPECT_NE(run.err.find(c.err_has), std::string::npos) << run.err;
}

const FileCase kFileCases[] = {
    {"TheSame", [](DeviceRecord&) {}, 4, 4, 0, false, "no difference"},
    {"TwoEdits", Edit, 4, 4, 1, true, "differ in 2 parameters"},
    // Channels only one side has are not compared, but the sets are not the same.
    {"OtherChannelCounts", [](DeviceRecord&) {}, 4, 6, 1, false, "has 4 x 6: only the channels both have are compared"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliDiffFiles, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliDiff, JsonListsEachDifferenceWithItsPageAndBothValues) {
  DeviceRecord second = Prepared(4, 4);
  Edit(second);
  const CliResult run = Cli({"--json", Save("a.ini", Prepared(4, 4)), Save("b.ini", second)});
  EXPECT_EQ(run.status, 1) << run.err;
  for (const char* part :
       {"\"same\":false", "\"same_channels\":true", "\"count\":2",
        "{\"page\":\"eq\",\"parameter\":\"eq_frequency\",\"channel\":\"IN B\",\"index\":2,"
        "\"text\":\"IN B EQ band 3 frequency: A 31 Hz, B 45 Hz\",\"a\":31,\"b\":45}",
        "{\"page\":\"limiter\",\"parameter\":\"limiter_threshold\",\"channel\":\"OUT 2\""})
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

struct TroubleCase {
  const char* name;
  std::vector<std::string> args;  // "A" and "B" stand for two good files
  const char* err_has;
};

class CliDiffTrouble : public CliDiff, public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(CliDiffTrouble, TellsTroubleFromADifference) {
  const std::string a = Save("a.ini", Prepared(4, 4)), b = Save("b.ini", Prepared(4, 4));
  scratch_.WriteFile("garbage.ini", "not a parameter file\n");
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args)
    args.push_back(arg == "A" ? a : arg == "B" ? b : arg == "GARBAGE" ? (scratch_ / "garbage.ini").string() : arg);
  const CliResult run = Cli(args);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().err_has), std::string::npos) << run.err;
}

const TroubleCase kTroubleCases[] = {
    {"OneSide", {"A"}, "give two sides"},
    {"ThreeSides", {"A", "B", "A"}, "give two sides"},
    {"MissingFile", {"A", "no-such.ini"}, "cannot read no-such.ini"},
    {"NotAParameterFile", {"GARBAGE", "B"}, "cannot read"},
    {"DeviceWithoutPort", {"--device", "Stage", "A"}, "--port P is needed"},
    {"PortWithFilesOnly", {"--port", "/dev/null", "A", "B"}, "--port is for --device"},
    {"BadAddress", {"--port", "/dev/null", "--address", "0", "A"}, "--address is a device address"},
    {"NoSuchPort", {"--port", "/no/such/port", "--address", "1", "A"}, "/no/such/port"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliDiffTrouble, ::testing::ValuesIn(kTroubleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The device written from a file holds exactly the file; an edited copy of
// the file differs from it in exactly the edits.
TEST_F(CliDiff, ADeviceAgainstTheFileItWasWrittenFromAndAgainstAnEditedCopy) {
  const std::string tty = "/dev/ttyStage";
  cli_.AddLine(tty, {velmora::testing::LineDevice("Stage", 1, 4, 4)});
  const std::string written = Save("written.ini", Prepared(4, 4));
  DeviceRecord edited_record = Prepared(4, 4);
  Edit(edited_record);
  const std::string edited = Save("edited.ini", edited_record);
  const std::vector<std::string> port = {"--port", tty, "--time", "1500"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), port.begin(), port.end());
    return args;
  };

  const CliResult write = cli_.Run({"write", "--port", tty, "--time", "1500", "--device", "Stage", written});
  ASSERT_EQ(write.status, 0) << write.err;

  CliResult run = Cli(with({"--device", "Stage", written}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("device 1 (Stage) and " + written + ": no difference"), std::string::npos) << run.err;
  // A new record's limiters ask for more than their fields carry (three thresholds
  // of 200 dB, the fourth was set, and four releases of 5000 ms): the device
  // holds the most they carry, and the file is compared as written.
  EXPECT_NE(run.err.find(written + ": 7 values beyond what the wire carries"), std::string::npos) << run.err;

  run = Cli(with({"--device", "Stage", edited}));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(Lines(run.out), EditLines("device 1 (Stage)", edited));

  run = Cli(with({"--json", "--address", "1", edited}));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("\"a\":{\"device\":{\"address\":1"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"b\":{\"file\":"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"count\":2"), std::string::npos) << run.out;

  run = Cli(with({"--device", "Nobody", edited}));
  EXPECT_EQ(run.status, 2) << run.err;
}

}  // namespace
