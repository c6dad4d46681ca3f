/*
 * Implements the dialog service twice: QtDialogService builds styled, modal Qt message boxes,
 * questions and file dialogs, while ScriptedDialogService answers each call from queues and
 * records it. Message boxes and questions share StyleBox for their look and RunBox for running;
 * the file dialog takes DarkPalette and the shared button style instead. ChooseFile, UiMessageBox
 * and UiAsk go through whichever service CPaintManagerUI::Dialogs() returns. ChooseFile also reads
 * and writes the FolderMemory that SetFolderMemory stored in a file-level pointer.
 */
#include "platform/ui/dialog_service.h"

#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "platform/ui/message_icons.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/window.h"

namespace velmora::ui {
namespace {

// Turns each pair into "description (patterns)", with the pattern list's semicolons made spaces,
// and joins the entries with ";;". For example, {"Parameter file", "*.ini;*.txt"} becomes
// "Parameter file (*.ini *.txt)".
QString FilterText(const FileDialogRequest& request) {
  QStringList parts;
  for (const auto& [description, patterns] : request.filters)
    parts << QString("%1 (%2)").arg(QString::fromStdString(description),
                                    QString::fromStdString(patterns).replace(';', ' '));
  return parts.join(";;");
}

// The console's colours for Qt's own dialogs, which would otherwise be light in
// a dark console.
QPalette DarkPalette() {
  QPalette palette;
  const QColor window(0x1F, 0x21, 0x26), base(0x17, 0x18, 0x1B), raised(0x2A, 0x2D, 0x33);
  const QColor text(0xE6, 0xE8, 0xEB), secondary(0x9A, 0xA0, 0xA8), disabled(0x5A, 0x60, 0x68);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, QColor(0x24, 0x27, 0x2D));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, raised);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, text);
  palette.setColor(QPalette::PlaceholderText, secondary);
  palette.setColor(QPalette::Highlight, QColor(0x24, 0x37, 0x46));
  palette.setColor(QPalette::HighlightedText, text);
  palette.setColor(QPalette::ToolTipBase, raised);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::Light, QColor(0x36, 0x3A, 0x42));
  palette.setColor(QPalette::Midlight, QColor(0x30, 0x33, 0x3A));
  palette.setColor(QPalette::Mid, QColor(0x36, 0x3A, 0x42));
  palette.setColor(QPalette::Dark, base);
  palette.setColor(QPalette::Shadow, QColor(0x0E, 0x0F, 0x11));
  // The setColor calls above without a group set every colour group, so only these three text
  // roles get a dimmer colour when disabled.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabled);
  return palette;
}

// Shared by message boxes and file dialogs; only the boxes also append kFocusedButtonStyle.
constexpr char kButtonStyle[] =
    "QPushButton{background:#2A2D33;color:#E6E8EB;border:1px solid #363A42;"
    "border-radius:3px;min-width:72px;min-height:26px;}"
    "QPushButton:hover{border-color:#7DC8FA;}"
    "QPushButton:disabled{color:#5A6068;}";
// The button Return presses, and the one with the keyboard, are marked as the
// console's controls are.
constexpr char kFocusedButtonStyle[] =
    "QPushButton:default{border-color:#5E8FB3;}"
    "QPushButton:focus{border:2px solid #7DC8FA;}";

}  // namespace

