/*
 * Tests the ini-style parameter file. WriteParameterFile writes one section per input, one per
 * output, and a router section. ReadParameterFile fills a record from such a file and reports
 * clamped, missing and malformed values and stray sections, while CheckParameterFile counts the
 * values without touching the record. The fixture gives each test a scratch folder holding
 * set.ini, helpers that read and write its raw text, and a splitter into sections and key=value
 * lines. Most tests write a record, edit the text, then read it into another record and compare
 * members.
 */
#include "model/parameter_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "scratch_dir.h"

namespace velmora {
namespace {

class ParameterFileTest : public ::testing::Test {
 protected:
  // Every test needs the scratch folder, so a failure to create it stops the test here.
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }

  std::string FileText() const {
    // Binary mode keeps the CRLF line ends visible to the tests that check them.
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteText(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }

  // The file as (section, [key=value lines]) in file order.
  std::vector<std::pair<std::string, std::vector<std::string>>> Sections() const {
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    std::istringstream in(FileText());
    // A trailing CR is removed first so CRLF and LF files split alike. A line starting with [
    // opens a section named by the text between the brackets, and lines before the first section
    // are dropped.
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.starts_with('['))
        sections.push_back({line.substr(1, line.size() - 2), {}});
      else if (!sections.empty())
        sections.back().second.push_back(line);
    }
    return sections;
  }

  // Members are initialised in declaration order, so scratch_ exists before folder_ and path_ are
  // taken from its path.
  velmora::testing::ScratchDir scratch_{"param"};
  const std::filesystem::path& folder_ = scratch_.path();
  const std::filesystem::path path_ = folder_ / "set.ini";
};

std::vector<std::string> Keys(const std::vector<std::string>& lines) {
  std::vector<std::string> keys;
  // The key is the text before the first =, or the whole line when there is none.
  for (const std::string& l : lines) keys.push_back(l.substr(0, l.find('=')));
  return keys;
}

// The band keys in file order: for each of the 31 bands, enable, frequence, gain, q and type, each
// suffixed with the band number.
std::vector<std::string> BandKeys() {
  std::vector<std::string> keys;
  for (int b = 0; b < 31; ++b)
    for (const char* k : {"equalizer_enable_", "equalizer_frequence_", "equalizer_gain_",
                          "equalizer_q_", "equalizer_type_"})
      keys.push_back(k + std::to_string(b));
  return keys;
}

