/*
 * Shows the serial traffic twice, as raw text and as decoded frames, and keeps each within a cap.
 * Refresh drains the engine's frame feed into decoder_, which holds partly received frames between
 * calls, and passes the finished frames to AddFrames. AddFrames stores them in frames_, drops the
 * oldest past kKeptFrames, and records new device addresses for the device combo. shown_ marks how
 * far frames_ has been offered to the decoded view. ShowNewFrames appends from there on, while
 * ShowAllFrames rebuilds the view under the current filter_, which TakeFilter reads from the two
 * combos. Raw text is taken from the engine only once the window exists, is appended to the
 * receive edit, and is trimmed by whole lines when its character count kept_ passes cap_.
 */
#include "console/dialogs/debug_dialog.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>
#include <chrono>
#include <iterator>

#include "console/services/language_texts.h"
#include "link/device_link.h"
#include "model/texts.h"
#include "platform/profile/file_write.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/text_controls.h"

namespace velmora::console {

using namespace ui;

namespace {
constexpr const char* kDecodedEdit = "decoded_richedit";
constexpr const char* kDeviceCombo = "combo_device";
constexpr const char* kCommandCombo = "combo_command";

// The combo owns the item once Add succeeds; a refused item is deleted here so that it does not
// leak.
void AddComboItem(CComboUI& combo, const std::string& text) {
  auto* item = new CListLabelElementUI;
  item->SetText(text);
  item->SetFixedHeight(24);
  if (!combo.Add(item)) delete item;
}
}  // namespace

// A cap of 0 becomes 1, so Append trims once any text is kept.
DebugDialog::DebugDialog(std::size_t kept_chars) : cap_(kept_chars > 0 ? kept_chars : 1) {}

LRESULT DebugDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) GetPaintManager().SetForceUseSharedRes(true);  // the main window's fonts
  return WindowImplBase::HandleMessage(msg, wparam, lparam);
}

void DebugDialog::Notify(TNotifyUI& msg) {
  WindowImplBase::Notify(msg);
  if (msg.sType == "windowinit") {
    OnWindowInit();
    return;
  }
  if (!msg.pSender) return;
  const std::string& name = msg.pSender->GetName();
  // A change in either combo re-reads both of them into a new filter.
  if (msg.sType == "itemselect" && (name == kDeviceCombo || name == kCommandCombo)) {
    TakeFilter();
    return;
  }
  if (msg.sType != "click") return;
  if (name == "clear_button") Clear();
  else if (name == "save_button") Save();
  else if (name == "button_close") ShowWindow(false);
}

void DebugDialog::OnWindowInit() {
  // The texts and combos come first, so that ShowAllFrames formats in the right language under the
  // filter already in filter_.
  ApplyDialogTexts(GetPaintManager(), DebugDialogTexts(), language_);
  FillDeviceCombo();
  FillCommandCombo();
  ShowAllFrames();  // frames decoded before the window was made
}

bool DebugDialog::Toggle() {
  // The first call creates the window without WS_VISIBLE, so it can be centred before it is shown.
  // It returns false only when Create fails.
  if (!GetHWND()) {
    if (!Create(nullptr, Text(language_, texts::kDebugCaption), UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, WS_EX_WINDOWEDGE | WS_EX_TOPMOST)) return false;
    CenterWindow();
    ShowWindow(true, true);
    return true;
  }
  // Later calls flip the visibility; the window is never destroyed here.
  ShowWindow(!GetHWND()->isVisible(), true);
  return true;
}

void DebugDialog::SetLanguage(std::int32_t language) {
  if (language == language_) return;
  language_ = language;
  // Before initialisation only the value is stored; OnWindowInit applies it later.
  if (!IsInitialized()) return;
  SetTitle(Text(language_, texts::kDebugCaption));
  ApplyDialogTexts(GetPaintManager(), DebugDialogTexts(), language_);
  FillDeviceCombo();
  FillCommandCombo();
  ShowAllFrames();
}

void DebugDialog::Refresh(DeviceLink& engine) {
  // Frames are decoded even before there is a window, so that none is lost to
  // the feed's cap while nobody looks; the raw text waits in the engine.
  std::vector<protocol::DecodedFrame> decoded;
  // Take drains the feed. decoder_ keeps unfinished frames until later chunks complete them.
  for (const MonitorChunk& chunk : engine.frame_feed().Take()) decoder_.Add(chunk, decoded);
  // Bytes held unfinished since before now minus kQuietLineMs are flushed into decoded as well.
  decoder_.FlushHeldBefore(std::chrono::system_clock::now() - std::chrono::milliseconds(kQuietLineMs), decoded);
  AddFrames(std::move(decoded));
  if (!IsInitialized()) return;
  // The hex flag is read from the check box, so it only follows the box while the window exists.
  engine.SetHexMonitor(hex());
  const std::string collected = engine.TakeMonitorText();
  if (!collected.empty()) Append(collected);
}

