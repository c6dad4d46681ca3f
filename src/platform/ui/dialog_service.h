#pragma once
// Message boxes and file dialogs for every window go through one service, so the
// program shows Qt's dialogs while tests and scenario scripts answer them from a
// script and nothing ever waits for a person.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

class QWidget;

namespace velmora::ui {

struct FileDialogRequest {
  bool save = false;
  std::string title;
  // Pairs of description and pattern list, e.g. {"Parameter file", "*.ini"}.
  std::vector<std::pair<std::string, std::string>> filters;
  std::string initial_folder;
  std::string default_name;
  bool must_exist = true;       // open: the file must exist
  bool confirm_overwrite = true;  // save: ask before replacing a file
  // The dialog's name in the folder memory (one word, e.g. "FirmwareOpen"):
  // ChooseFile opens it in the folder it chose last. Empty: no memory.
  std::string remember_as;
};

// Where each file dialog chose last; the program keeps it (Setting.ini).
class FolderMemory {
 public:
  virtual ~FolderMemory() = default;
  virtual std::optional<std::string> Folder(const std::string& dialog) = 0;
  virtual void Remember(const std::string& dialog, const std::string& folder) = 0;
};
// The memory ChooseFile uses (none by default; the caller keeps it alive).
void SetFolderMemory(FolderMemory* memory);
FolderMemory* GetFolderMemory();

// A question with answers of its own (Save, Discard, Cancel): the answers in
// the order the buttons stand, the one Return presses, and the one Escape and
// the window's close give.
struct Question {
  std::string text, caption;
  UINT icon = MB_ICONQUESTION;
  std::vector<std::string> answers;
  int default_answer = 0;
  int cancel_answer = 0;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Returns IDOK or IDCANCEL. `type` combines MB_OK / MB_OKCANCEL and an icon.
  virtual int MessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                         UINT type) = 0;
  // The index of the answer chosen.
  virtual int Ask(QWidget* parent, const Question& question) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> FileDialog(QWidget* parent,
                                                const FileDialogRequest& request) = 0;
};

// Qt's own dialogs, styled like the console.
class QtDialogService final : public DialogService {
 public:
  int MessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                 UINT type) override;
  int Ask(QWidget* parent, const Question& question) override;
  std::optional<std::string> FileDialog(QWidget* parent, const FileDialogRequest& request) override;
};

// Records every request and answers with what was programmed, in order. With no
// programmed answer a message box gets OK, a question its default answer and a
// file dialog is cancelled. A question takes its answer (an index) from the
// message boxes' queue and is recorded with them, so that a script answers
// the boxes and questions of one run in the order they come.
class ScriptedDialogService final : public DialogService {
 public:
  struct MessageRecord {
    std::string text, caption;
    UINT type = 0;
    int answer = IDOK;
    // A question's answers; empty for a message box.
    std::vector<std::string> answers;
    int default_answer = 0, cancel_answer = 0;
  };
  struct FileRecord {
    FileDialogRequest request;
    std::optional<std::string> answer;
  };

  void AnswerNextMessage(int answer) { message_answers_.push_back(answer); }
  void AnswerNextFile(std::optional<std::string> path) { file_answers_.push_back(std::move(path)); }
  const std::vector<MessageRecord>& messages() const { return messages_; }
  const std::vector<FileRecord>& files() const { return files_; }
  std::size_t pending_answers() const { return message_answers_.size() + file_answers_.size(); }

  int MessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                 UINT type) override;
  int Ask(QWidget* parent, const Question& question) override;
  std::optional<std::string> FileDialog(QWidget* parent, const FileDialogRequest& request) override;

 private:
  std::deque<int> message_answers_;
  std::deque<std::optional<std::string>> file_answers_;
  std::vector<MessageRecord> messages_;
  std::vector<FileRecord> files_;
};

// The file dialog through the service, opened in the folder the dialog
// `request.remember_as` chose last when that folder still exists; the folder
// of the file chosen is remembered for the next time.
std::optional<std::string> ChooseFile(QWidget* parent, FileDialogRequest request);

// The message box of the window `parent` (may be nullptr) through the service.
int UiMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                 UINT type = MB_OK);
// The question of the window `parent` (may be nullptr) through the service.
int UiAsk(QWidget* parent, const Question& question);

}  // namespace velmora::ui
