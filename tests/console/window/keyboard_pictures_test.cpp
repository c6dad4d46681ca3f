// Pictures for looking at, not assertions: the three-answer question and a
// control with the keyboard focus, in the console's look, in the language and
// at the scale of the run. Skipped unless VELMORA_SCREENSHOT_DIR names a folder:
//   VELMORA_SCREENSHOT_DIR=out QT_SCALE_FACTOR=2 velmora_app_test --gtest_filter='KeyboardPictures.*'
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>

#include <string>

#include "console/services/language_texts.h"
#include "model/texts.h"
#include "platform/ui/dialog_service.h"
#include "ui_fixture.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;

class KeyboardPictures : public velmora::testing::WindowFixture, public ::testing::WithParamInterface<std::int32_t> {
 protected:
  void SetUp() override {
    // qgetenv gives an empty array when the variable is unset, so an unset and an empty
    // VELMORA_SCREENSHOT_DIR both skip.
    folder_ = qgetenv("VELMORA_SCREENSHOT_DIR").toStdString();
    // GTEST_SKIP in SetUp skips the test body, and OpenWindow below is never reached, so a skipped
    // run opens no window.
    if (folder_.empty()) GTEST_SKIP() << "VELMORA_SCREENSHOT_DIR names no folder";
    OpenWindow();
  }
  std::string Name(const std::string& stem) const {
    // Only the exact value "2" counts; QT_SCALE_FACTOR=1.5 or 2.0 gives no "@2x" suffix.
    const bool double_size = qgetenv("QT_SCALE_FACTOR") == "2";
    return folder_ + "/" + stem + (GetParam() == kLanguageEnglish ? "" : "_zh") + (double_size ? "@2x" : "") + ".png";
  }
  std::string folder_;
};

TEST_P(KeyboardPictures, TheThreeAnswerQuestion) {
  const std::int32_t language = GetParam();
  Question question;
  question.text = Fill(Text(language, texts::kOfferOnReturn), {"2"});
  question.caption = Text(language, texts::kQuestion);
  question.answers = {Text(language, texts::kAnswerWrite), Text(language, texts::kAnswerRead),
                      Text(language, texts::kAnswerLater)};
  // The default and the cancel answer are both the third answer, so the Escape sent below ends the
  // question with it.
  question.default_answer = 2;
  question.cancel_answer = 2;
  bool saved = false;
  // The zero timer runs inside the modal loop that Ask starts, and Ask only returns once this
  // lambda closes the box.
  QTimer::singleShot(0, [&] {
    ui::testing::RunUntil([] { return QApplication::activeModalWidget() != nullptr; });
    QWidget* box = QApplication::activeModalWidget();
    // The predicate is never true, so the event loop runs for the whole limit of 200 before the
    // grab.
    ui::testing::RunUntil([] { return false; }, 200);  // laid out and painted
    saved = box->grab().save(QString::fromStdString(Name("question_three_answers")));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Without this Escape the box would stay open and Ask would never return.
    QCoreApplication::sendEvent(box, &escape);
  });
  QtDialogService().Ask(window_->GetHWND(), question);
  // saved is written inside the modal loop, so it is set by the time Ask returns.
  EXPECT_TRUE(saved);
}

TEST_P(KeyboardPictures, AFocusedControl) {
  window_->settings().language = GetParam();
  // The texts are reapplied after the language changes so the grab shows them in the run's
  // language.
  ApplyLanguageTexts(window_->context());
  window_->GetPaintManager().SetFocus(Find("button_scan"));
  ui::testing::RunUntil([] { return false; }, 200);
  const UiRect r = Find("button_scan")->GetPos();
  // The grab adds 120 on each side and 60 above and below; a button at (100, 50) of size 80 x 30
  // gives the rect (-20, -10, 320, 150).
  const QRect around(r.left - 120, r.top - 60, r.width() + 240, r.height() + 120);
  EXPECT_TRUE(window_->GetHWND()->grab(around).save(QString::fromStdString(Name("focus_mark"))));
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyboardPictures, ::testing::Values(kLanguageEnglish, kLanguageChinese),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                           // These names become the suffixes of the test names, such as
                           // Languages/KeyboardPictures.AFocusedControl/English.
                           return std::string(info.param == kLanguageEnglish ? "English" : "Chinese");
                         });

}  // namespace
}  // namespace velmora::console