TEST_F(ParameterFileTest, WritesExactlyTheSectionsAndKeysOfTheChannelCounts) {
  const DeviceRecord record(1, std::nullopt, 4, 2, "dev");
  ASSERT_TRUE(WriteParameterFile(&record, path_).ok);

  // Input sections hold these 10 fixed keys, and output sections the 21 below, each followed by
  // the band keys.
  std::vector<std::string> input_keys = {"gain",
                                         "mute",
                                         "polarity",
                                         "delay",
                                         "delay_enable",
                                         "noise_gate_enable",
                                         "noise_gate_release_gate",
                                         "noise_gate_release_time",
                                         "noise_gate_start_gate",
                                         "noise_gate_start_time"};
  std::vector<std::string> output_keys = {"gain",
                                          "mute",
                                          "polarity",
                                          "delay",
                                          "delay_enable",
                                          "compressor_enable",
                                          "compressor_ratio",
                                          "compressor_release_time",
                                          "compressor_start_gate",
                                          "compressor_start_time",
                                          "limit_enable",
                                          "limit_release_time",
                                          "limit_start_gate",
                                          "filter_low_pass_enable",
                                          "filter_low_pass_frequence",
                                          "filter_low_pass_slope",
                                          "filter_low_pass_type",
                                          "filter_high_pass_enable",
                                          "filter_high_pass_frequence",
                                          "filter_high_pass_slope",
                                          "filter_high_pass_type"};
  for (const std::string& k : BandKeys()) {
    input_keys.push_back(k);
    output_keys.push_back(k);
  }
  // One value key and one enable key per crosspoint, input-major, so 4 x 2 gives 8 pairs.
  std::vector<std::string> router_keys;
  for (int i = 0; i < 4; ++i)
    for (int o = 0; o < 2; ++o) {
      const std::string k = "in_" + std::to_string(i) + "_out_" + std::to_string(o);
      router_keys.push_back(k);
      router_keys.push_back(k + "_enable");
    }

  const auto sections = Sections();
  // 4 inputs, then 2 outputs, then the router make 7 sections in that order.
  ASSERT_EQ(sections.size(), 7u);
  const char* names[] = {"input 0",  "input 1",  "input 2", "input 3",
                         "output 0", "output 1", "router"};
  for (std::size_t s = 0; s < 7; ++s) EXPECT_EQ(sections[s].first, names[s]);
  for (std::size_t s = 0; s < 4; ++s) EXPECT_EQ(Keys(sections[s].second), input_keys);
  for (std::size_t s = 4; s < 6; ++s) EXPECT_EQ(Keys(sections[s].second), output_keys);
  EXPECT_EQ(Keys(sections[6].second), router_keys);

  // Values: input band type 1 is written as 0, output types unchanged.
  const auto& input0 = sections[0].second;
  const auto& output0 = sections[4].second;
  EXPECT_EQ(input0[0], "gain=0");
  // Index 14 is band 0's type: it follows the 10 fixed keys and band 0's enable, frequence, gain
  // and q. Index 11 is band 0's frequence.
  EXPECT_EQ(input0[10 + 4], "equalizer_type_0=0");
  EXPECT_EQ(input0[10 + 1], "equalizer_frequence_0=20");
  // On outputs the band keys start after 21 fixed keys, and the default type appears there
  // unchanged as 1.
  EXPECT_EQ(output0[21 + 4], "equalizer_type_0=1");
  // Index 14 of an output section is filter_low_pass_frequence, the 15th output key.
  EXPECT_EQ(output0[14], "filter_low_pass_frequence=20000");
  EXPECT_EQ(sections[6].second[0], "in_0_out_0=100");
  EXPECT_NE(FileText().find("\r\n"), std::string::npos);  // new files in CRLF
}

TEST_F(ParameterFileTest, MissingBandTypeLoadsPeakingOnInputsAndZeroOnOutputs) {
  DeviceRecord source(1, std::nullopt, 1, 1, "dev");
  // Band 3 is given shelf types so that losing its type key changes the value read back.
  source.SetEqualizerType(kSideInput, 0, 3, kEqHighShelf);
  source.SetEqualizerType(kSideOutput, 0, 3, kEqLowShelf);
  ASSERT_TRUE(WriteParameterFile(&source, path_).ok);
  std::string text = FileText();
  // A 1 x 1 file has band 3's type key once in the input section and once in the output section.
  // Each pass removes the first remaining one, together with its line end.
  for (int n = 0; n < 2; ++n) {
    const std::size_t at = text.find("equalizer_type_3=");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find('\n', at) + 1 - at);
  }
  WriteText(text);

  DeviceRecord loaded(1, std::nullopt, 1, 1, "dev");
  ASSERT_TRUE(ReadParameterFile(&loaded, path_).status.ok);
  // With the key gone, input band 3 reads as peaking and output band 3 as 0, not the shelves that
  // were written.
  EXPECT_EQ(loaded.EqualizerType(kSideInput, 0, 3), kEqPeaking);
  EXPECT_EQ(loaded.EqualizerType(kSideOutput, 0, 3), 0);
  EXPECT_EQ(loaded.EqualizerType(kSideInput, 0, 2), kEqPeaking);  // written as 0, read as 1
  EXPECT_EQ(loaded.EqualizerType(kSideOutput, 0, 2), kEqPeaking);
}

