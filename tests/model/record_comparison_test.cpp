/*
 * Exercises the comparison of two DeviceRecords. CompareWrittenParameters lists each compared
 * parameter whose values differ as a ParameterDifference. DifferenceText renders a difference in
 * English (1) or Chinese (0), and ParameterValue and StoreParameterValue read or write the value a
 * difference points at. The parameterised suites copy one record, change the copy through a case's
 * lambda, and check the listed lines and their order. They also check that storing one side's
 * value into the other removes exactly that difference. Values finer than the wire resolution,
 * fields the device does not report, and channels or bands past what the console writes must not
 * be listed.
 */
#include "model/record_comparison.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

// One case: a change to the device copy and the lines expected from DifferenceText in each
// language, in the order CompareWrittenParameters returns them.
struct ComparisonCase {
  const char* name;
  // Applied to the device's copy only (what the read brought back).
  std::function<void(DeviceRecord&)> change;
  std::vector<std::string> english;
  std::vector<std::string> chinese;
};

class RecordComparison : public testing::TestWithParam<ComparisonCase> {};

TEST_P(RecordComparison, ListsWhatDiffersInThePagesWords) {
  // As the cases read it, 4 and 6 give four inputs (IN A to IN D) and six outputs (OUT 1 to OUT
  // 6).
  DeviceRecord console(2, std::nullopt, 4, 6, "Stage left");
  // Gain is held in hundredths of a dB: -1000 is listed as -10.0 dB, and output index 2 is named
  // OUT 3.
  console.gain[kSideOutput][2] = -1000;
  console.SetEqualizerType(kSideOutput, 1, 3, 0);  // a peaking band from an output file
  // Input 1 to output 0 is on; it is listed as IN B - OUT 1 when the MatrixCrosspoint case turns
  // it off.
  console.router_enable[1][0] = true;
  // An exact copy, so the NoDifference case lists nothing.
  DeviceRecord device = console;
  GetParam().change(device);

  std::vector<std::string> english, chinese;
  // Each difference is rendered once per language, so both lists must match in content and in
  // order.
  for (const ParameterDifference& d : CompareWrittenParameters(console, device)) {
    english.push_back(DifferenceText(d, 1));
    chinese.push_back(DifferenceText(d, 0));
  }
  EXPECT_EQ(english, GetParam().english);
  EXPECT_EQ(chinese, GetParam().chinese);
}

const ComparisonCase kCases[] = {
    {"NoDifference", [](DeviceRecord&) {}, {}, {}},
    {"OneGain",
     [](DeviceRecord& d) { d.gain[kSideOutput][2] = -1200; },
     {"OUT 3 gain: console -10.0 dB, device -12.0 dB"},
     {"OUT 3 增益：控制台 -10.0 dB，设备 -12.0 dB"}},
    {"GainWithinItsWireResolution",  // gains travel in tenths of a dB
     [](DeviceRecord& d) { d.gain[kSideOutput][2] = -1009; },
     {},
     {}},
    {"EqBand",
     [](DeviceRecord& d) {
       // Input 0, band index 4 is listed as IN A EQ band 5, and gain 300 reads 3.0 dB. The type
       // line comes before the gain line although it is set later, so the order comes from the
       // comparison, not from the order of changes.
       d.SetEqualizerGain(kSideInput, 0, 4, 300);
       d.SetEqualizerType(kSideInput, 0, 4, kEqHighShelf);
       // Output 5, band index 30 is OUT 6 band 31; the console's unchanged value there is 16000
       // Hz.
       d.SetEqualizerFrequence(kSideOutput, 5, 30, 15000);
       d.SetEqualizerType(kSideOutput, 1, 3, kEqPeaking);  // 0 and 1 are both peaking
     },
     {"IN A EQ band 5 type: console Peak, device High Shelf",
      "IN A EQ band 5 gain: console 0.0 dB, device 3.0 dB",
      "OUT 6 EQ band 31 frequency: console 16000 Hz, device 15000 Hz"},
     {"IN A 均衡第5段类型：控制台 峰值，设备 高架", "IN A 均衡第5段增益：控制台 0.0 dB，设备 3.0 dB",
      "OUT 6 均衡第31段频率：控制台 16000 Hz，设备 15000 Hz"}},
    {"MatrixCrosspoint",
     [](DeviceRecord& d) {
       // Only the two route switches are listed: input 1 to output 0 is IN B - OUT 1, and input 3
       // to output 5 is IN D - OUT 6.
       d.router_enable[1][0] = false;
       d.router[2][2] = 55;  // a level behind a route the console has off is not compared
       d.router_enable[3][5] = true;
     },
     {"IN B - OUT 1 matrix route: console on, device off",
      "IN D - OUT 6 matrix route: console off, device on"},
     {"IN B - OUT 1 矩阵路由：控制台 开，设备 关", "IN D - OUT 6 矩阵路由：控制台 关，设备 开"}},
    {"NamesAndWhatTheDeviceDoesNotReport",
     [](DeviceRecord& d) {
       // None of these changes may be listed: the names, the preset name, these gate times, the
       // input filter switch, energy, the current preset, and the channels past the four inputs
       // and six outputs.
       d.SetName("Renamed");
       d.SetPresetName(3, "Evening");
       d.noise_gate_start_time[0] = 10;
       d.noise_gate_release_time[1] = 20;
       d.SetFilterEnable(kSideInput, 0, kHighPass, true);
       d.energy[0][0] = 1234;
       d.current_preset = 4;
       d.gain[kSideOutput][7] = 500;  // beyond the six outputs
       d.SetEqualizerGain(kSideInput, 5, 30, 600);  // beyond the four inputs
     },
     {},
     {}},
    {"DynamicsAndFilters",
     [](DeviceRecord& d) {
       // The lines come out as delay, filter, compressor, limiter, not in the order set here.
       // Delay 441 reads 10.000ms, so one unit is 10/441 ms. Compressor -125 reads -12.5 dB while
       // limiter -12 reads -12 dB, so the two thresholds use different scales. Both are indexed by
       // output.
       d.limit_start_gate[2] = -12;
       d.compressor_start_gate[0] = -125;
       d.SetFilterType(kSideOutput, 1, kLowPass, 2);
       d.SetFilterSlope(kSideOutput, 1, kLowPass, 3);
       d.delay[kSideInput][3] = 441;
     },
     {"IN D delay: console 0.000ms, device 10.000ms",
      "OUT 2 low-pass type: console BW 6 dB/oct, device LR 24 dB/oct",
      "OUT 1 compressor threshold: console 0.0 dB, device -12.5 dB",
      "OUT 3 limiter threshold: console 200 dB, device -12 dB"},
     {"IN D 延时：控制台 0.000ms，设备 10.000ms", "OUT 2 低通类型：控制台 BW 6 dB/oct，设备 LR 24 dB/oct",
      "OUT 1 压缩器阈值：控制台 0.0 dB，设备 -12.5 dB", "OUT 3 限幅器阈值：控制台 200 dB，设备 -12 dB"}},
};

