// Qt's own dialogs in the console's language and colours: the buttons Qt names
// itself (OK, Cancel) and the file dialog's, from Qt's translations; the file
// dialog dark like the console.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <string>

#include "platform/ui/dialog_service.h"
#include "platform/ui/toolkit_language.h"

namespace velmora::ui {
namespace {

struct LanguageCase {
  bool chinese;
  const char* cancel;  // Qt's own word
};

class ToolkitLanguage : public ::testing::TestWithParam<LanguageCase> {
 protected:
  void TearDown() override { SetToolkitChinese(false); }
};

TEST_P(ToolkitLanguage, QtsButtonsAndTheFileDialogSpeakItAndTheFileDialogIsDark) {
  const LanguageCase& c = GetParam();
  ASSERT_TRUE(SetToolkitChinese(c.chinese)) << "Qt's translations are not installed (qt6-translations-l10n)";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), c.cancel);

  // The file dialog as the program shows it, looked at while it is up.
  bool seen = false, dark = false, cancel_in_language = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    dark = dialog->palette().color(QPalette::Window).lightness() < 64 &&
           dialog->palette().color(QPalette::Base).lightness() < 64 &&
           dialog->palette().color(QPalette::Text).lightness() > 192;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text().toStdString() == c.cancel) cancel_in_language = true;
    dialog->reject();
  });
  QtDialogService service;
  FileDialogRequest request;
  request.title = "Load";
  request.filters = {{"ini", "*.ini"}};
  EXPECT_EQ(service.FileDialog(nullptr, request), std::nullopt);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(dark) << "the file dialog is light in a dark console";
  EXPECT_TRUE(cancel_in_language) << "no button says " << c.cancel;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ToolkitLanguage,
                         ::testing::Values(LanguageCase{false, "Cancel"}, LanguageCase{true, "取消"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                           return std::string(info.param.chinese ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace velmora::ui