TEST_F(ParameterFileTest, WriteThenReadGivesBackEveryListedMember) {
  // A fixed seed makes the random record the same on every run.
  std::mt19937 rng(20261211);
  auto num = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto flag = [&] { return num(0, 1) == 1; };
  // Input bands never take type 0, because an input type written as 0 reads back as peaking.
  // Output bands may take it.
  const int input_types[] = {kEqPeaking, kEqLowShelf, kEqHighShelf};
  const int output_types[] = {0, kEqPeaking, kEqLowShelf, kEqHighShelf};

  DeviceRecord a(5, std::nullopt, 8, 8, "source");
  for (int s = 0; s < 2; ++s) {
    for (std::size_t c = 0; c < 8; ++c) {
      // Each random range stays inside what the reader keeps, so the read must clamp nothing.
      a.gain[s][c] = num(-6400, 600);
      a.mute[s][c] = flag();
      a.polarity[s][c] = flag();
      a.delay[s][c] = num(0, 2205);
      a.delay_enable[s][c] = flag();
      for (int b = 0; b < 31; ++b) {
        const int ci = static_cast<int>(c);
        a.SetEqualizerEnable(s, ci, b, flag());
        a.SetEqualizerFrequence(s, ci, b, num(20, 20000));
        a.SetEqualizerGain(s, ci, b, num(-1200, 1200));
        a.SetEqualizerQ(s, ci, b, num(50, 12800));
        a.SetEqualizerType(s, ci, b, s == 0 ? input_types[num(0, 2)] : output_types[num(0, 3)]);
      }
    }
  }
  for (std::size_t c = 0; c < 8; ++c) {
    a.noise_gate_enable[c] = flag();
    a.noise_gate_release_gate[c] = num(-100, 0);
    a.noise_gate_release_time[c] = num(0, 10000);
    a.noise_gate_start_gate[c] = num(-100, 0);
    a.noise_gate_start_time[c] = num(0, 10000);
    a.compressor_enable[c] = flag();
    a.compressor_ratio[c] = num(1, 20);
    a.compressor_release_time[c] = num(0, 10000);
    a.compressor_start_gate[c] = num(-600, 0);
    a.compressor_start_time[c] = num(0, 10000);
    a.limit_enable[c] = flag();
    a.limit_release_time[c] = num(0, 255);
    a.limit_start_gate[c] = num(-50, 50);
    // Only output sections carry filter keys, so only side 1 is filled. Type and slope come as a
    // pair from kFilterShapes entries 0 to 19.
    for (int f = 0; f < 2; ++f) {
      const FilterShape shape = kFilterShapes[static_cast<std::size_t>(num(0, 19))];
      a.filter_enable[1][c][f] = flag();
      a.filter_frequence[1][c][f] = num(20, 20000);
      a.filter_type[1][c][f] = shape.type;
      a.filter_slope[1][c][f] = shape.slope;
    }
    for (std::size_t o = 0; o < 8; ++o) {
      a.router[c][o] = num(0, 100);
      a.router_enable[c][o] = flag();
    }
  }
  ASSERT_TRUE(WriteParameterFile(&a, path_).ok);

  // A different address and name, which the read must leave as they are.
  DeviceRecord b(9, std::nullopt, 8, 8, "target");
  const auto read = ReadParameterFile(&b, path_);
  ASSERT_TRUE(read.status.ok) << read.status.reason;
  EXPECT_EQ(read.clamped_values, 0u);

  EXPECT_EQ(b.gain, a.gain);
  EXPECT_EQ(b.mute, a.mute);
  EXPECT_EQ(b.polarity, a.polarity);
  EXPECT_EQ(b.delay, a.delay);
  EXPECT_EQ(b.delay_enable, a.delay_enable);
  EXPECT_EQ(b.equalizer_enable, a.equalizer_enable);
  EXPECT_EQ(b.equalizer_frequence, a.equalizer_frequence);
  EXPECT_EQ(b.equalizer_gain, a.equalizer_gain);
  EXPECT_EQ(b.equalizer_q, a.equalizer_q);
  EXPECT_EQ(b.equalizer_type, a.equalizer_type);
  EXPECT_EQ(b.noise_gate_enable, a.noise_gate_enable);
  EXPECT_EQ(b.noise_gate_release_gate, a.noise_gate_release_gate);
  EXPECT_EQ(b.noise_gate_release_time, a.noise_gate_release_time);
  EXPECT_EQ(b.noise_gate_start_gate, a.noise_gate_start_gate);
  EXPECT_EQ(b.noise_gate_start_time, a.noise_gate_start_time);
  EXPECT_EQ(b.compressor_enable, a.compressor_enable);
  EXPECT_EQ(b.compressor_ratio, a.compressor_ratio);
  EXPECT_EQ(b.compressor_release_time, a.compressor_release_time);
  EXPECT_EQ(b.compressor_start_gate, a.compressor_start_gate);
  EXPECT_EQ(b.compressor_start_time, a.compressor_start_time);
  EXPECT_EQ(b.limit_enable, a.limit_enable);
  EXPECT_EQ(b.limit_release_time, a.limit_release_time);
  EXPECT_EQ(b.limit_start_gate, a.limit_start_gate);
  EXPECT_EQ(b.filter_enable[1], a.filter_enable[1]);
  EXPECT_EQ(b.filter_frequence[1], a.filter_frequence[1]);
  EXPECT_EQ(b.filter_type[1], a.filter_type[1]);
  EXPECT_EQ(b.filter_slope[1], a.filter_slope[1]);
  EXPECT_EQ(b.router, a.router);
  EXPECT_EQ(b.router_enable, a.router_enable);
  // Identity is not in the file.
  EXPECT_EQ(b.address, 9u);
  EXPECT_EQ(b.name, "target");
}

