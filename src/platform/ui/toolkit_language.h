#pragma once
// Qt's own texts in the console's language: the buttons of message boxes (OK,
// Cancel), the file dialog's labels and buttons. Qt ships them as translations
// of its own (qtbase_zh_CN in Qt's translations folder); English needs none.
//
// User-interface thread only.

namespace velmora::ui {

// Installs Qt's Chinese translation, or takes it away for English. False when
// Chinese was asked for and Qt's translations are not installed here: Qt's own
// texts stay English then, the console's are not affected.
bool SetToolkitChinese(bool chinese);

}  // namespace velmora::ui
