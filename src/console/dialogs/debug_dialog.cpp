#include "console/dialogs/debug_dialog.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include "link/uart.h"
#include "model/texts.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/text_controls.h"

namespace velmora::console {

using namespace ui;

DebugDialog::DebugDialog(std::size_t kept_chars) : cap_(kept_chars > 0 ? kept_chars : 1) {}

LRESULT DebugDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) GetPaintManager().SetForceUseSharedRes(true);  // the main window's fonts
  return WindowImplBase::HandleMessage(msg, wparam, lparam);
}

void DebugDialog::Notify(TNotifyUI& msg) {
  WindowImplBase::Notify(msg);
  if (msg.sType != "click" || !msg.pSender) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "clear_button") Clear();
  else if (name == "button_close") ShowWindow(false);
}

bool DebugDialog::Toggle() {
  if (!GetHWND()) {
    if (!Create(nullptr, texts::kDebugCaption, UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE | WS_EX_TOPMOST)) return false;
    CenterWindow();
    ShowWindow(true, true);
    return true;
  }
  ShowWindow(!GetHWND()->isVisible(), true);
  return true;
}

void DebugDialog::Refresh(CUart& engine) {
  if (!IsInitialized()) return;  // the text waits in the engine until there is a window
  engine.SetHexMonitor(hex());
  const std::string collected = engine.TakeMonitorText();
  if (!collected.empty()) Append(collected);
}

bool DebugDialog::hex() const {
  const auto* box = dynamic_cast<const CCheckBoxUI*>(GetPaintManager().FindControl("hex_checkbox"));
  return box && box->GetCheck();
}

std::string DebugDialog::text() const {
  const auto* edit = dynamic_cast<const CRichEditUI*>(GetPaintManager().FindControl("receive_richedit"));
  return edit ? edit->GetText() : std::string();
}

void DebugDialog::Append(const std::string& text) {
  auto* edit = dynamic_cast<CRichEditUI*>(GetPaintManager().FindControl("receive_richedit"));
  if (!edit || text.empty()) return;
  // A log keeps no undo history: it would hold every line ever appended.
  if (QPlainTextEdit* native = edit->NativeEdit(); native && native->isUndoRedoEnabled())
    native->setUndoRedoEnabled(false);
  edit->AppendText(text);
  kept_ += static_cast<std::size_t>(QString::fromStdString(text).size());
  if (kept_ > cap_) TrimOldestLines();
  edit->EndDown();
}

void DebugDialog::TrimOldestLines() {
  auto* edit = dynamic_cast<CRichEditUI*>(GetPaintManager().FindControl("receive_richedit"));
  QPlainTextEdit* native = edit ? edit->NativeEdit() : nullptr;
  if (!native) return;
  // Down to three quarters of the cap, so that trimming is rare; whole lines only.
  QTextDocument* document = native->document();
  const std::size_t keep = cap_ / 4 * 3;
  const int drop = static_cast<int>(kept_ - keep);
  const QTextBlock block = document->findBlock(drop);
  int cut = drop;  // inside the last line (text without line breaks): cut there
  if (block.isValid() && block.position() < drop && block.next().isValid()) cut = block.next().position();
  if (cut <= 0) return;
  // Rebuilt from what stays, in one step: cheaper than removing the front line by
  // line, and it leaves the edit a fresh document.
  const QString rest = document->toPlainText().mid(cut);
  native->setPlainText(rest);
  kept_ = static_cast<std::size_t>(rest.size());
}

void DebugDialog::Clear() {
  if (auto* edit = dynamic_cast<CRichEditUI*>(GetPaintManager().FindControl("receive_richedit"))) edit->SetText("");
  kept_ = 0;
}

}  // namespace velmora::console