TEST_F(ParameterFileTest, IndependentKeysFillOnlyTheirOwnMember) {
  DeviceRecord r(1, std::nullopt, 1, 1, "dev");
  ASSERT_TRUE(WriteParameterFile(&r, path_).ok);
  std::string text = FileText();
  // Replaces the value of `key` in the named section, searching from that section's header. The
  // match needs a line end before the key so that a longer key ending in the same text is not hit,
  // and the value runs up to the CR the writer puts at each line end.
  auto set = [&text](const std::string& section, const std::string& key, const std::string& value) {
    const std::size_t in = text.find("[" + section + "]");
    const std::size_t at = text.find("\n" + key + "=", in) + 1;
    const std::size_t end = text.find('\r', at);
    text.replace(at, end - at, key + "=" + value);
  };
  set("input 0", "noise_gate_start_gate", "-11");
  set("input 0", "noise_gate_release_time", "22");
  set("output 0", "filter_low_pass_enable", "1");
  set("output 0", "filter_high_pass_enable", "0");
  set("output 0", "mute", "  7 ");
  WriteText(text);

  // High-pass is switched on first, so the file's 0 visibly switches it off.
  r.SetFilterEnable(kSideOutput, 0, kHighPass, true);
  ASSERT_TRUE(ReadParameterFile(&r, path_).status.ok);
  EXPECT_EQ(r.noise_gate_start_gate[0], -11);
  // The other noise-gate members keep their written values (0 and 2500), which shows each key
  // fills only its own member.
  EXPECT_EQ(r.noise_gate_release_gate[0], 0);
  EXPECT_EQ(r.noise_gate_release_time[0], 22);
  EXPECT_EQ(r.noise_gate_start_time[0], 2500);
  EXPECT_TRUE(r.FilterEnable(kSideOutput, 0, kLowPass));
  EXPECT_FALSE(r.FilterEnable(kSideOutput, 0, kHighPass));
  EXPECT_TRUE(r.mute[kSideOutput][0]);  // any nonzero number is true
}

