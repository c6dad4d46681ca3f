/*
 * Small helpers that show message boxes and a file dialog through the PageContext, taking their
 * captions and filter names from the console's table of texts.
 */
#include "console/services/prompts.h"

#include "platform/ui/window.h"
#include "console/services/page_context.h"

namespace velmora::console {

using namespace ui;

void ShowTip(PageContext& context, const std::string& text, unsigned icon) {
  context.MessageBox(text, context.Text(texts::kTips), MB_OK | icon);
}

// True only for IDOK; Cancel or any other result of the box counts as no.
bool AskToGoOn(PageContext& context, const std::string& question) {
  // What it asks about replaces what a device holds: Return keeps it.
  return context.MessageBox(question, context.Text(texts::kComfirm), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) ==
         IDOK;
}

FileDialogRequest ImageFileRequest(PageContext& context, const TextPair& title) {
  FileDialogRequest request;
  request.title = context.Text(title);
  request.filters = {{context.Text(texts::kBinFiles), "*.bin"}, {context.Text(texts::kAllFiles), "*"}};
  // A relative folder, so the dialog starts in the process's working directory.
  request.initial_folder = "./";
  return request;
}

std::optional<std::string> AskForFile(PageContext& context, const FileDialogRequest& request) {
  std::optional<std::string> path = ChooseFile(context.Window().GetHWND(), request);
  // An empty path is treated like a cancelled dialog, so callers see only nullopt or a non-empty
  // path.
  if (path && path->empty()) return std::nullopt;
  return path;
}

}  // namespace velmora::console