namespace {

// A box in the console's look, with our own vector icons drawn for the
// screen's pixel ratio (crisp at 200 %).
void StyleBox(QMessageBox& box, QWidget* parent, const std::string& text, const std::string& caption, UINT type) {
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  // The parent's screen decides the pixel ratio; with no parent the application's ratio is used,
  // so the icon pixmap is rendered at the density it is shown at.
  const qreal ratio = parent ? parent->devicePixelRatioF() : qApp->devicePixelRatio();
  constexpr int kIconSize = 40;
  // Only the icon bits of `type` choose the pixmap; a value matching none of the four icon flags
  // leaves the box without an icon.
  switch (type & 0xF0) {
    case MB_ICONERROR: box.setIconPixmap(MessageIcon(MessageIconKind::kError, kIconSize, ratio)); break;
    case MB_ICONQUESTION: box.setIconPixmap(MessageIcon(MessageIconKind::kQuestion, kIconSize, ratio)); break;
    case MB_ICONWARNING: box.setIconPixmap(MessageIcon(MessageIconKind::kWarning, kIconSize, ratio)); break;
    case MB_ICONINFORMATION:
      box.setIconPixmap(MessageIcon(MessageIconKind::kInformation, kIconSize, ratio));
      break;
    default: break;
  }
  // The width is the text's alone: given to every label it would push the text
  // 260 px away from the icon too.
  box.setStyleSheet(QString("QMessageBox{background:#1F2126;} QLabel{color:#E6E8EB;} "
                            "QLabel#qt_msgbox_label{min-width:260px;}") +
                    kButtonStyle + kFocusedButtonStyle);
}

// Runs a box over every window of the console, active, and gives the focus
// back where it was once it has been answered.
int RunBox(QDialog& box) {
  // Both guards live exactly as long as exec(): they are built before the box is shown and undone
  // in reverse order after it returns.
  const FocusReturn focus_return;
  const AboveConsoleWindows above(box);
  // A zero-delay timer fires only once exec()'s loop runs, so the box is activated after it is
  // shown, not before.
  QTimer::singleShot(0, &box, [&box] { box.activateWindow(); });
  return box.exec();
}

}  // namespace

int QtDialogService::MessageBox(QWidget* parent, const std::string& text,
                                const std::string& caption, UINT type) {
  QMessageBox box(parent);
  StyleBox(box, parent, text, caption, type);
  // The low bits of `type` choose the buttons: only MB_OKCANCEL gives two, and any other value
  // gives a lone OK that Escape also presses.
  if ((type & 0xF) == MB_OKCANCEL) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton((type & MB_DEFBUTTON2) ? QMessageBox::Cancel : QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  }
  RunBox(box);
  // The result comes from the button clicked, not from exec(): anything but OK counts as IDCANCEL.
  return box.clickedButton() == box.button(QMessageBox::Ok) ? IDOK : IDCANCEL;
}

int QtDialogService::Ask(QWidget* parent, const Question& question) {
  QMessageBox box(parent);
  StyleBox(box, parent, question.text, question.caption, question.icon);
  std::vector<QPushButton*> buttons;
  // The button at cancel_answer gets the reject role and every other button the accept role. If
  // cancel_answer is out of range, no button is rejecting.
  for (std::size_t i = 0; i < question.answers.size(); ++i) {
    const bool cancel = static_cast<int>(i) == question.cancel_answer;
    buttons.push_back(box.addButton(QString::fromStdString(question.answers[i]),
                                    cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
  }
  // With no answers, nothing is shown and cancel_answer is returned as it is.
  if (buttons.empty()) return question.cancel_answer;
  // Clamps an index to the buttons that exist. With 3 buttons, 5 gives button 2 and -1 gives
  // button 0.
  const auto at = [&](int index) { return buttons[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(buttons.size()) - 1))]; };
  box.setDefaultButton(at(question.default_answer));
  box.setEscapeButton(at(question.cancel_answer));
  RunBox(box);
  // Returns the position of the clicked button. If none matches, cancel_answer is returned
  // unclamped.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return question.cancel_answer;
}