TEST_F(ParameterFileTest, MissingOrForeignFilesAreRefusedAndLeaveTheRecord) {
  DeviceRecord r(1, std::nullopt, 2, 2, "dev");
  r.gain[0][0] = 123;
  // A missing file fails with a reason.
  const auto missing = ReadParameterFile(&r, folder_ / "none.ini");
  EXPECT_FALSE(missing.status.ok);
  EXPECT_FALSE(missing.status.reason.empty());

  // Text with no parameter sections is refused, and the record keeps both its changed gain and its
  // band defaults.
  WriteText("This is a shopping list, not a parameter file.\n[groceries]\nmilk=2\n");
  const auto foreign = ReadParameterFile(&r, path_);
  EXPECT_FALSE(foreign.status.ok);
  EXPECT_EQ(r.gain[0][0], 123);
  EXPECT_EQ(r.EqualizerFrequence(0, 0, 0), 20);

  EXPECT_TRUE(ReadParameterFile(nullptr, path_).status.ok);  // no record: nothing to do
  // Writing with no record, or to an empty path, also reports success.
  EXPECT_TRUE(WriteParameterFile(nullptr, path_).ok);
  EXPECT_TRUE(WriteParameterFile(&r, "").ok);
}

TEST_F(ParameterFileTest, ChannelsBeyondTheTablesAreWrittenAsZeroAndSkippedOnReading) {
  // Ten inputs and 32 bands are more than the 8-channel, 31-band tables hold.
  DeviceRecord r(1, std::nullopt, 10, 1, "wide");
  r.equalizer_band_count = {32, 31};
  ASSERT_TRUE(WriteParameterFile(&r, path_).ok);
  const auto sections = Sections();
  ASSERT_GE(sections.size(), 10u);
  EXPECT_EQ(sections[9].first, "input 9");
  // Channel 9 has no slot in the tables, so its section is written with zeros.
  EXPECT_EQ(sections[9].second[0], "gain=0");
  EXPECT_EQ(sections[0].second.back(), "equalizer_type_31=0");  // band 31 is outside the table

  std::string text = FileText();
  const std::size_t at = text.find("[input 9]\r\ngain=0");
  // The 17 characters cover the header, the CRLF and gain=0. Reading gain=5 for channel 9 must not
  // reach any stored channel, so channel 7, the last slot, stays 0.
  text.replace(at, 17, "[input 9]\r\ngain=5");
  WriteText(text);
  ASSERT_TRUE(ReadParameterFile(&r, path_).status.ok);
  EXPECT_EQ(r.gain[0][7], 0);
}

TEST_F(ParameterFileTest, ValuesBeyondTheirRangeAreClampedAndNamed) {
  DeviceRecord r(1, std::nullopt, 1, 1, "dev");
  // LF-only text with values below and above their ranges, each on a separate key.
  WriteText(
      "[input 0]\ngain=-999999\ndelay=-5\nnoise_gate_start_gate=900\nequalizer_q_2=3\n"
      "equalizer_frequence_4=2147483647\nequalizer_gain_0=1200\n"
      "[output 0]\ngain=601\nfilter_low_pass_slope=9\ncompressor_ratio=-1\n"
      "[router]\nin_0_out_0=-7\nin_0_out_0_enable=1\n");
  const auto read = ReadParameterFile(&r, path_);
  ASSERT_TRUE(read.status.ok);
  // -999999 is raised to -6400, and output gain 601 is lowered to 600.
  EXPECT_EQ(r.gain[0][0], -6400);
  EXPECT_EQ(r.delay[0][0], 0);
  // 900 is lowered to 55, the top of this member's range.
  EXPECT_EQ(r.noise_gate_start_gate[0], 55);
  EXPECT_EQ(r.EqualizerQ(0, 0, 2), 50);
  EXPECT_EQ(r.EqualizerFrequence(0, 0, 4), 20000);
  EXPECT_EQ(r.EqualizerGain(0, 0, 0), 1200);  // at the limit: kept, not reported
  EXPECT_EQ(r.gain[1][0], 600);
  EXPECT_EQ(r.FilterSlope(1, 0, kLowPass), 7);
  // A ratio of -1 is raised to 0, and the router level of -7 to 0.
  EXPECT_EQ(r.compressor_ratio[0], 0);
  EXPECT_EQ(r.router[0][0], 0);
  EXPECT_TRUE(r.router_enable[0][0]);
  const std::vector<std::string> clamped = {
      "input 0/gain",          "input 0/delay",
      "input 0/noise_gate_start_gate", "input 0/equalizer_q_2",
      "input 0/equalizer_frequence_4", "output 0/gain",
      "output 0/compressor_ratio",     "output 0/filter_low_pass_slope",
      "router/in_0_out_0"};
  // The names follow the key table, not the file: output compressor_ratio is listed before
  // filter_low_pass_slope although the file has them the other way round.
  EXPECT_EQ(read.clamped, clamped);
  EXPECT_EQ(read.clamped_values, clamped.size());
  // Keys the file lacks read as 0 and land in range; they are not reported as clamped.
  EXPECT_EQ(r.EqualizerFrequence(0, 0, 5), 20);
  EXPECT_EQ(r.EqualizerQ(0, 0, 5), 50);
}

