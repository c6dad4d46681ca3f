// The skin archive: packed and read back with its password; wrong or broken
// archives fail with a reason instead of crashing or reading garbage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/archive/skin_archive.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Each test builds a two-file skin folder under a temp directory named from the process id and the
// test name, so concurrent test processes and different tests do not collide; TearDown removes the
// whole directory.
class SkinArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("velmora-skin-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "skin" / "view");
    fs::create_directories(root / "skin" / "image");
    Write(root / "skin" / "view" / "MainWindow.xml", "<Window>主窗口</Window>");
    // 300 bytes of i*7 cut to a byte, zeros included, so the round trip covers binary content;
    // byte 3 is 21, which the read test checks.
    std::string binary(300, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
    Write(root / "skin" / "image" / "input.png", binary);
    // Only a target path: PackSkinFolder creates the archive here.
    zip = (root / "skin.zip").string();
  }
  void TearDown() override { fs::remove_all(root); }

  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Turns read bytes into a string so text content can be compared directly.
  static std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

  fs::path root;
  std::string zip;
};

TEST_F(SkinArchive, PackedFilesReadBackWithThePassword) {
  // The value counts the files packed, two here, and entries are then read by paths relative to
  // the packed folder.
  auto packed = PackSkinFolder((root / "skin").string(), zip, "quillon");
  ASSERT_TRUE(packed) << packed.error;
  EXPECT_EQ(packed.value, 2u);

  auto skin = OpenSkinArchive(zip, "quillon");
  ASSERT_TRUE(skin) << skin.error;
  auto layout = skin.value->Read("view/MainWindow.xml");
  ASSERT_TRUE(layout) << layout.error;
  EXPECT_EQ(Text(layout.value), "<Window>主窗口</Window>");
  auto image = skin.value->Read("image/input.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image.value.size(), 300u);
  EXPECT_EQ(image.value[3], static_cast<std::uint8_t>(21));

  // A missing entry fails and its error names the requested path.
  auto missing = skin.value->Read("view/Nope.xml");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("view/Nope.xml"), std::string::npos);
}

TEST_F(SkinArchive, EntriesAreEncrypted) {
  ASSERT_TRUE(PackSkinFolder((root / "skin").string(), zip, "quillon"));
  // Neither the Chinese text nor the tag may appear anywhere in the raw archive bytes.
  std::ifstream in(zip, std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(raw.find("主窗口"), std::string::npos);
  EXPECT_EQ(raw.find("<Window>"), std::string::npos);
}

TEST_F(SkinArchive, WrongPasswordMissingOrBrokenArchivesFailClearly) {
  ASSERT_TRUE(PackSkinFolder((root / "skin").string(), zip, "quillon"));

  // Three failing opens come first, each false: a wrong password reported as such, an absent
  // archive named in its error, and a file that is not a zip at all.
  auto wrong = OpenSkinArchive(zip, "abcdefg");
  EXPECT_FALSE(wrong);
  EXPECT_NE(wrong.error.find("wrong password"), std::string::npos) << wrong.error;

  auto missing = OpenSkinArchive((root / "absent.zip").string(), "quillon");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("absent.zip"), std::string::npos) << missing.error;

  const std::string junk = (root / "junk.zip").string();
  Write(junk, "this is not a zip archive at all");
  EXPECT_FALSE(OpenSkinArchive(junk, "quillon"));

  // Cut in half: the central directory is gone.
  const auto size = fs::file_size(zip);
  fs::resize_file(zip, size / 2);
  auto cut = OpenSkinArchive(zip, "quillon");
  EXPECT_FALSE(cut);
  EXPECT_FALSE(cut.error.empty());
}

TEST_F(SkinArchive, FolderSkinReadsFilesAndStaysInsideItsFolder) {
  Write(root / "secret.txt", "outside");
  // secret.txt sits just outside the skin folder, so refusing ../secret.txt shows that a climbing
  // path fails even when its target exists; absolute paths and an absent folder fail too.
  auto skin = OpenSkinFolder((root / "skin").string());
  ASSERT_TRUE(skin) << skin.error;
  EXPECT_TRUE(skin.value->Read("view/MainWindow.xml"));
  EXPECT_FALSE(skin.value->Read("../secret.txt"));
  EXPECT_FALSE(skin.value->Read("/etc/passwd"));
  EXPECT_FALSE(OpenSkinFolder((root / "nowhere").string()));
}

