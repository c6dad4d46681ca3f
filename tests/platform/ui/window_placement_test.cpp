// Where a window goes back to (KeptWithin), and the file dialogs' folder
// memory as ChooseFile uses it.
#include "platform/ui/window_placement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/ui/dialog_service.h"
#include "platform/ui/paint_manager.h"
#include "scratch_dir.h"

namespace velmora::ui {
namespace {

// One row of the placement table: a label for the failure trace, the geometry the window asks for,
// the screen area it must fit in, its minimum size and the rectangle KeptWithin must return.
struct PlacementCase {
  const char* what;
  QRect wanted;
  QRect area;
  QSize minimum;
  QRect placed;
};

// Going by these rows, the size is first held between the minimum and the area, with the area
// winning when they clash, and the window is then moved just far enough to lie inside the area.
// For example, 1280x800 at (1500, 1000) on 1920x1200 goes to x = 1920 - 1280 = 640 and y = 1200 -
// 800 = 400. An empty area leaves the geometry untouched.
TEST(WindowPlacement, ARememberedGeometryIsKeptWithinTheScreen) {
  const QRect screen(0, 0, 1920, 1200);
  // The usable area starts at y = 30, so a window asked for at y = 0 comes down to 30 while
  // keeping its x and its size.
  const QRect panels(0, 30, 1920, 1170);  // a panel along the top
  const PlacementCase cases[] = {
      {"inside: as it was", {100, 80, 1280, 800}, screen, {600, 400}, {100, 80, 1280, 800}},
      {"past the right and bottom edges", {1500, 1000, 1280, 800}, screen, {600, 400}, {640, 400, 1280, 800}},
      {"left of and above the screen", {-322, -202, 1280, 800}, screen, {600, 400}, {0, 0, 1280, 800}},
      {"under the panel", {100, 0, 1280, 800}, panels, {600, 400}, {100, 30, 1280, 800}},
      {"larger than the screen (saved at another scale)", {-10, -10, 2560, 1600}, screen, {600, 400},
       {0, 0, 1920, 1200}},
      {"on a screen since unplugged", {3000, 200, 1280, 800}, screen, {600, 400}, {640, 200, 1280, 800}},
      {"smaller than its minimum", {10, 10, 100, 50}, screen, {600, 400}, {10, 10, 600, 400}},
      {"a minimum the screen cannot hold", {0, 0, 800, 600}, {0, 0, 640, 480}, {1000, 700}, {0, 0, 640, 480}},
      {"no screen known: unchanged", {-50, 5000, 10, 10}, QRect(), {600, 400}, {-50, 5000, 10, 10}},
  };
  for (const PlacementCase& c : cases) {
    // Labels each check, so a failing row is named in the output.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeptWithin(c.wanted, c.area, c.minimum), c.placed);
  }
}

// Keeps the folders in a std::map keyed by the dialog's name. Folder gives nullopt for a name
// never remembered, and Remember overwrites what was there before.
class MapMemory final : public FolderMemory {
 public:
  std::optional<std::string> Folder(const std::string& dialog) override {
    const auto it = folders.find(dialog);
    return it == folders.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void Remember(const std::string& dialog, const std::string& folder) override { folders[dialog] = folder; }
  std::map<std::string, std::string> folders;
};

// A dialog opens in the folder it chose last while that folder exists; a
// cancel keeps the memory; a dialog without a name has none.
TEST(FolderMemory, AFileDialogOpensWhereItChoseLast) {
  velmora::testing::ScratchDir dir("folders");
  std::filesystem::create_directories(dir.path() / "images");
  ScriptedDialogService dialogs;
  // Both hooks point at locals of this test, which is why they are set back to nullptr at its end:
  // later tests must not reach the destroyed objects.
  CPaintManagerUI::SetDialogService(&dialogs);
  MapMemory memory;
  SetFolderMemory(&memory);

  FileDialogRequest request;
  request.initial_folder = "./";
  request.remember_as = "FirmwareOpen";
  // The memory is still empty here, so the dialog starts in the request's own "./". The chosen
  // file's parent folder is then stored under "FirmwareOpen".
  dialogs.AnswerNextFile((dir.path() / "images" / "fw.bin").string());
  EXPECT_EQ(ChooseFile(nullptr, request), (dir.path() / "images" / "fw.bin").string());
  EXPECT_EQ(memory.folders["FirmwareOpen"], (dir.path() / "images").string());

  dialogs.AnswerNextFile(std::nullopt);  // cancelled: nothing changes
  EXPECT_EQ(ChooseFile(nullptr, request), std::nullopt);
  EXPECT_EQ(memory.folders["FirmwareOpen"], (dir.path() / "images").string());

  // The remembered folder no longer exists, so this third dialog starts in "./" again while the
  // memory keeps its entry.
  std::filesystem::remove_all(dir.path() / "images");  // gone: the dialog's own start
  ChooseFile(nullptr, request);
  FileDialogRequest unnamed = request;
  // An empty remember_as means this dialog neither reads nor writes the memory, so the map still
  // holds only the one entry.
  unnamed.remember_as.clear();
  dialogs.AnswerNextFile((dir.path() / "x.bin").string());
  ChooseFile(nullptr, unnamed);

  // Dialogs are recorded in call order; only the second one opened in the remembered folder.
  ASSERT_EQ(dialogs.files().size(), 4u);
  EXPECT_EQ(dialogs.files()[0].request.initial_folder, "./");
  EXPECT_EQ(dialogs.files()[1].request.initial_folder, (dir.path() / "images").string());
  EXPECT_EQ(dialogs.files()[2].request.initial_folder, "./");
  EXPECT_EQ(dialogs.files()[3].request.initial_folder, "./");
  EXPECT_EQ(memory.folders.size(), 1u);

  SetFolderMemory(nullptr);
  CPaintManagerUI::SetDialogService(nullptr);
}

}  // namespace
}  // namespace velmora::ui