TEST_F(ParameterFileTest, PartialFilesReportHowManyOfHowManyValuesAreMissing) {
  DeviceRecord full(1, std::nullopt, 2, 2, "dev");
  full.gain[0][1] = -300;
  ASSERT_TRUE(WriteParameterFile(&full, path_).ok);
  // input: 10 + 31 x 5 keys, output: 21 + 31 x 5, router: 2 per crosspoint.
  const std::size_t expected = 2 * 165 + 2 * 176 + 2 * 2 * 2;

  DeviceRecord r(1, std::nullopt, 2, 2, "dev");
  const auto complete = ReadParameterFile(&r, path_);
  EXPECT_EQ(complete.expected_values, expected);
  EXPECT_EQ(complete.missing_values, 0u);

  WriteText("[input 0]\ngain=-100\nmute=1\npolarity=1\ndelay=10\ndelay_enable=1\n");
  const DeviceRecord before = r;
  // The record still holds gain -300 on input 1 from the complete read above.
  const auto check = CheckParameterFile(r, path_);  // changes nothing
  EXPECT_EQ(check.expected_values, expected);
  // Only the five keys in the file are found, so every other expected key counts as missing.
  EXPECT_EQ(check.missing_values, expected - 5);
  EXPECT_EQ(r.gain, before.gain);
  EXPECT_EQ(r.gain[0][1], -300);

  const auto partial = ReadParameterFile(&r, path_);  // still readable
  ASSERT_TRUE(partial.status.ok);
  EXPECT_EQ(partial.missing_values, expected - 5);
  EXPECT_EQ(r.gain[0][0], -100);
  // Keys the partial file lacks are read as 0, so the earlier -300 is overwritten rather than
  // kept.
  EXPECT_EQ(r.gain[0][1], 0);
}

TEST_F(ParameterFileTest, FilesWithCarriageReturnLineEndingsReadLikeAnyOther) {
  DeviceRecord source(1, std::nullopt, 1, 1, "dev");
  source.gain[0][0] = -1234;
  source.SetEqualizerFrequence(kSideOutput, 0, 7, 777);
  ASSERT_TRUE(WriteParameterFile(&source, path_).ok);
  std::string text = FileText();
  // Each CRLF loses its LF, leaving bare CR line ends.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at + 1, 1);
  ASSERT_EQ(text.find('\n'), std::string::npos);
  WriteText(text);

  DeviceRecord r(1, std::nullopt, 1, 1, "dev");
  const auto read = ReadParameterFile(&r, path_);
  ASSERT_TRUE(read.status.ok);
  EXPECT_EQ(read.missing_values, 0u);
  EXPECT_EQ(r.gain[0][0], -1234);
  EXPECT_EQ(r.EqualizerFrequence(kSideOutput, 0, 7), 777);
}