// Each instance is named after the case's name field, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Cases, RecordComparison, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordComparisonBands, OnlyTheBandsTheConsoleWrites) {
  DeviceRecord console(1, std::nullopt, 1, 1, "A");
  // With band counts {10, 31}, inputs write band indices 0 to 9 and outputs 0 to 30, so a change
  // at index 10 is listed only for the output, as band 11 with gain 100 read as 1.0 dB.
  console.equalizer_band_count = {10, 31};
  DeviceRecord device = console;
  device.SetEqualizerGain(kSideInput, 0, 10, 100);  // band 11: not written for inputs
  device.SetEqualizerGain(kSideOutput, 0, 10, 100);
  const auto differences = CompareWrittenParameters(console, device);
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(DifferenceText(differences[0], 1), "OUT 1 EQ band 11 gain: console 0.0 dB, device 1.0 dB");
}

// One side's value taken into the other record: each parameter kind, on the
// page it is listed under.
struct TakeCase {
  const char* name;
  std::function<void(DeviceRecord&)> change;  // on the second side
  // The page the single difference must be filed under, checked through PageOf.
  ComparedPage page;
};

class RecordComparisonTake : public testing::TestWithParam<TakeCase> {};

// Each case must give exactly one difference, and ParameterValue must read back the first and
// second values recorded in it. StoreParameterValue returns true only when it changes something.
// Storing the second value and then the first leaves records that compare equal both ways.
TEST_P(RecordComparisonTake, TheSecondSidesValueTakenLeavesNoDifference) {
  DeviceRecord first(1, std::nullopt, 4, 6, "A");
  first.router_enable[1][2] = true;  // a route's level is compared where both sides' routes are on
  DeviceRecord second = first;
  GetParam().change(second);

  const auto differences = CompareWrittenParameters(first, second);
  ASSERT_EQ(differences.size(), 1u);
  const ParameterDifference& d = differences[0];
  EXPECT_EQ(PageOf(d.parameter), GetParam().page);
  EXPECT_EQ(ParameterValue(first, d), d.first);
  EXPECT_EQ(ParameterValue(second, d), d.second);

  DeviceRecord taken = first;
  EXPECT_TRUE(StoreParameterValue(taken, d, d.second));
  EXPECT_FALSE(StoreParameterValue(taken, d, d.second)) << "a second store changes nothing";
  EXPECT_TRUE(CompareWrittenParameters(taken, second).empty());
  EXPECT_EQ(ParameterValue(taken, d), d.second);
  // Nothing else moved: taking the first side's value back restores the record.
  EXPECT_TRUE(StoreParameterValue(taken, d, d.first));
  EXPECT_TRUE(CompareWrittenParameters(taken, first).empty());
  EXPECT_TRUE(CompareWrittenParameters(first, taken).empty());
}

