/*
 * Keeps at most one Qt translator installed, held in a function-local static and swapped by each
 * call.
 */
#include "platform/ui/toolkit_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace velmora::ui {

bool SetToolkitChinese(bool chinese) {
  static std::unique_ptr<QTranslator> installed;
  // Removing the previous translator first means a second call for Chinese replaces it instead of
  // stacking two.
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  if (!chinese) return true;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
  return true;
}

}  // namespace velmora::ui
