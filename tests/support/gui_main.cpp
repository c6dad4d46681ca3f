// The window tests share one QApplication, on the offscreen platform unless
// run_on_xvfb.sh names another (xcb, on an X server of the test's own).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "platform/ui/dialog_service.h"
#include "platform/ui/paint_manager.h"

namespace {

using namespace velmora::ui;

// A box no test scripted would wait offscreen for a click that never comes (a
// window without a port queues one at start, and a test's event loop may reach
// it). Here it is answered as by someone who walked away, and printed so that
// the test's author sees it.
class UnattendedDialogs final : public DialogService {
 public:
  int MessageBox(QWidget*, const std::string& text, const std::string& caption, UINT type) override {
    std::fprintf(stderr, "unscripted message box \"%s\": %s\n", caption.c_str(), text.c_str());
    return (type & 0xF) == MB_OKCANCEL ? IDCANCEL : IDOK;
  }
  int Ask(QWidget*, const Question& question) override {
    std::fprintf(stderr, "unscripted question \"%s\": %s\n", question.caption.c_str(), question.text.c_str());
    return question.cancel_answer;
  }
  std::optional<std::string> FileDialog(QWidget*, const FileDialogRequest& request) override {
    std::fprintf(stderr, "unscripted file dialog \"%s\"\n", request.title.c_str());
    return std::nullopt;
  }
};

}  // namespace

using velmora::ui::CPaintManagerUI;

int main(int argc, char** argv) {
  // Not QT_QPA_PLATFORM alone: one set in the shell must not take the tests to
  // the desktop's display.
  // Offscreen, the screen is a desktop's (1920 x 1200), not Qt's 800 x 600: windows
  // fit themselves to the screen they open on.
  const QByteArray platform = qgetenv("VELMORA_GUI_TEST_PLATFORM");
  qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen:configfile=" VELMORA_OFFSCREEN_SCREEN) : platform);
  QApplication app(argc, argv);
  UnattendedDialogs unattended;
  CPaintManagerUI::SetDefaultDialogService(&unattended);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  CPaintManagerUI::SetDefaultDialogService(nullptr);
  return status;
}
