// Where the console and the CLI find skin.zip and keep Setting.ini: beside the
// program in a build tree, the data folder and the user's folder once installed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "scratch_dir.h"
#include "settings/program_files.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A fake file system root: the installed layout's folders under a scratch folder.
struct ScratchRoot {
  void Touch(const fs::path& relative) const { scratch.WriteFile(relative.string(), "x"); }
  velmora::testing::ScratchDir scratch{"files"};
  const fs::path& path = scratch.path();
};

TEST(ProgramFiles, TheSkinBesideTheProgramComesFirstThenTheDataFolder) {
  struct Case {
    const char* name;
    bool beside, in_data_folder;
    const char* expected;  // relative to the scratch root
    bool installed;
  };
  const Case cases[] = {
      {"build tree", true, false, "usr/bin/skin.zip", false},
      {"installed", false, true, "usr/share/velmora/skin.zip", true},
      {"both: the build tree's copy wins", true, true, "usr/bin/skin.zip", false},
      {"neither: the error names the place beside the program", false, false, "usr/bin/skin.zip", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchRoot root;
    fs::create_directories(root.path / "usr/bin");
    if (c.beside) root.Touch("usr/bin/skin.zip");
    if (c.in_data_folder) root.Touch("usr/share/velmora/skin.zip");
    const ProgramFiles files = LocateProgramFiles(root.path / "usr/bin");
    EXPECT_EQ(files.skin_archive, root.path / c.expected);
    EXPECT_EQ(files.installed, c.installed);
  }
}

TEST(ProgramFiles, TheProgramFolderMayEndInASlash) {
  // The toolkit's instance path is "/usr/bin/".
  EXPECT_EQ(InstalledDataFolder("/usr/bin/"), fs::path("/usr/share/velmora"));
  EXPECT_EQ(InstalledDataFolder("/usr/bin"), fs::path("/usr/share/velmora"));
}

TEST(ProgramFiles, AnInstalledProgramKeepsItsSettingsInTheUsersFolderEvenWhenItsOwnIsWritable) {
  ScratchRoot root;
  root.Touch("usr/share/velmora/skin.zip");
  fs::create_directories(root.path / "usr/bin");  // writable here, as /usr/bin is for root
  const fs::path user = root.path / "home/.config/velmora";

  const ProgramFiles installed = LocateProgramFiles(root.path / "usr/bin");
  EXPECT_EQ(installed.SettingsFolder(user), user);
  EXPECT_TRUE(fs::is_directory(user));
  EXPECT_TRUE(fs::is_empty(root.path / "usr/bin"));  // nothing probed or written there

  // A build tree keeps them beside the program, as before.
  root.Touch("usr/bin/skin.zip");
  EXPECT_EQ(LocateProgramFiles(root.path / "usr/bin").SettingsFolder(user), root.path / "usr/bin");
}

}  // namespace
}  // namespace velmora