// A zip whose entries declare the given sizes once inflated, each holding the
// few bytes of an empty deflate stream: what a crafted archive looks like.
// Sizes that do not fit 32 bits go into zip64 extra fields.
std::string ZipDeclaring(const std::vector<std::pair<std::string, std::uint64_t>>& entries) {
  std::string zip, central;
  // Little-endian writers built on each other, since the zip format stores every integer low byte
  // first.
  auto u16 = [](std::string& s, std::uint32_t v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8); };
  auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
  auto u64 = [&](std::string& s, std::uint64_t v) { u32(s, static_cast<std::uint32_t>(v)), u32(s, static_cast<std::uint32_t>(v >> 32)); };
  // Every entry's compressed data is these same 2 bytes, so the archive stays tiny whatever size
  // it declares.
  const std::string data("\x03\x00", 2);
  for (const auto& [name, declared] : entries) {
    // Sizes from 0xFFFFFFFF up cannot fit the 32-bit fields; those fields then hold 0xFFFFFFFF and
    // the real sizes go in the zip64 field.
    const bool zip64 = declared >= 0xFFFFFFFFu;
    std::string extra;
    if (zip64) {
      // Zip64 extra field: header id 1, 16 data bytes, then the uncompressed and compressed sizes,
      // each 64 bits.
      u16(extra, 1), u16(extra, 16), u64(extra, declared), u64(extra, data.size());
    }
    // Where this entry's local header starts; its central directory entry records it.
    const std::uint32_t offset = static_cast<std::uint32_t>(zip.size());
    // Writes one header for a local (false) or central (true) entry from the same fields; the
    // central form adds a version-made-by field before them and disk, attribute and offset fields
    // after the name lengths. Method 8 is deflate.
    auto header = [&](std::string& s, bool central_entry) {
      u32(s, central_entry ? 0x02014b50 : 0x04034b50);
      if (central_entry) u16(s, 45);
      u16(s, zip64 ? 45 : 20), u16(s, 0), u16(s, 8), u16(s, 0), u16(s, 0x21), u32(s, 0);
      u32(s, zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(data.size()));
      u32(s, zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(declared));
      u16(s, static_cast<std::uint32_t>(name.size())), u16(s, static_cast<std::uint32_t>(extra.size()));
      if (central_entry) u16(s, 0), u16(s, 0), u16(s, 0), u32(s, 0), u32(s, offset);
      s += name + extra;
    };
    header(zip, false);
    zip += data;
    header(central, true);
  }
  const std::uint32_t central_at = static_cast<std::uint32_t>(zip.size());
  zip += central;
  // End of central directory record: disk numbers 0, the entry count on this disk and in all, then
  // the directory's size and start offset and an empty comment.
  u32(zip, 0x06054b50), u16(zip, 0), u16(zip, 0), u16(zip, static_cast<std::uint32_t>(entries.size())),
      u16(zip, static_cast<std::uint32_t>(entries.size()));
  u32(zip, static_cast<std::uint32_t>(central.size())), u32(zip, central_at), u16(zip, 0);
  return zip;
}

// Each archive is under 2000 bytes but declares far more, and opening must fail with an error
// naming the archive and the bound it breaks. In the last case four entries of exactly
// kMaxSkinFileBytes and one of a single byte each pass the per-file check, yet together they
// exceed the 64 MiB total.
TEST_F(SkinArchive, DeclaredSizesBeyondWhatASkinHoldsAreRefusedBeforeAnythingIsAllocated) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::uint64_t>> entries;
    const char* error_part;
  } cases[] = {
      {"an entry declaring 4 GiB", {{"view/MainWindow.xml", 0xFFFFFFF0u}}, "declares 4294967280 bytes"},
      {"an entry declaring 1 TiB", {{"view/MainWindow.xml", std::uint64_t{1} << 40}}, "declares 1099511627776 bytes"},
      {"an entry just past the bound", {{"image/big.png", kMaxSkinFileBytes + 1}}, "more than the 16 MiB"},
      {"entries within the bound, too many together",
       {{"a", kMaxSkinFileBytes}, {"b", kMaxSkinFileBytes}, {"c", kMaxSkinFileBytes}, {"d", kMaxSkinFileBytes},
        {"e", 1}},
       "more than 64 MiB in all"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(zip, ZipDeclaring(c.entries));
    EXPECT_LT(fs::file_size(zip), 2000u);
    const auto opened = OpenSkinArchive(zip, "quillon");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error.find(c.error_part), std::string::npos) << opened.error;
    EXPECT_NE(opened.error.find(zip), std::string::npos) << opened.error;
  }
  // The folder skin reads its files under the same bound.
  std::ofstream(root / "skin" / "image" / "big.png");
  // An empty file grown past the bound by resize_file, so the check is reached without streaming
  // the data; the folder still opens and only reading that file fails.
  fs::resize_file(root / "skin" / "image" / "big.png", kMaxSkinFileBytes + 1);
  const auto folder = OpenSkinFolder((root / "skin").string());
  ASSERT_TRUE(folder);
  const auto big = folder.value->Read("image/big.png");
  EXPECT_FALSE(big);
  EXPECT_NE(big.error.find("larger than the 16 MiB"), std::string::npos) << big.error;
}

}  // namespace
}  // namespace velmora
