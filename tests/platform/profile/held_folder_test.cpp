// A folder held by its descriptor, as a backup writes and restore reads one:
// new subfolders are never shared, names inside are never followed as links,
// and a folder or link another user could swap is refused (as root, with a
// second user made for the test).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile/held_folder.h"
#include "scratch_dir.h"
#include "scratch_user.h"
#include "whole_file.h"

namespace velmora::profile {
namespace {

namespace fs = std::filesystem;
using velmora::testing::ReadWholeFile;

std::size_t Entries(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST(HeldFolder, SubfoldersAreNeverSharedAndNamesInsideAreNeverFollowed) {
  velmora::testing::ScratchDir dir("held-folder");
  Status status;
  auto top = HeldFolder::Open(dir / "venue/commissioning", HeldFolder::Use::kWrite, true, status);
  ASSERT_TRUE(top) << status.reason;
  // Two backups starting in the same second: each its own folder.
  for (const char* expected : {"20261213T030000Z", "20261213T030000Z-2", "20261213T030000Z-3"}) {
    auto sub = top->MakeSubfolder("20261213T030000Z", status);
    ASSERT_TRUE(sub) << status.reason;
    EXPECT_EQ(sub->path(), dir / "venue/commissioning" / expected);
    EXPECT_EQ(Entries(sub->path()), 0u);
  }

  // A link planted at a file's name is replaced, never written through.
  std::ofstream(dir / "victim") << "keep";
  fs::create_symlink(dir / "victim", dir / "venue/commissioning/a.ini");
  ASSERT_TRUE(top->WriteFile("a.ini", "[router]\r\n").ok);
  EXPECT_EQ(ReadWholeFile(dir / "victim"), "keep");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "venue/commissioning/a.ini")));

  // Reads refuse anything but a regular file of that name.
  fs::create_symlink(dir / "victim", dir / "venue/commissioning/link.ini");
  const struct {
    const char* name;
    bool existed;
    const char* reason;
  } reads[] = {{"link.ini", true, "symbolic link"}, {"20261213T030000Z", true, "not a regular file"},
               {"missing.ini", false, ""}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.name);
    std::string text = "x";
    bool existed = !r.existed;
    const Status read = top->ReadFile(r.name, text, existed, 1 << 20);
    EXPECT_EQ(existed, r.existed);
    EXPECT_EQ(read.ok, !r.existed) << read.reason;
    EXPECT_NE(read.reason.find(r.reason), std::string::npos) << read.reason;
    EXPECT_EQ(text, "");
  }

  // Held means held: the folder renamed away still gets the files.
  fs::rename(dir / "venue", dir / "moved");
  ASSERT_TRUE(top->WriteFile("b.ini", "b").ok);
  EXPECT_EQ(ReadWholeFile(dir / "moved/commissioning/b.ini"), "b");
}

TEST(HeldFolder, FoldersAndLinksAnotherUserCouldSwapAreRefused) {
  velmora::testing::ScratchUser other;
  if (!other.ok()) GTEST_SKIP() << other.why();
  velmora::testing::ScratchDir dir("held-folder");
  const velmora::testing::PlantingGround ground = velmora::testing::MakePlantingGround(dir.path());
  const fs::path& shared = ground.shared;
  const fs::path& root_only = ground.root_only;
  // Planted by the other user: a link named as the venue's folder, and a folder of its own.
  fs::create_directory_symlink(root_only, shared / "venue_link");
  ASSERT_EQ(::lchown((shared / "venue_link").c_str(), other.uid(), other.gid()), 0);
  fs::create_directory(shared / "theirs");
  ASSERT_EQ(::chown((shared / "theirs").c_str(), other.uid(), other.gid()), 0);
  // Ours: a link of root's own is followed as before.
  fs::create_directory_symlink(root_only, shared / "our_link");

  const struct {
    const char* what;
    fs::path path;
    HeldFolder::Use use;
    bool opened;
    const char* reason;
  } cases[] = {
      {"a link another user planted", shared / "venue_link", HeldFolder::Use::kWrite, false, "another user made"},
      {"a folder under a link another user planted", shared / "venue_link/sub", HeldFolder::Use::kWrite, false,
       "another user made"},
      {"a link another user planted, read", shared / "venue_link", HeldFolder::Use::kRead, false,
       "another user made"},
      {"another user's folder, written", shared / "theirs", HeldFolder::Use::kWrite, false,
       "belongs to another user"},
      {"another user's folder, read", shared / "theirs", HeldFolder::Use::kRead, true, ""},
      {"a link of our own", shared / "our_link", HeldFolder::Use::kWrite, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Status status;
    const auto held = HeldFolder::Open(c.path, c.use, true, status);
    EXPECT_EQ(held.has_value(), c.opened) << status.reason;
    EXPECT_NE(status.reason.find(c.reason), std::string::npos) << status.reason;
  }
  EXPECT_EQ(Entries(root_only), 0u) << "nothing was made through the planted link";
}

}  // namespace
}  // namespace velmora::profile
