/*
 * Tests how program settings are gathered from two sources, the layout's control attributes read
 * through ConfigSource and the settings file in a scratch folder, and how single options are
 * written back to that file. Each test builds a FakeLayout with only the attributes it needs. It
 * then calls LoadProgramSettings or one of the store functions against the fixture's folder.
 * Finally it checks the resulting struct, the warnings list, or the file's exact bytes. Stores are
 * shown leaving other lines, name case and line endings as they were, and damaged files are shown
 * yielding defaults and warnings, never exceptions.
 */
#include "model/program_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include "scratch_dir.h"

namespace velmora {
namespace {

// Stands in for the layout by answering Attribute lookups from an in-memory map, so a test
// supplies only the controls it cares about and every other lookup reads as an absent control.
class FakeLayout : public ConfigSource {
 public:
  // Stores one attribute under the pair (control, attribute), replacing an earlier value for the
  // same pair, and returns itself so calls can be chained.
  FakeLayout& Set(std::string control, std::string attribute, std::string text) {
    attributes_[{std::move(control), std::move(attribute)}] = std::move(text);
    return *this;
  }
  std::optional<std::string> Attribute(std::string_view control,
                                       std::string_view attribute) const override {
    // The views are copied into strings because the map key is a pair of std::string; nullopt is
    // how an absent control or attribute reaches the loader.
    const auto it = attributes_.find({std::string(control), std::string(attribute)});
    if (it == attributes_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::pair<std::string, std::string>, std::string> attributes_;
};

// Gives each test its own scratch folder, so settings written by one test never reach another.
class ProgramSettingsTest : public ::testing::Test {
 protected:
  // Stops the test before any load or store if the scratch folder could not be made.
  void SetUp() override { ASSERT_TRUE(scratch_.ok()); }

  // Reads in binary mode so CR bytes are kept and expected strings can spell out \r\n or \n
  // exactly.
  std::string SettingsText() const {
    std::ifstream in(SettingsFilePath(folder_), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Declared before folder_ so it is constructed first; folder_ is a reference into it and would
  // otherwise bind to an object not yet built.
  velmora::testing::ScratchDir scratch_{"settings"};
  const std::filesystem::path& folder_ = scratch_.path();
};

// With no layout attributes and no file, every value falls back to its built-in default, down to
// entry 30 of the output group's list 7.
TEST_F(ProgramSettingsTest, AbsentControlsAndFileKeepEveryDefault) {
  const ProgramSettings s = LoadProgramSettings(FakeLayout{}, folder_);
  EXPECT_EQ(s.language, kLanguageChinese);
  EXPECT_EQ(s.config_baud, 115200u);
  EXPECT_EQ(s.config_scan_time, 5000u);
  EXPECT_EQ(s.config_energy_full, 0u);  // absent: not replaced by 1
  EXPECT_EQ(s.config_energy_min, -96);
  EXPECT_EQ(s.config_reset_frequency[1][7][30], 16000);
}

// Each control is read in its own base: offsets and the pink-noise address as hexadecimal, so "10"
// becomes 16 and " 1f" with its leading blank becomes 31, while volume, baud and scan time stay
// decimal; text after the number, as in "-80dB", is ignored.
TEST_F(ProgramSettingsTest, ValuesAreConvertedInTheirBases) {
  FakeLayout layout;
  layout.Set("config_drc_offset", "value", "10")
      .Set("config_limit_offset", "value", " 1f")
      .Set("config_noisegate_offset", "value", "0x20")
      .Set("config_pink_noise_address", "value", "8000ABCD")
      .Set("config_pink_noise_volume", "value", "10")
      .Set("config_energy_full", "value", "0")
      .Set("config_energy_min", "value", "-80dB")
      .Set("config_effects", "max", "512")
      .Set("config_baud", "value", "57600")
      .Set("config_scan_time", "value", "3000");
  const ProgramSettings s = LoadProgramSettings(layout, folder_);
  EXPECT_EQ(s.config_drc_offset, 16u);
  EXPECT_EQ(s.config_limit_offset, 31u);
  EXPECT_EQ(s.config_noisegate_offset, 32u);
  EXPECT_EQ(s.config_pink_noise_address, 0x8000ABCDu);
  EXPECT_EQ(s.config_pink_noise_volume, 10u);
  // A present 0 is stored as 1, unlike the absent case where the default 0 stands.
  EXPECT_EQ(s.config_energy_full, 1u);
  EXPECT_EQ(s.config_energy_min, -80);
  EXPECT_EQ(s.config_effects, 512);
  EXPECT_EQ(s.config_baud, 57600u);
  EXPECT_EQ(s.config_scan_time, 3000u);
}

// Each rejected value keeps its default and adds one warning: a word, numbers too large for their
// field, and a negative for an unsigned size, four warnings in all.
TEST_F(ProgramSettingsTest, ValuesWithoutANumberOrTooLargeKeepTheDefaultAndWarn) {
  FakeLayout layout;
  layout.Set("config_baud", "value", "fast")
      .Set("config_scan_time", "value", "99999999999")
      .Set("config_energy_min", "value", "-5000000000")
      .Set("config_pink_noise_size", "value", "-4");
  std::vector<std::string> warnings;
  const ProgramSettings s = LoadProgramSettings(layout, folder_, &warnings);
  EXPECT_EQ(s.config_baud, 115200u);
  EXPECT_EQ(s.config_scan_time, 5000u);
  EXPECT_EQ(s.config_energy_min, -96);
  EXPECT_EQ(s.config_pink_noise_size, 0u);
  EXPECT_EQ(warnings.size(), 4u);
}

// Only pieces ended by a comma are taken, each placed by its position; an empty, non-numeric or
// out-of-range piece keeps that band's default yet still uses up its band. In "10,30000,500," the
// first two are rejected, so bands 0 and 1 keep 20 and 25 while band 2 takes 500.
TEST_F(ProgramSettingsTest, ResetFrequencyListsCountOnlyPiecesFollowedByAComma) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, std::int32_t>> bands;  // band -> expected
  };
  const Case cases[] = {
      {"100,200,", {{0, 100}, {1, 200}, {2, 31}}},
      {"100,200", {{0, 100}, {1, 25}}},
      {"10,30000,500,", {{0, 20}, {1, 25}, {2, 500}, {3, 40}}},
      {"", {{0, 20}}},
      {"abc,,20000,", {{0, 20}, {1, 25}, {2, 20000}}},
  };
  for (const Case& c : cases) {
    const auto list = ParseFrequencyList(c.text);
    for (const auto& [band, expected] : c.bands) EXPECT_EQ(list[band], expected) << c.text;
  }
  // 32 pieces: the 32nd has no band to go to.
  std::string long_list;
  // Builds 32 comma-ended pieces, 1000 through 1031; band 30 takes the 31st piece, 1030.
  for (int b = 0; b < 32; ++b) long_list += std::to_string(1000 + b) + ",";
  EXPECT_EQ(ParseFrequencyList(long_list)[30], 1030);

  FakeLayout layout;
  // The control name's suffix picks the list: input_2 fills group 0, list 2, and output_7 fills
  // group 1, list 7; a list not named, such as input 3, keeps its defaults.
  layout.Set("config_reset_frequency_input_2", "frequency", "100,200,")
      .Set("config_reset_frequency_output_7", "frequency", "300,");
  const ProgramSettings s = LoadProgramSettings(layout, folder_);
  EXPECT_EQ(s.config_reset_frequency[0][2][0], 100);
  EXPECT_EQ(s.config_reset_frequency[0][2][1], 200);
  EXPECT_EQ(s.config_reset_frequency[0][3][0], 20);
  EXPECT_EQ(s.config_reset_frequency[1][7][0], 300);
  EXPECT_EQ(s.config_reset_frequency[1][7][1], 25);
}

// With no file, ToggleLanguage creates one with an Option section and CRLF endings, and a fresh
// load reads the stored value back.
TEST_F(ProgramSettingsTest, ToggleLanguageStoresOneThenZero) {
  ProgramSettings s = LoadProgramSettings(FakeLayout{}, folder_);
  ASSERT_TRUE(ToggleLanguage(s, folder_).ok);
  EXPECT_EQ(s.language, kLanguageEnglish);
  EXPECT_EQ(SettingsText(), "[Option]\r\nLanguage=1\r\n");
  EXPECT_EQ(LoadProgramSettings(FakeLayout{}, folder_).language, kLanguageEnglish);
  ASSERT_TRUE(ToggleLanguage(s, folder_).ok);
  EXPECT_EQ(s.language, kLanguageChinese);
  EXPECT_EQ(SettingsText(), "[Option]\r\nLanguage=0\r\n");
}

TEST_F(ProgramSettingsTest, VerifyAfterWriteIsRememberedBesideTheLanguage) {
  // Seeds the file so the test can show the new key is appended after Language rather than
  // replacing it.
  std::ofstream(SettingsFilePath(folder_), std::ios::binary) << "[Option]\r\nLanguage=1\r\n";
  ProgramSettings s = LoadProgramSettings(FakeLayout{}, folder_);
  EXPECT_TRUE(s.verify_after_write);  // on unless turned off: only a read-back proves a write
  ASSERT_TRUE(SetVerifyAfterWrite(s, false, folder_).ok);
  EXPECT_EQ(SettingsText(), "[Option]\r\nLanguage=1\r\nVerifyAfterWrite=0\r\n");
  const ProgramSettings again = LoadProgramSettings(FakeLayout{}, folder_);
  EXPECT_FALSE(again.verify_after_write);
  EXPECT_EQ(again.language, kLanguageEnglish);
  ASSERT_TRUE(SetVerifyAfterWrite(s, true, folder_).ok);
  EXPECT_TRUE(LoadProgramSettings(FakeLayout{}, folder_).verify_after_write);
}

// Any nonzero language toggles to 0, and the rewrite keeps the file's lower-case names and LF
// endings, changing only the value.
TEST_F(ProgramSettingsTest, AnyLanguageOtherThanZeroTogglesToZero) {
  std::ofstream(SettingsFilePath(folder_), std::ios::binary) << "[option]\nlanguage=5\n";
  ProgramSettings s = LoadProgramSettings(FakeLayout{}, folder_);
  EXPECT_EQ(s.language, 5);
  ASSERT_TRUE(ToggleLanguage(s, folder_).ok);
  EXPECT_EQ(s.language, 0);
  EXPECT_EQ(SettingsText(), "[option]\nlanguage=0\n");
}

// A value with no number keeps the default and adds exactly one warning.
TEST_F(ProgramSettingsTest, LanguageWithoutANumberStaysChinese) {
  std::ofstream(SettingsFilePath(folder_), std::ios::binary) << "[Option]\nLanguage=english\n";
  std::vector<std::string> warnings;
  EXPECT_EQ(LoadProgramSettings(FakeLayout{}, folder_, &warnings).language, kLanguageChinese);
  EXPECT_EQ(warnings.size(), 1u);
}

// Only the first seven digits survive, as an eight-byte buffer leaves one byte for the terminator,
// so 123456789 reads as 1234567.
TEST_F(ProgramSettingsTest, LanguageIsReadThroughAnEightByteBuffer) {
  std::ofstream(SettingsFilePath(folder_), std::ios::binary) << "[Option]\nLanguage=123456789\n";
  EXPECT_EQ(LoadProgramSettings(FakeLayout{}, folder_).language, 1234567);
}

// Fast mode is off unless remembered; the gap is the mode's own unless
// Setting.ini names one in range.
TEST_F(ProgramSettingsTest, FastModeAndGapAreRememberedBesideTheLanguage) {
  ProgramSettings s = LoadProgramSettings(FakeLayout{}, folder_);
  EXPECT_TRUE(s.fast_mode);  // the default; design timing is chosen
  // -1 means no gap is stored.
  EXPECT_EQ(s.cycle_gap_ms, -1);
  s.fast_mode = false;
  // Storing false into a missing file writes only the FastMode key, with CRLF endings.
  ASSERT_TRUE(StoreFastMode(s, folder_).ok);
  EXPECT_EQ(SettingsText(), "[Option]\r\nFastMode=0\r\n");
  EXPECT_FALSE(LoadProgramSettings(FakeLayout{}, folder_).fast_mode);

  const struct {
    const char* gap;
    std::int32_t ms;
    std::size_t warnings;
  } gaps[] = {{"10", 10, 0}, {"0", 0, 0}, {"1001", -1, 1}, {"-3", -1, 1}, {"soon", -1, 1}};
  // Each case rewrites the file with one GapMs: 0 and 10 are kept, while 1001, -3 and a word fall
  // back to -1 with one warning each.
  for (const auto& g : gaps) {
    std::ofstream(SettingsFilePath(folder_), std::ios::binary) << "[Option]\nGapMs=" << g.gap << "\n";
    std::vector<std::string> warnings;
    EXPECT_EQ(LoadProgramSettings(FakeLayout{}, folder_, &warnings).cycle_gap_ms, g.ms) << g.gap;
    EXPECT_EQ(warnings.size(), g.warnings) << g.gap;
  }
}

// RememberDesignTiming adds a chip id once, as sixteen upper-case hex digits in a comma list kept
// in the order remembered, and NeedsDesignTiming looks the id up in that list.
TEST_F(ProgramSettingsTest, ADeviceThatNeededDesignTimingIsRememberedByItsChipId) {
  ProgramSettings s = LoadProgramSettings(FakeLayout{}, folder_);
  const ChipId slow{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const ChipId other{1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(NeedsDesignTiming(s, slow));
  ASSERT_TRUE(RememberDesignTiming(s, slow, folder_).ok);
  ASSERT_TRUE(RememberDesignTiming(s, slow, folder_).ok);  // once
  ASSERT_TRUE(RememberDesignTiming(s, other, folder_).ok);
  EXPECT_EQ(SettingsText(), "[Option]\r\nDesignTimingDevices=0123456789ABCDEF,0102030405060708\r\n");
  const ProgramSettings again = LoadProgramSettings(FakeLayout{}, folder_);
  EXPECT_TRUE(NeedsDesignTiming(again, slow));
  EXPECT_TRUE(NeedsDesignTiming(again, other));
  EXPECT_FALSE(NeedsDesignTiming(again, ChipId{}));
  // Remembered for this run only (the CLI): nothing is written.
  ProgramSettings run;
  ASSERT_TRUE(RememberDesignTiming(run, ChipId{}, std::nullopt).ok);
  EXPECT_TRUE(NeedsDesignTiming(run, ChipId{}));
}

// The window's place and pages come back as they were stored, beside
// everything else the file holds.
TEST_F(ProgramSettingsTest, TheWindowIsRememberedBesideWhatTheFileHolds) {
  std::ofstream(SettingsFilePath(folder_), std::ios::binary) << "[Option]\r\nLanguage=1\r\n; a comment\r\n";
  WindowMemory window;
  // A negative X is stored and read back unchanged.
  window.normal = WindowMemory::Rect{-40, 25, 1280, 800};
  window.maximized = true;
  window.pages = std::vector<std::string>{"page_input_gain", "page_matrix"};
  // The Window section is appended after the existing lines, the comment included, using CRLF
  // endings.
  ASSERT_TRUE(StoreWindowMemory(window, folder_).ok);
  EXPECT_EQ(SettingsText(),
            "[Option]\r\nLanguage=1\r\n; a comment\r\n[Window]\r\nX=-40\r\nY=25\r\nWidth=1280\r\nHeight=800\r\n"
            "Maximized=1\r\nPages=page_input_gain,page_matrix\r\n");
  const ProgramSettings s = LoadProgramSettings(FakeLayout{}, folder_);
  EXPECT_EQ(s.window, window);
  EXPECT_EQ(s.language, kLanguageEnglish);

  // An empty page list differs from no list: it is stored and read back as empty.
  window.pages = std::vector<std::string>{};  // the home view
  window.maximized = false;
  ASSERT_TRUE(StoreWindowMemory(window, folder_).ok);
  EXPECT_EQ(LoadProgramSettings(FakeLayout{}, folder_).window, window);
}

// Each file dialog keeps its own last folder; blanks at either end and
// non-ASCII names survive; a name that cannot be one line is not kept.
TEST_F(ProgramSettingsTest, EachFileDialogKeepsItsOwnLastFolder) {
  EXPECT_EQ(LastFolder("FirmwareOpen", folder_), std::nullopt);
  ASSERT_TRUE(RememberFolder("FirmwareOpen", "/srv/images", folder_).ok);
  ASSERT_TRUE(RememberFolder("ParameterFileSave", " /home/技师/venue ", folder_).ok);
  // A folder containing a line break cannot be a single value line, so the call fails and nothing
  // is kept for that dialog.
  EXPECT_FALSE(RememberFolder("ParameterFileOpen", "/tmp/two\nlines", folder_).ok);
  EXPECT_EQ(LastFolder("FirmwareOpen", folder_), "/srv/images");
  EXPECT_EQ(LastFolder("ParameterFileSave", folder_), " /home/技师/venue ");
  EXPECT_EQ(LastFolder("ParameterFileOpen", folder_), std::nullopt);
  // A second call for the same dialog replaces the earlier folder.
  ASSERT_TRUE(RememberFolder("FirmwareOpen", "/srv/new", folder_).ok);
  EXPECT_EQ(LastFolder("FirmwareOpen", folder_), "/srv/new");
}

// One damaged-file case: the bytes to write and the window, language and warning outcome the
// loader must give.
struct DamagedCase {
  const char* what;
  std::string text;  // the file's bytes
  // nullopt means no rectangle was taken from the file.
  std::optional<WindowMemory::Rect> normal;
  bool maximized;
  // nullopt means no Pages key was accepted; an empty vector means the home view.
  std::optional<std::vector<std::string>> pages;
  std::int32_t language;
  bool warns;
};

// A damaged or hand-edited Setting.ini never stops the start: what is sound
// is taken, the rest keeps its default (with a warning where a value is
// there but wrong), and nothing throws.
TEST_F(ProgramSettingsTest, ADamagedOrHandEditedFileNeverStopsTheStart) {
  using Rect = WindowMemory::Rect;
  using Pages = std::vector<std::string>;
  std::string garbage(4096, '\0');
  // 131 is odd, so each run of 256 bytes holds every byte value, including NUL, CR, LF and '['
  // that the reader must get past.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  const std::string window = "[Window]\nX=10\nY=20\nWidth=900\nHeight=600\n";
  // In the cut-off case Language=1 is kept but the window is dropped with a warning, since Width
  // and Height never arrive; the 2 MiB case gives defaults with no warning.
  const DamagedCase cases[] = {
      {"sound", window + "Maximized=1\nPages=page_a\n", Rect{10, 20, 900, 600}, true, Pages{"page_a"}, 0, false},
      {"binary garbage", garbage, std::nullopt, false, std::nullopt, 0, false},
      {"garbage after a sound part", "[Option]\nLanguage=1\n" + window + garbage, Rect{10, 20, 900, 600}, false,
       std::nullopt, 1, false},
      {"cut off in the middle of a line", "[Option]\nLanguage=1\n[Window]\nX=10\nY=2", std::nullopt, false,
       std::nullopt, 1, true},
      {"a negative width", "[Window]\nX=0\nY=0\nWidth=-5\nHeight=600\n", std::nullopt, false, std::nullopt, 0, true},
      {"a size past any screen", "[Window]\nX=0\nY=0\nWidth=99999999\nHeight=600\n", std::nullopt, false,
       std::nullopt, 0, true},
      {"words for numbers", "[Window]\nX=left\nY=top\nWidth=wide\nHeight=tall\n", std::nullopt, false, std::nullopt,
       0, true},
      {"maximised as a word", window + "Maximized=yes\n", Rect{10, 20, 900, 600}, false, std::nullopt, 0, true},
      {"pages with names of no page", "[Window]\nPages=page_a,../../etc/passwd,,page b,page_c\n", std::nullopt, false,
       Pages{"page_a", "page_c"}, 0, true},
      {"an empty page list: the home view", "[Window]\nPages=\n", std::nullopt, false, Pages{}, 0, false},
      {"duplicate sections: the first counts", window + "[Window]\nX=99\n", Rect{10, 20, 900, 600}, false,
       std::nullopt, 0, false},
      {"lone CR line endings", "[Option]\rLanguage=1\r[Window]\rX=1\rY=2\rWidth=3\rHeight=4\r", Rect{1, 2, 3, 4},
       false, std::nullopt, 1, false},
      {"past the size of any settings file", std::string(std::size_t{2} << 20, 'x'), std::nullopt, false,
       std::nullopt, 0, false},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case replaces the whole file before loading.
    std::ofstream(SettingsFilePath(folder_), std::ios::binary | std::ios::trunc) << c.text;
    std::vector<std::string> warnings;
    ProgramSettings s;
    // Assigned inside EXPECT_NO_THROW so a throw fails the case while the later checks still run
    // on the default-built s.
    EXPECT_NO_THROW(s = LoadProgramSettings(FakeLayout{}, folder_, &warnings));
    EXPECT_EQ(s.window.normal, c.normal);
    EXPECT_EQ(s.window.maximized, c.maximized);
    EXPECT_EQ(s.window.pages, c.pages);
    EXPECT_EQ(s.language, c.language);
    // Prints the first warning on a mismatch, showing which value was judged wrong.
    EXPECT_EQ(!warnings.empty(), c.warns) << (warnings.empty() ? "" : warnings[0]);
    // LastFolder reads the same file and must also get past each damaged form.
    EXPECT_NO_THROW(LastFolder("FirmwareOpen", folder_));
  }

  // Not a file at all: a folder of that name.
  std::filesystem::remove(SettingsFilePath(folder_));
  // A directory at the settings path: loading gives defaults, LastFolder finds nothing, and
  // storing the window reports failure through ok.
  std::filesystem::create_directory(SettingsFilePath(folder_));
  ProgramSettings s;
  EXPECT_NO_THROW(s = LoadProgramSettings(FakeLayout{}, folder_));
  EXPECT_EQ(s.window, WindowMemory{});
  EXPECT_EQ(LastFolder("FirmwareOpen", folder_), std::nullopt);
  EXPECT_FALSE(StoreWindowMemory(WindowMemory{}, folder_).ok);
}

}  // namespace
}  // namespace velmora