TEST_F(ParameterFileTest, SavingOverAnyFileLeavesExactlyTheRecordsKeys) {
  // What the file held before must not survive the save: an older device's
  // channels would be loaded into the next device the file is written to.
  DeviceRecord small(1, std::nullopt, 2, 2, "dev");
  small.gain[0][1] = -300;
  // A save to a new file gives the reference text, which must equal ParameterFileText for the same
  // record.
  ASSERT_TRUE(WriteParameterFile(&small, folder_ / "fresh.ini").ok);
  std::ifstream fresh_in(folder_ / "fresh.ini", std::ios::binary);
  const std::string fresh((std::istreambuf_iterator<char>(fresh_in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(fresh, ParameterFileText(small));

  DeviceRecord big(1, std::nullopt, 8, 8, "old");
  big.gain[0][7] = -1200;
  const struct {
    const char* what;
    std::string before;
  } cases[] = {
      {"notes and a foreign section", "; saved for the north hall\n[notes]\nby=tech\n[input 0]\ngain=5\n"},
      {"a channel the device lacks", "[input 7]\r\ngain=-1200\r\nmute=1\r\n"},
      {"an older 8 x 8 file", ParameterFileText(big)},
      {"another case of the same names", "[INPUT 0]\nGAIN=7\n[Router]\nin_0_out_0=3\n"},
  };
  // Whatever the file held before (comments, foreign sections, extra channels, names in another
  // case), saving the 2 x 2 record leaves exactly the fresh text, byte for byte.
  for (const auto& c : cases) {
    WriteText(c.before);
    ASSERT_TRUE(WriteParameterFile(&small, path_).ok) << c.what;
    EXPECT_EQ(FileText(), fresh) << c.what;
  }
  // Sections in file order, keys in table order: the format of every save.
  const auto sections = Sections();
  // 2 inputs, 2 outputs and the router make 5 sections.
  ASSERT_EQ(sections.size(), 5u);
  EXPECT_EQ(sections[0].first, "input 0");
  EXPECT_EQ(sections[4].first, "router");
  // sections[1] is input 1, which holds the -300 gain.
  EXPECT_EQ(sections[1].second[0], "gain=-300");
}

TEST_F(ParameterFileTest, ValuesThatAreNoWholeNumbersAreNamedAndReadAsMissing) {
  DeviceRecord source(1, std::nullopt, 1, 1, "dev");
  ASSERT_TRUE(WriteParameterFile(&source, path_).ok);
  const std::string good = FileText();
  // Whole numbers fit in 32 bits and may carry one sign, surrounding blanks, double quotes or
  // leading zeros. Exponents, hex, trailing text, inner blanks, a doubled sign and overflow are
  // not whole numbers.
  const struct {
    const char* value;
    bool number;
  } cases[] = {
      {"abc", false},        {"1e3", false},        {"0x10", false},      {"", false},
      {"-120abc", false},    {"12 3", false},       {"--5", false},       {"+", false},
      {"99999999999", false}, {"2147483648", false}, {"-2147483649", false},
      {"-120", true},        {"+5", true},          {"\"-120\"", true},  {"  -7  ", true},
      {"-2147483648", true}, {"0007", true},
  };
  for (const auto& c : cases) {
    std::string text = good;
    // Output 0's gain is found by searching from that section's header; 6 is the length of
    // "gain=0".
    const std::size_t at = text.find("gain=0", text.find("[output 0]"));
    text.replace(at, 6, std::string("gain=") + c.value);
    WriteText(text);
    // The line of the key: count the line ends before it.
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));

    DeviceRecord r(1, std::nullopt, 1, 1, "dev");
    // The gain is set to -500 beforehand, so a bad value read as 0 is visible.
    r.gain[1][0] = -500;
    const auto read = ReadParameterFile(&r, path_);
    ASSERT_TRUE(read.status.ok) << c.value;
    if (c.number) {
      EXPECT_TRUE(read.bad_values.empty()) << c.value;
      EXPECT_EQ(read.missing_values, 0u) << c.value;
      continue;
    }
    ASSERT_EQ(read.bad_values.size(), 1u) << c.value;
    const BadValue& bad = read.bad_values[0];
    EXPECT_EQ(bad.section, "output 0");
    EXPECT_EQ(bad.key, "gain");
    EXPECT_EQ(bad.line, line) << c.value;
    EXPECT_EQ(bad.text, c.value);
    EXPECT_EQ(DescribeBadValue(bad),
              "[output 0] gain, line " + std::to_string(line) + ": \"" + std::string(c.value) + "\"");
    // Read as a missing key is: 0 (then clamped), never a number made of its prefix.
    EXPECT_EQ(r.gain[1][0], 0) << c.value;
    // 0 lies inside gain's range, so nothing is reported as clamped.
    EXPECT_TRUE(read.clamped.empty()) << c.value;
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(ParameterFileTest, SwitchesOtherThanZeroOrOneAreNamedAndReadAsOn) {
  DeviceRecord r(1, std::nullopt, 1, 1, "dev");
  WriteText(
      "[input 0]\nmute=2\npolarity=-1\ndelay_enable=1\nequalizer_enable_3=7\n"
      "[output 0]\nlimit_enable=0\nfilter_high_pass_enable=5\n"
      "[router]\nin_0_out_0_enable=-3\n");
  // Any nonzero switch reads as on, but only 0 and 1 pass without being named. Other values are
  // listed with the clamped values, in key-table order.
  const auto read = ReadParameterFile(&r, path_);
  ASSERT_TRUE(read.status.ok);
  EXPECT_TRUE(r.mute[0][0]);
  EXPECT_TRUE(r.polarity[0][0]);
  EXPECT_TRUE(r.router_enable[0][0]);
  const std::vector<std::string> named = {"input 0/mute", "input 0/polarity", "input 0/equalizer_enable_3",
                                          "output 0/filter_high_pass_enable", "router/in_0_out_0_enable"};
  EXPECT_EQ(read.clamped, named);
}

TEST_F(ParameterFileTest, SectionsBeyondTheFilesChannelsAndSecondSectionsAreNamed) {
  DeviceRecord written(1, std::nullopt, 8, 2, "dev");
  // The whole 8 x 2 file text, to which each case appends its sections.
  const std::string whole = ParameterFileText(written);
  // Inputs or outputs past the file's counts, and a second router (matched regardless of case),
  // are each named with their file line. A section the reader does not know is kept without being
  // named.
  const struct {
    const char* what;
    std::string extra;  // appended to a whole 8 x 2 file
    std::vector<std::string> stray;
  } cases[] = {
      {"a whole file", "", {}},
      {"an input past the file's eight", "[input 8]\r\ngain=0\r\n",
       {"[input 8], line 0: beyond the file's 8 inputs"}},
      {"an output with a gap before it", "[output 5]\r\n", {"[output 5], line 0: beyond the file's 2 outputs"}},
      {"a second router", "[Router]\r\nin_0_out_0=-100\r\n",
       {"[Router], line 0: a second one (the first, line 0, is the one read)"}},
      {"a section of someone else's is kept, not named", "[notes]\r\nby=tech\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = whole + c.extra;
    // Line numbers as the file has them.
    std::vector<std::string> expected;
    // Gives the file line of the header's first occurrence at or after `from`: one more than the
    // number of line ends before it.
    const auto line_of = [&](const std::string& header, std::size_t from) {
      const std::size_t at = text.find("[" + header + "]", from);
      return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    };
    for (std::string s : c.stray) {
      const std::string header = s.substr(1, s.find(']') - 1);
      // The appended header is searched past the end of the whole text, so the copy in the extra
      // part is the one found. The first router is searched from the start.
      s.replace(s.find("line 0"), 6, "line " + line_of(header, whole.size()));
      if (const auto first = s.find("first, line 0"); first != std::string::npos)
        s.replace(first, 13, "first, line " + line_of("router", 0));
      expected.push_back(s);
    }
    WriteText(text);
    DeviceRecord r(1, std::nullopt, 8, 2, "dev");
    const auto read = ReadParameterFile(&r, path_);
    ASSERT_TRUE(read.status.ok);
    EXPECT_EQ(read.stray_sections, expected);
    // Stray sections add no missing values, since the whole file is still read in full.
    EXPECT_EQ(read.missing_values, 0u);
  }
}

}  // namespace
}  // namespace velmora