// One case per parameter kind. FilterShape sets both type and slope yet must give one difference,
// and RouteLevel uses the route that the test turns on in first.
const TakeCase kTakeCases[] = {
    {"Gain", [](DeviceRecord& d) { d.gain[kSideInput][3] = -2000; }, ComparedPage::kChannel},
    {"Mute", [](DeviceRecord& d) { d.mute[kSideOutput][5] = true; }, ComparedPage::kChannel},
    {"Polarity", [](DeviceRecord& d) { d.polarity[kSideInput][0] = true; }, ComparedPage::kChannel},
    {"Delay", [](DeviceRecord& d) { d.delay[kSideOutput][2] = 882; }, ComparedPage::kDelay},
    {"DelaySwitch", [](DeviceRecord& d) { d.delay_enable[kSideInput][1] = true; }, ComparedPage::kDelay},
    {"EqGain", [](DeviceRecord& d) { d.SetEqualizerGain(kSideOutput, 4, 30, -600); }, ComparedPage::kEqualizer},
    {"EqType", [](DeviceRecord& d) { d.SetEqualizerType(kSideInput, 2, 0, kEqLowShelf); }, ComparedPage::kEqualizer},
    {"EqSwitch", [](DeviceRecord& d) { d.SetEqualizerEnable(kSideInput, 3, 7, true); }, ComparedPage::kEqualizer},
    {"GateThreshold", [](DeviceRecord& d) { d.noise_gate_start_gate[3] = -70; }, ComparedPage::kNoiseGate},
    {"FilterFrequency", [](DeviceRecord& d) { d.SetFilterFrequence(kSideOutput, 5, kLowPass, 8000); },
     ComparedPage::kPassFilter},
    {"FilterShape",  // type and slope, one choice
     [](DeviceRecord& d) {
       d.SetFilterType(kSideOutput, 0, kHighPass, 2);
       d.SetFilterSlope(kSideOutput, 0, kHighPass, 7);
     },
     ComparedPage::kPassFilter},
    {"CompressorRatio", [](DeviceRecord& d) { d.compressor_ratio[4] = 40; }, ComparedPage::kCompressor},
    {"LimiterRelease", [](DeviceRecord& d) { d.limit_release_time[1] = 250; }, ComparedPage::kLimiter},
    {"Route", [](DeviceRecord& d) { d.router_enable[3][5] = true; }, ComparedPage::kMatrix},
    {"RouteLevel", [](DeviceRecord& d) { d.router[1][2] = 128; }, ComparedPage::kMatrix},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecordComparisonTake, testing::ValuesIn(kTakeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each out-of-range place reads as 0 and refuses a store: a side of 2, channel 8 of eight, a
// filter index of 2, route output 8, EQ band 31 and channel -1. The final comparison confirms that
// none of the refused stores touched the record.
TEST(RecordComparisonTake, APlaceOutsideTheTablesNamesNothing) {
  DeviceRecord record(1, std::nullopt, 8, 8, "A");
  const DeviceRecord before = record;
  for (const ParameterDifference place :
       {ParameterDifference{VerifiedParameter::kGain, 2, 0, 0, 0, 0},
        ParameterDifference{VerifiedParameter::kGain, kSideInput, 8, 0, 0, 0},
        ParameterDifference{VerifiedParameter::kFilterShape, kSideOutput, 0, 2, 0, 0},
        ParameterDifference{VerifiedParameter::kRouteLevel, kSideInput, 0, 8, 0, 0},
        ParameterDifference{VerifiedParameter::kEqGain, kSideInput, 0, 31, 0, 0},
        ParameterDifference{VerifiedParameter::kMute, kSideInput, -1, 0, 0, 0}}) {
    EXPECT_EQ(ParameterValue(record, place), 0);
    EXPECT_FALSE(StoreParameterValue(record, place, 5));
  }
  EXPECT_TRUE(CompareWrittenParameters(record, before).empty());
}

TEST(RecordComparisonWords, TheSidesAreNamedInTheConsolesLanguage) {
  // The first four fields give OUT 3 limiter threshold; the last two are the values shown for each
  // side.
  const ParameterDifference d{VerifiedParameter::kLimiterThreshold, kSideOutput, 2, 0, -10, -12};
  // The last two arguments replace the words console and device with the given labels, while the
  // rest of the text and its punctuation follow the chosen language.
  EXPECT_EQ(DifferenceText(d, 1, "stage.ini", "1  Stage left"),
            "OUT 3 limiter threshold: stage.ini -10 dB, 1  Stage left -12 dB");
  EXPECT_EQ(DifferenceText(d, 0, "stage.ini", "1  Stage left"),
            "OUT 3 限幅器阈值：stage.ini -10 dB，1  Stage left -12 dB");
  EXPECT_EQ(PageName(ComparedPage::kLimiter, 1), "Limiter");
  EXPECT_EQ(PageName(ComparedPage::kLimiter, 0), "限幅器");
  // PageKey and ParameterKey give fixed lowercase keys that take no language.
  EXPECT_STREQ(PageKey(ComparedPage::kEqualizer), "eq");
  EXPECT_STREQ(ParameterKey(VerifiedParameter::kRouteLevel), "route_level");
}

}  // namespace
}  // namespace velmora