void DebugDialog::AddFrames(std::vector<protocol::DecodedFrame> frames) {
  bool new_address = false;
  for (protocol::DecodedFrame& frame : frames) {
    // Only positive addresses go into the device combo; new_address is true when the set did not
    // already hold the address.
    if (frame.address > 0) new_address |= addresses_.insert(frame.address).second;
    frames_.push_back(std::move(frame));
  }
  if (frames_.size() > kKeptFrames) {
    // A quarter at a time, so that the view is rebuilt rarely.
    const std::size_t drop = frames_.size() - kKeptFrames / 4 * 3;
    frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(drop));
    // shown_ moves back by the same amount so that it still points at the same frame, or at 0 if
    // it was among the dropped frames.
    shown_ = shown_ > drop ? shown_ - drop : 0;
    if (IsInitialized()) ShowAllFrames();
  }
  // The combo is rebuilt only when an address appears that it does not yet list.
  if (new_address && IsInitialized()) FillDeviceCombo();
  // Frames added while paused wait behind shown_ and appear at the first AddFrames after the box
  // is unticked; Refresh calls AddFrames even when nothing new was decoded.
  if (IsInitialized() && !paused()) ShowNewFrames();
}

void DebugDialog::ShowNewFrames() {
  auto* edit = dynamic_cast<CRichEditUI*>(GetPaintManager().FindControl(kDecodedEdit));
  if (!edit) return;
  std::string lines;
  // shown_ also moves past frames the filter rejects, so they are not offered again until
  // ShowAllFrames rebuilds the view.
  for (; shown_ < frames_.size(); ++shown_)
    if (filter_.Matches(frames_[shown_])) lines += protocol::FormatDecodedLine(frames_[shown_], language_) + "\n";
  if (lines.empty()) return;
  if (QPlainTextEdit* native = edit->NativeEdit(); native && native->isUndoRedoEnabled())
    native->setUndoRedoEnabled(false);
  edit->AppendText(lines);
  edit->EndDown();
}

void DebugDialog::ShowAllFrames() {
  auto* edit = dynamic_cast<CRichEditUI*>(GetPaintManager().FindControl(kDecodedEdit));
  if (!edit) return;
  // A paused view stays where it was paused: only what it had offered is shown again.
  if (!paused()) shown_ = frames_.size();
  edit->SetText(ShownLines());
  edit->EndDown();
}

std::string DebugDialog::ShownLines() const {
  std::string lines;
  // The size check keeps i inside frames_ when shown_ is larger than frames_.
  for (std::size_t i = 0; i < shown_ && i < frames_.size(); ++i)
    if (filter_.Matches(frames_[i])) lines += protocol::FormatDecodedLine(frames_[i], language_) + "\n";
  return lines;
}

void DebugDialog::FillDeviceCombo() {
  auto* combo = dynamic_cast<CComboUI*>(GetPaintManager().FindControl(kDeviceCombo));
  if (!combo) return;
  combo->RemoveAll();
  // Index 0 is the every-device entry, and address k of the set sits at index k + 1. A filter
  // address that is not listed selects index 0.
  AddComboItem(*combo, Text(language_, texts::kMonitorEveryDevice));
  int selected = 0;
  int index = 1;
  for (int address : addresses_) {
    AddComboItem(*combo, Fill(Text(language_, texts::kMonitorDevice), {std::to_string(address)}));
    if (address == filter_.address) selected = index;
    ++index;
  }
  combo->SelectItem(-1);
  combo->SelectItem(selected);
}

void DebugDialog::FillCommandCombo() {
  auto* combo = dynamic_cast<CComboUI*>(GetPaintManager().FindControl(kCommandCombo));
  if (!combo) return;
  combo->RemoveAll();
  // As in FillDeviceCombo, a command name that matches filter_.command is selected, and index 0
  // means every command.
  AddComboItem(*combo, Text(language_, texts::kMonitorEveryCommand));
  int selected = 0;
  int index = 1;
  for (const std::string& name : protocol::CommandNames()) {
    AddComboItem(*combo, name);
    if (name == filter_.command) selected = index;
    ++index;
  }
  combo->SelectItem(-1);
  combo->SelectItem(selected);
}

