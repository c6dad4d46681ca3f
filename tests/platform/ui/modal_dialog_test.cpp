// The one way dialogs are shown modally: built over the parent, centred on it,
// what the dialog watches started only once it is up.
#include <gtest/gtest.h>

#include <QRect>

#include <optional>

#include "platform/ui/modal_dialog.h"
#include "platform/ui/window.h"
#include "ui_fixture.h"

namespace velmora::ui {
namespace {

using testing::Open;
using testing::RecordingWindow;
using testing::UseSkin;

// The parent is 400 by 300 and the dialog 120 by 80, so a dialog centred on the parent has its
// centre on the parent's centre, which is what the test compares.
const char* kParentLayout = R"(<Window size="400,300"><VerticalLayout name="root"/></Window>)";
const char* kDialogLayout = R"(<Window size="120,80"><VerticalLayout name="root"/></Window>)";

TEST(RunModal, TheDialogIsUpAndCentredBeforeShownRunsAndItsCloseValueComesBack) {
  UseSkin({{"view/Test.xml", kParentLayout}, {"view/Dialog.xml", kDialogLayout}});
  RecordingWindow parent;
  ASSERT_TRUE(Open(parent));
  RecordingWindow dialog("view/Dialog.xml");
  dialog.on_message = [&](UINT msg, WPARAM) {
    if (msg == WM_USER + 1) dialog.Close(7);
  };
  int shown_calls = 0;
  bool up_over_parent = false;
  QRect placed, around;
  // RunModal gets the dialog, the parent's host widget, a skin name and a callback; the optional
  // it returns holds the value the dialog was closed with.
  const std::optional<int> result = RunModal(dialog, parent.GetHWND(), "Dialog", [&] {
    ++shown_calls;
    up_over_parent = dialog.GetHWND() != nullptr && dialog.GetParentHWND() == parent.GetHWND();
    if (up_over_parent) {
      placed = dialog.GetHWND()->geometry();
      around = parent.GetHWND()->window()->geometry();
    }
    // Closing through a posted message makes the close go through the modal loop after the
    // callback has returned; on_message then calls Close(7), and that 7 becomes RunModal's result.
    dialog.PostMessage(WM_USER + 1);  // handled inside the modal loop
  });
  EXPECT_EQ(shown_calls, 1);
  EXPECT_TRUE(up_over_parent);
  // Manhattan length of the centre offset, so a 1 px offset in both x and y gives 2, the most
  // allowed for rounding.
  EXPECT_LE((placed.center() - around.center()).manhattanLength(), 2);
  EXPECT_EQ(result, std::optional<int>(7));
  EXPECT_EQ(dialog.GetHWND(), nullptr);  // gone once the loop has ended
}

TEST(RunModal, ADialogWhoseLayoutCannotBeBuiltIsNeverShownAndStartsNothing) {
  UseSkin({{"view/Test.xml", kParentLayout}});
  RecordingWindow parent;
  ASSERT_TRUE(Open(parent));
  RecordingWindow dialog("view/Missing.xml");
  bool shown = false;
  // With no "view/Missing.xml" in the skin, the layout fails to build: the result is nullopt, the
  // callback never runs and the window keeps a layout error.
  EXPECT_EQ(RunModal(dialog, parent.GetHWND(), "Missing", [&] { shown = true; }), std::nullopt);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(dialog.GetLayoutError().empty());
}

}  // namespace
}  // namespace velmora::ui
