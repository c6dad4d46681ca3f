/*
 * Checks the probes that tell whether a file, a folder, or a file the session must also read can
 * be written, and checks that probing leaves nothing behind. The fixture builds a subfolder, a
 * writable file, a read-only file and a link into the subfolder in a scratch folder. Each test
 * probes these paths and /proc, then compares folder listings or file sizes with the state before.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/profile/profile_file.h"
#include "platform/profile/writable_probe.h"
#include "scratch_dir.h"

namespace velmora::profile {
namespace {

namespace fs = std::filesystem;

// Entry names as a set, so listings taken before and after probing can be compared whatever their
// order.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class WritableProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch_ / "sub");
    std::ofstream(scratch_ / "old.bin") << "x";
    std::ofstream(scratch_ / "locked.bin") << "x";
    // Only read bits are left, so the probe should pass for root alone.
    fs::permissions(scratch_ / "locked.bin", fs::perms::owner_read | fs::perms::group_read);
    std::ofstream(scratch_ / "sub" / "target.bin") << "x";
    fs::create_symlink(scratch_ / "sub" / "target.bin", scratch_ / "link.bin");
  }

  testing::ScratchDir scratch_;
};

TEST_F(WritableProbe, TriesTheFileAndItsFolderAndLeavesNothingBehind) {
  // Root writes a read-only file all the same; everyone else may not.
  const bool root = ::geteuid() == 0;
  const struct {
    fs::path path;
    bool writable;
    const char* what;
  } cases[] = {
      {scratch_ / "new.bin", true, "a missing file in a folder that takes files"},
      {scratch_ / "old.bin", true, "an existing file: replaced"},
      {scratch_ / "link.bin", true, "a link: its target is written"},
      {scratch_ / "locked.bin", root, "a read-only file"},
      {scratch_ / "sub", false, "a folder"},
      {scratch_ / "missing" / "new.bin", false, "a missing folder"},
      {scratch_ / "old.bin" / "new.bin", false, "a file as the folder"},
      {"/proc/velmora-probe.bin", false, "a folder that takes no file, not even from root"},
  };
  // The snapshot shows that no probe leaves a temporary behind. The size check below shows that
  // old.bin (one byte, "x") was not truncated.
  const std::set<std::string> before = Names(scratch_.path());
  for (const auto& c : cases) {
    const Status probed = ProbeWritableFile(c.path);
    EXPECT_EQ(probed.ok, c.writable) << c.what << ": " << probed.reason;
    // A probe reports a reason exactly when it fails.
    EXPECT_EQ(probed.reason.empty(), c.writable) << c.what;
  }
  EXPECT_EQ(Names(scratch_.path()), before);
  EXPECT_EQ(Names(scratch_ / "sub"), std::set<std::string>{"target.bin"});
  EXPECT_EQ(fs::file_size(scratch_ / "old.bin"), 1u);  // not truncated
}

TEST_F(WritableProbe, AFolderTakesFilesOnlyWhenOneCanBeMadeThere) {
  EXPECT_TRUE(ProbeWritableFolder(scratch_.path()).ok);
  EXPECT_FALSE(ProbeWritableFolder(scratch_ / "missing").ok);
  EXPECT_FALSE(ProbeWritableFolder("/proc").ok);
  // Four entries (sub, old.bin, locked.bin, link.bin) remain, so probing the folder made nothing
  // that stayed.
  EXPECT_EQ(Names(scratch_.path()).size(), 4u);
}

// Each path gets the same result as with the file probe.
TEST_F(WritableProbe, ASessionAlsoNeedsToReadTheFileItMerges) {
  EXPECT_TRUE(ProbeWritable(scratch_ / "new.ini").ok);
  EXPECT_TRUE(ProbeWritable(scratch_ / "old.bin").ok);
  EXPECT_FALSE(ProbeWritable(scratch_ / "sub").ok);
  EXPECT_FALSE(ProbeWritable(scratch_ / "missing" / "new.ini").ok);
}

}  // namespace
}  // namespace velmora::profile