std::optional<std::string> QtDialogService::FileDialog(QWidget* parent,
                                                       const FileDialogRequest& request) {
  QFileDialog dialog(parent, QString::fromStdString(request.title),
                     QString::fromStdString(request.initial_folder), FilterText(request));
  // Qt's own dialog, not the desktop's: it takes the console's colours and
  // Qt's texts in the console's language.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setPalette(DarkPalette());
  dialog.setStyleSheet(QString("QFileDialog{background:#1F2126;}"
                               "QLineEdit,QComboBox,QTreeView,QListView{background:#17181B;color:#E6E8EB;"
                               "border:1px solid #363A42;selection-background-color:#243746;}"
                               "QHeaderView::section{background:#24272D;color:#9AA0A8;border:0;padding:3px;}"
                               "QToolButton{background:#2A2D33;border:1px solid #363A42;border-radius:3px;}") +
                       kButtonStyle);
  // Save mode accepts any name and asks before replacing a file unless confirm_overwrite is false.
  // Open mode insists on an existing file only when must_exist is set.
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (request.save) {
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.confirm_overwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setFileMode(request.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  if (!request.default_name.empty()) dialog.selectFile(QString::fromStdString(request.default_name));
  // A cancelled dialog, or one that returns no selection, gives nothing. Otherwise the first
  // selected path is returned.
  if (RunBox(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

int ScriptedDialogService::MessageBox(QWidget*, const std::string& text, const std::string& caption,
                                      UINT type) {
  // The next queued answer is consumed even when it is then replaced below. With nothing queued,
  // the answer is IDOK.
  int answer = IDOK;
  if (!message_answers_.empty()) {
    answer = message_answers_.front();
    message_answers_.pop_front();
  }
  // A box with only OK cannot be cancelled.
  if ((type & 0xF) != MB_OKCANCEL) answer = IDOK;
  // A message box's record has no answers and zero default and cancel indices, which tells it
  // apart from a question.
  messages_.push_back({text, caption, type, answer, {}, 0, 0});
  return answer;
}

int ScriptedDialogService::Ask(QWidget*, const Question& question) {
  // Shares the message boxes' queue, so one queue orders a run's boxes and questions together.
  int answer = question.default_answer;
  if (!message_answers_.empty()) {
    answer = message_answers_.front();
    message_answers_.pop_front();
  }
  // Any index outside the answers becomes cancel_answer, whether it came from the queue or from
  // default_answer. With 3 answers, a queued 7 gives cancel_answer.
  if (answer < 0 || answer >= static_cast<int>(question.answers.size())) answer = question.cancel_answer;
  messages_.push_back({question.text, question.caption, question.icon, answer, question.answers,
                       question.default_answer, question.cancel_answer});
  return answer;
}

std::optional<std::string> ScriptedDialogService::FileDialog(QWidget*,
                                                             const FileDialogRequest& request) {
  // A queued entry may itself be empty to script a cancel. With nothing queued, the dialog is
  // cancelled.
  std::optional<std::string> answer;
  if (!file_answers_.empty()) {
    answer = file_answers_.front();
    file_answers_.pop_front();
  }
  files_.push_back({request, answer});
  return answer;
}

namespace {
// Not owned here. A null pointer means ChooseFile neither reads nor writes any folder.
FolderMemory* g_folder_memory = nullptr;
}  // namespace

void SetFolderMemory(FolderMemory* memory) { g_folder_memory = memory; }
FolderMemory* GetFolderMemory() { return g_folder_memory; }

// The request is taken by value so its initial_folder can be replaced by the remembered one.
std::optional<std::string> ChooseFile(QWidget* parent, FileDialogRequest request) {
  FolderMemory* memory = request.remember_as.empty() ? nullptr : g_folder_memory;
  if (memory) {
    std::error_code error;
    // A folder since removed (or a damaged entry) leaves the dialog where it would start anyway.
    if (const auto last = memory->Folder(request.remember_as); last && std::filesystem::is_directory(*last, error))
      request.initial_folder = *last;
  }
  std::optional<std::string> path = CPaintManagerUI::Dialogs().FileDialog(parent, request);
  // Only a non-empty chosen path updates the memory, and the path is returned whether or not
  // remembering succeeds.
  if (memory && path && !path->empty()) {
    std::filesystem::path folder = std::filesystem::path(*path).parent_path();
    std::error_code error;
    // A bare name such as "a.ini" has an empty parent, so "." stands in and resolves to the
    // current directory. lexically_normal then removes "." and ".." steps; a failed absolute()
    // remembers nothing.
    const std::filesystem::path absolute = std::filesystem::absolute(folder.empty() ? "." : folder, error);
    if (!error) memory->Remember(request.remember_as, absolute.lexically_normal().string());
  }
  return path;
}

// Goes through the installed service, so a scripted service answers these calls without a window.
int UiMessageBox(QWidget* parent, const std::string& text, const std::string& caption, UINT type) {
  return CPaintManagerUI::Dialogs().MessageBox(parent, text, caption, type);
}

int UiAsk(QWidget* parent, const Question& question) { return CPaintManagerUI::Dialogs().Ask(parent, question); }

}  // namespace velmora::ui