void DebugDialog::TakeFilter() {
  protocol::MonitorFilter filter;
  if (const auto* combo = dynamic_cast<const CComboUI*>(GetPaintManager().FindControl(kDeviceCombo))) {
    const int index = combo->GetCurSel();
    // Index i > 0 maps to the (i - 1)th address in the set's ascending order, the same order
    // FillDeviceCombo listed them in; index 0 leaves the address filter at its default.
    if (index > 0 && index <= static_cast<int>(addresses_.size()))
      filter.address = *std::next(addresses_.begin(), index - 1);
  }
  if (const auto* combo = dynamic_cast<const CComboUI*>(GetPaintManager().FindControl(kCommandCombo))) {
    const int index = combo->GetCurSel();
    const auto& names = protocol::CommandNames();
    if (index > 0 && index <= static_cast<int>(names.size())) filter.command = names[static_cast<std::size_t>(index - 1)];
  }
  // An unchanged filter leaves the view as it is, so reselecting an entry does not rebuild it.
  if (filter.address == filter_.address && filter.command == filter_.command) return;
  filter_ = filter;
  ShowAllFrames();
}

bool DebugDialog::Save() {
  FileDialogRequest request;
  request.save = true;
  request.title = Text(language_, texts::kMonitorSaveTitle);
  request.filters = {{Text(language_, texts::kMonitorTextFiles), "*.txt"}, {Text(language_, texts::kAllFiles), "*"}};
  request.default_name = "monitor.txt";
  request.remember_as = "MonitorSave";
  const std::optional<std::string> path = ChooseFile(GetHWND(), request);
  // Returns false when the user cancels or chooses an empty path.
  if (!path || path->empty()) return false;
  // Saves the filtered decoded lines, not the raw monitor text.
  const profile::Status status = profile::WriteWholeFile(*path, ShownLines());
  if (!status.ok) {
    UiMessageBox(GetHWND(), Fill(Text(language_, texts::kMonitorSaveFailed), {status.reason}),
                 Text(language_, texts::kError), MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}

bool DebugDialog::hex() const {
  const auto* box = dynamic_cast<const CCheckBoxUI*>(GetPaintManager().FindControl("hex_checkbox"));
  return box && box->GetCheck();
}

bool DebugDialog::paused() const {
  const auto* box = dynamic_cast<const CCheckBoxUI*>(GetPaintManager().FindControl("pause_checkbox"));
  return box && box->GetCheck();
}

std::string DebugDialog::text() const {
  const auto* edit = dynamic_cast<const CRichEditUI*>(GetPaintManager().FindControl("receive_richedit"));
  return edit ? edit->GetText() : std::string();
}

std::string DebugDialog::decoded_text() const {
  const auto* edit = dynamic_cast<const CRichEditUI*>(GetPaintManager().FindControl(kDecodedEdit));
  return edit ? edit->GetText() : std::string();
}

void DebugDialog::Append(const std::string& text) {
  auto* edit = dynamic_cast<CRichEditUI*>(GetPaintManager().FindControl("receive_richedit"));
  if (!edit || text.empty()) return;
  // A log keeps no undo history: it would hold every line ever appended.
  if (QPlainTextEdit* native = edit->NativeEdit(); native && native->isUndoRedoEnabled())
    native->setUndoRedoEnabled(false);
  edit->AppendText(text);
  // kept_ counts the QString length of the text, the same units as the document positions
  // TrimOldestLines cuts at.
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
  // Example: with the default cap of 2097152, keep is 1572864; at kept_ 2100000, drop is 527136.
  const std::size_t keep = cap_ / 4 * 3;
  const int drop = static_cast<int>(kept_ - keep);
  const QTextBlock block = document->findBlock(drop);
  int cut = drop;  // inside the last line (text without line breaks): cut there
  // If position drop falls inside a line that has another line after it, the cut moves to the
  // start of that next line, so only whole lines go; if drop lands exactly on a line start, the
  // cut is there.
  if (block.isValid() && block.position() < drop && block.next().isValid()) cut = block.next().position();
  if (cut <= 0) return;
  // Rebuilt from what stays, in one step: cheaper than removing the front line by
  // line, and it leaves the edit a fresh document.
  const QString rest = document->toPlainText().mid(cut);
  native->setPlainText(rest);
  // kept_ is set to the real remaining length, not to keep, because the cut may have removed more
  // than drop.
  kept_ = static_cast<std::size_t>(rest.size());
}

void DebugDialog::Clear() {
  // Clear empties both views and the frames but leaves addresses_, filter_ and decoder_ as they
  // are.
  if (auto* edit = dynamic_cast<CRichEditUI*>(GetPaintManager().FindControl("receive_richedit"))) edit->SetText("");
  kept_ = 0;
  frames_.clear();
  shown_ = 0;
  if (auto* edit = dynamic_cast<CRichEditUI*>(GetPaintManager().FindControl(kDecodedEdit))) edit->SetText("");
}

}  // namespace velmora::console
