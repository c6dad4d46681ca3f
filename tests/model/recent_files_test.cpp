/*
 * Checks the recent-files list. NoteRecentFile keeps the list newest first, holds each file once
 * and caps it at kRecentFilesMax. StoreRecentFiles and LoadRecentFiles keep the list in the
 * settings file next to other program settings. DropMissingRecentFiles prunes entries that are no
 * longer usable files. Files are made in the fixture's ScratchDir folder by Touch, and
 * WriteSettings writes the settings file as raw bytes, so reading is checked against exact,
 * sometimes damaged, content.
 */
#include "model/recent_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "model/program_settings.h"
#include "scratch_dir.h"

namespace velmora {
namespace {

// Config source that answers every attribute lookup with nothing, so the language of 1 expected
// from LoadProgramSettings is the one written to the settings file.
class NoLayout : public ConfigSource {
 public:
  std::optional<std::string> Attribute(std::string_view, std::string_view) const override { return std::nullopt; }
};

class RecentFilesTest : public ::testing::Test {
 protected:
  // Creates a real file in the scratch folder and returns its full path; the one-line content only
  // makes the file exist, which DropMissingRecentFiles checks.
  std::string Touch(const std::string& name) {
    const std::filesystem::path path = scratch_.path() / name;
    std::ofstream(path) << "[router]\r\n";
    return path.string();
  }
  // Binary mode writes the text byte for byte, so each case controls its exact CRLFs and stray
  // bytes.
  void WriteSettings(const std::string& text) { std::ofstream(SettingsFilePath(scratch_.path()), std::ios::binary) << text; }

  velmora::testing::ScratchDir scratch_{"recent"};
};

// Twelve files are noted in order and only ten remain: set11 is first, set2 is last, and set0 and
// set1 have fallen off.
TEST_F(RecentFilesTest, NewestFirstOnceEachAtMostTen) {
  std::vector<std::string> recent;
  std::vector<std::string> files;
  for (int n = 0; n < 12; ++n) files.push_back(Touch("set" + std::to_string(n) + ".ini"));
  for (const std::string& file : files) NoteRecentFile(recent, file);
  ASSERT_EQ(recent.size(), kRecentFilesMax);
  EXPECT_EQ(recent.front(), files[11]);
  EXPECT_EQ(recent.back(), files[2]);
  // Opened again: moved to the front, not listed twice (a path spelt another
  // way is the same file).
  NoteRecentFile(recent, (scratch_.path() / "." / "set5.ini").string());
  EXPECT_EQ(recent.front(), files[5]);
  // One copy and still ten entries: the respelt path replaced its old entry instead of pushing out
  // the oldest one.
  EXPECT_EQ(std::count(recent.begin(), recent.end(), files[5]), 1);
  EXPECT_EQ(recent.size(), kRecentFilesMax);
}

// Storing must round-trip the list and leave other keys in the same file alone, so the Language=1
// written first still reads as 1.
TEST_F(RecentFilesTest, KeptInSettingIniBesideWhatItHolds) {
  WriteSettings("[Option]\r\nLanguage=1\r\n");
  std::vector<std::string> recent;
  NoteRecentFile(recent, Touch("a.ini"));
  NoteRecentFile(recent, Touch("b.ini"));
  ASSERT_TRUE(StoreRecentFiles(recent, scratch_.path()).ok);
  EXPECT_EQ(LoadRecentFiles(scratch_.path()), recent);
  EXPECT_EQ(LoadProgramSettings(NoLayout{}, scratch_.path()).language, 1);
  // Fewer files later: the old entries do not come back.
  recent.pop_back();
  // A shorter list stored over a longer one must remove the stale second entry, not only overwrite
  // the first.
  ASSERT_TRUE(StoreRecentFiles(recent, scratch_.path()).ok);
  EXPECT_EQ(LoadRecentFiles(scratch_.path()), recent);
}

TEST_F(RecentFilesTest, MissingFilesAreDropped) {
  std::vector<std::string> recent;
  const std::string kept = Touch("kept.ini");
  const std::string gone = Touch("gone.ini");
  NoteRecentFile(recent, kept);
  NoteRecentFile(recent, gone);
  NoteRecentFile(recent, scratch_.path().string());  // a folder is no parameter file
  std::filesystem::remove(gone);
  // Two are dropped, the deleted file and the folder, and the return value counts them.
  EXPECT_EQ(DropMissingRecentFiles(recent), 2u);
  EXPECT_EQ(recent, std::vector<std::string>{kept});
}

// Setting.ini edited by hand or damaged: what is usable is kept, the rest left
// out, and reading never fails.
TEST_F(RecentFilesTest, DamagedEntriesAreLeftOut) {
  const std::string a = Touch("a.ini");
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  };
  // Only keys File0 to File9 are read: File10 and File99 give nothing, while File3 is accepted
  // after a gap. Empty or relative values, a repeated path and a line without = are skipped, and
  // binary bytes with an unclosed header give an empty list.
  const Case cases[] = {
      {"no file", "", {}},
      {"no section", "[Setting]\r\nLanguage=1\r\n", {}},
      {"empty and relative entries", "[RecentFiles]\r\nFile0=\r\nFile1=rel/a.ini\r\nFile2=" + a + "\r\n", {a}},
      {"the same file twice", "[RecentFiles]\r\nFile0=" + a + "\r\nFile1=" + a + "\r\n", {a}},
      {"a control character", "[RecentFiles]\r\nFile0=/tmp/a\x01.ini\r\nFile3=" + a + "\r\n", {a}},
      {"binary garbage", std::string("\xff\xfe\x00[Rec\x00", 8) + "\r\n[RecentFiles\r\nFile0", {}},
      {"keys past ten", "[RecentFiles]\r\nFile10=" + a + "\r\nFile99=" + a + "\r\n", {}},
      {"a line without =", "[RecentFiles]\r\nFile0\r\nFile1=" + a + "\r\n", {a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed before each case, so an empty text means there is no settings file at all, not the
    // previous case's file.
    std::filesystem::remove(SettingsFilePath(scratch_.path()));
    if (!c.text.empty()) WriteSettings(c.text);
    EXPECT_EQ(LoadRecentFiles(scratch_.path()), c.expected);
  }
  // Setting.ini a folder: nothing read, and storing says why it failed.
  std::filesystem::remove(SettingsFilePath(scratch_.path()));
  // A folder in the settings file's place: reading gives an empty list and storing reports failure
  // through ok.
  std::filesystem::create_directory(SettingsFilePath(scratch_.path()));
  EXPECT_TRUE(LoadRecentFiles(scratch_.path()).empty());
  EXPECT_FALSE(StoreRecentFiles({a}, scratch_.path()).ok);
}

}  // namespace
}  // namespace velmora
