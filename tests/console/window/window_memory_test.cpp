// A console that remembers: the main window comes back where it was left
// (kept within the screen), maximised or not, with the pages that were open;
// each file dialog opens where it chose last; and a damaged or hand-edited
// Setting.ini never stops the start. Offscreen, on one 1920 x 1200 screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/window/main_window.h"
#include "console/services/navigation.h"
#include "model/program_settings.h"
#include "platform/profile/profile_file.h"
#include "ui_fixture.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

namespace fs = std::filesystem;
using namespace ui;
using ui::testing::RunUntil;

// The pages in the navigation table's order.
std::vector<std::string> AllPages() {
  std::vector<std::string> pages;
  for (const auto& [button, row] : Navigation::NavButtonTable())
    if (!row.page.empty()) pages.push_back(row.page);
  return pages;
}

class WindowMemoryTest : public velmora::testing::WindowFixture {
 protected:
  fs::path SettingsFile() const { return SettingsFilePath(settings_folder_.path()); }
  void WriteSettings(const std::string& text) {
    std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << text;
  }
  std::string Kept(std::string_view section, std::string_view key) const {
    return profile::GetPrivateProfileString(section, key, "none", 4096, SettingsFile());
  }
  Navigation& navigation() { return window_->navigation(); }
  QRect Area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
  // Closes the window as its close button does, and waits until it is gone.
  void CloseWindow() {
    window_->Close();
    ASSERT_TRUE(RunUntil([&] { return window_->GetHWND() == nullptr; }));
  }
};

TEST_F(WindowMemoryTest, TheWindowOpensWhereItWasLeftWithThePagesThatWereOpen) {
  const std::vector<std::string> pages = AllPages();
  ASSERT_GE(pages.size(), 3u);
  WriteSettings("[Option]\nLanguage=1\n[Window]\nX=120\nY=60\nWidth=1100\nHeight=720\nMaximized=0\nPages=" +
                pages[0] + "," + pages[2] + "\n");
  OpenWindow();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(window_->NormalGeometry(), QRect(120, 60, 1100, 720));
  EXPECT_FALSE(window_->IsMaximized());
  EXPECT_EQ(navigation().OpenPages(), (std::vector<std::string>{pages[0], pages[2]}));
  EXPECT_EQ(window_->settings().language, kLanguageEnglish);

  // Moved, resized, another page set: kept when the window closes, beside
  // what the file held.
  window_->PlaceAt(QRect(40, 30, 1300, 900), false);
  navigation().ShowPages({pages[1]});
  CloseWindow();
  EXPECT_EQ(Kept("Window", "X"), "40");
  EXPECT_EQ(Kept("Window", "Y"), "30");
  EXPECT_EQ(Kept("Window", "Width"), "1300");
  EXPECT_EQ(Kept("Window", "Height"), "900");
  EXPECT_EQ(Kept("Window", "Maximized"), "0");
  EXPECT_EQ(Kept("Window", "Pages"), pages[1]);
  EXPECT_EQ(Kept("Option", "Language"), "1");
}

TEST_F(WindowMemoryTest, AMaximisedWindowComesBackMaximisedAndRestoresToItsOwnPlace) {
  WriteSettings("[Window]\nX=200\nY=100\nWidth=1200\nHeight=760\nMaximized=1\nPages=\n");
  OpenWindow();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunUntil([&] { return window_->IsMaximized(); }));
  EXPECT_TRUE(navigation().OpenPages().empty());  // the home view
  window_->Restore();
  ASSERT_TRUE(RunUntil([&] { return !window_->IsMaximized(); }));
  EXPECT_EQ(window_->NormalGeometry(), QRect(200, 100, 1200, 760));
  window_->Maximize();
  ASSERT_TRUE(RunUntil([&] { return window_->IsMaximized(); }));
  CloseWindow();
  EXPECT_EQ(Kept("Window", "Maximized"), "1");
  EXPECT_EQ(Kept("Window", "Width"), "1200");
}

struct StartCase {
  const char* what;
  std::string text;        // Setting.ini's bytes
  bool folder;             // Setting.ini is a folder, not a file
  std::int32_t language;
  bool home_view;
};

// A damaged or hand-edited Setting.ini: the window starts, on the screen,
// with what was sound in the file.
TEST_F(WindowMemoryTest, ADamagedOrHandEditedSettingsFileNeverStopsTheStart) {
  std::string garbage(8192, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 197 + 11) & 0xFF);
  const StartCase cases[] = {
      {"a window far off the screen", "[Option]\nLanguage=1\n[Window]\nX=5000\nY=-3000\nWidth=1280\nHeight=800\n",
       false, kLanguageEnglish, true},
      {"a window larger than the screen", "[Window]\nX=-400\nY=-300\nWidth=4000\nHeight=3000\n", false,
       kLanguageChinese, true},
      {"binary garbage", garbage, false, kLanguageChinese, true},
      {"sound lines, then garbage", "[Option]\nLanguage=1\n[Window]\nPages=no_such_page,../x\n" + garbage, false,
       kLanguageEnglish, true},
      {"numbers no window has", "[Window]\nX=1e9\nY=--4\nWidth=0\nHeight=-7\nMaximized=2\n", false,
       kLanguageChinese, true},
      {"past the size of any settings file", std::string(std::size_t{3} << 20, '['), false, kLanguageChinese, true},
      {"a folder named Setting.ini", "", true, kLanguageChinese, true},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(SettingsFile());
    if (c.folder) fs::create_directory(SettingsFile());
    else WriteSettings(c.text);
    Forget();
    OpenWindow();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(window_->IsInitialized());
    EXPECT_EQ(window_->settings().language, c.language);
    EXPECT_EQ(navigation().OpenPages().empty(), c.home_view);
    const QRect placed = window_->NormalGeometry();
    EXPECT_TRUE(Area().contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << " x "
                                         << placed.height();
    CloseWindow();
    window_.reset();
  }
}

// The window's folder memory is Setting.ini [Folders], one entry per dialog.
TEST_F(WindowMemoryTest, EachFileDialogOpensInTheFolderItChoseLast) {
  OpenWindow();
  ASSERT_FALSE(HasFatalFailure());
  const fs::path images = settings_folder_.path() / "images";
  fs::create_directories(images);
  FileDialogRequest request;
  request.initial_folder = "./";
  request.remember_as = "FirmwareOpen";
  dialogs_.AnswerNextFile((images / "fw.bin").string());
  ASSERT_TRUE(ChooseFile(window_->GetHWND(), request));
  EXPECT_EQ(Kept("Folders", "FirmwareOpen"), images.string());
  request.remember_as = "ParameterFileOpen";
  ChooseFile(window_->GetHWND(), request);  // cancelled: nothing kept
  EXPECT_EQ(Kept("Folders", "ParameterFileOpen"), "none");
  request.remember_as = "FirmwareOpen";
  ChooseFile(window_->GetHWND(), request);
  ASSERT_EQ(dialogs_.files().size(), 3u);
  EXPECT_EQ(dialogs_.files()[2].request.initial_folder, images.string());
}

}  // namespace
}  // namespace velmora::console
