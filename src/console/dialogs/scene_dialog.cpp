#include "console/dialogs/scene_dialog.h"

#include "model/device_record.h"
#include "model/preset_names.h"
#include "model/program_settings.h"
#include "model/texts.h"
#include "model/wire_text.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/text_controls.h"
#include "protocol/preset_commands.h"
#include "console/services/control_names.h"
#include "console/services/language_texts.h"
#include "console/dialogs/wait_dialog.h"

namespace velmora::console {

using namespace ui;

namespace {

constexpr char kList[] = "list_scene";
constexpr char kTitle[] = "title_label";
constexpr char kSlotLabel[] = "label_scene";
constexpr char kSlotName[] = "edit_scene";
constexpr char kRecallButton[] = "button_call";
constexpr char kStoreButton[] = "button_save";
constexpr char kCloseButton[] = "button_close";
constexpr char kMark = '*';

}  // namespace

SceneDialog::SceneDialog(DeviceRecord& device, std::int32_t language, std::string code_page,
                         std::function<bool()> done, std::function<void()> cancel_read)
    : device_(device),
      language_(language),
      code_page_(std::move(code_page)),
      done_(std::move(done)),
      cancel_read_(std::move(cancel_read)) {}

LRESULT SceneDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) GetPaintManager().SetForceUseSharedRes(true);  // the main window's fonts
  if (msg == WM_CHAR && wparam == VK_ESCAPE) {
    // The wait dialog hands Escape on to its parent, this dialog: a recall or
    // store in progress is not left behind.
    if (!waiting_) Close(IDCANCEL);
    return 0;
  }
  return WindowImplBase::HandleMessage(msg, wparam, lparam);
}

void SceneDialog::Notify(TNotifyUI& msg) {
  WindowImplBase::Notify(msg);
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  if (msg.sType == "windowinit") {
    OnWindowInit();
  } else if (msg.sType == "click") {
    if (name == kRecallButton) Recall();
    else if (name == kStoreButton) Store();
    else if (name == kCloseButton) Close(IDCANCEL);
  } else if (msg.sType == "itemselect" && name == kList) {
    ShowWhetherStorable();
  } else if (msg.sType == "return" || msg.sType == "killfocus") {
    if (names::MemberStem(name) != std::string(kSlotName)) return;
    if (const std::optional<int> slot = names::MemberNumber(name)) Rename(*slot, msg.sType == "return");
  }
}

void SceneDialog::OnWindowInit() {
  CPaintManagerUI& pm = GetPaintManager();
  ApplyDialogTexts(pm, SceneDialogTexts(), language_);
  // Which device the presets are of: several may be on the line.
  if (CControlUI* title = pm.FindControl(kTitle)) title->SetText(title->GetText() + "  -  " + DeviceCaption());
  if (language_ == kLanguageChinese || language_ == kLanguageEnglish)
    for (int slot = 0; slot < static_cast<int>(kPresetSlots); ++slot)
      if (CControlUI* field = pm.FindControl(names::Member(kSlotName, slot)))
        field->SetToolTip(Text(language_, texts::kPresetNameTip));
  const int current = device_.current_preset;
  if (current >= 0 && current < static_cast<int>(kPresetSlots)) {
    if (auto* list = dynamic_cast<CListUI*>(pm.FindControl(kList))) list->SelectItem(current);
    SetMark(current, true);
  }
  ShowNames();
  ShowWhetherStorable();
}

void SceneDialog::ShowWhetherStorable() {
  CControlUI* button = GetPaintManager().FindControl(kStoreButton);
  if (!button) return;
  // Slot 0 is the factory set-up: a device never stores over it.
  const bool factory = SelectedSlot() == 0;
  button->SetEnabled(!factory);
  button->SetToolTip(factory ? protocol::PresetFactorySlotText(language_) : std::string());
}

void SceneDialog::ShowNames() {
  for (int slot = 0; slot < static_cast<int>(kPresetSlots); ++slot)
    if (CControlUI* field = GetPaintManager().FindControl(names::Member(kSlotName, slot)))
      field->SetText(DecodeWireText(device_.PresetName(slot), code_page_));
}

int SceneDialog::SelectedSlot() {
  auto* list = dynamic_cast<CListUI*>(GetPaintManager().FindControl(kList));
  if (!list) return -1;
  const int row = list->GetCurSel();
  return row >= 0 && row < static_cast<int>(kPresetSlots) ? row : -1;
}

void SceneDialog::SetMark(int slot, bool marked) {
  CControlUI* label = GetPaintManager().FindControl(names::Member(kSlotLabel, slot));
  if (!label) return;
  const std::string text = label->GetText();
  const bool has = !text.empty() && text.front() == kMark;
  if (marked && !has) label->SetText(kMark + text);
  if (!marked && has) label->SetText(text.substr(1));
}

bool SceneDialog::Post(UINT msg, int slot) {
  return ui::PostMessage(GetParentHWND(), msg, static_cast<WPARAM>(slot), static_cast<LPARAM>(device_.address));
}

bool SceneDialog::Wait(int minimum_ms, const std::string& text, std::function<bool()> done,
                       std::function<void()> cancel) {
  WaitRequest request{.title = Text(language_, texts::kCaptionSynchronize),
                      .text = text,
                      .done = std::move(done),
                      .minimum_ms = minimum_ms};
  if (cancel)
    request.cancel = WaitRequest::Cancel{std::move(cancel), Text(language_, texts::kCancel),
                                         Text(language_, texts::kCancelling)};
  const std::optional<int> result = RunWaitDialog(GetHWND(), request, [this](WaitDialog&) { waiting_ = true; });
  waiting_ = false;
  return result && *result >= 0;
}

void SceneDialog::Recall() {
  const int slot = SelectedSlot();
  if (slot < 0 || !IsWindow(GetParentHWND())) return;
  Post(preset_message::kRecallStarts, slot);
  // The read-back must not be taken for done before the window has started it:
  // the wait dialog looks at the flag only after its minimum time, and the
  // posted message is handled long before that.
  // About 30 s: the device settles, then it is read. Cancel stops the read, not
  // the recall the device has begun.
  const bool waited = Wait(kRecallWaitMinimumMs, protocol::PresetRecallTip(language_), done_, cancel_read_);
  Post(preset_message::kRecallFinished, slot);
  if (!waited && !IsWindow(GetParentHWND())) return;  // the program is quitting
  // The window sets the record's current preset from the device's status as
  // it handles the check's end: the mark follows the device, not the click.
  const int before = device_.current_preset;
  WaitForCheck(preset_message::kRecallChecked, slot);
  if (!IsWindow(GetHWND())) return;
  if (before >= 0) SetMark(before, false);
  if (device_.current_preset >= 0) SetMark(device_.current_preset, true);
  // The read-back has read every name again; the factory set-up may have
  // changed them.
  ShowNames();
}

std::string SceneDialog::DeviceCaption() const {
  return std::to_string(device_.address) + "  " + DecodeWireText(device_.name, code_page_);
}

void SceneDialog::Store() {
  const int slot = SelectedSlot();
  if (!protocol::PresetSlotStorable(slot) || !IsWindow(GetParentHWND())) return;
  // What the slot held is gone once stored over.
  const std::string question = Fill(Text(language_, texts::kAskPresetStore),
                                    {DeviceCaption(), std::to_string(slot),
                                     DecodeWireText(device_.PresetName(slot), code_page_)});
  if (UiMessageBox(GetHWND(), question, Text(language_, texts::kComfirm),
                   MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
    return;
  if (!IsWindow(GetParentHWND())) return;
  Post(preset_message::kStoreStarts, slot);
  // The device confirms nothing: the window asks its status before, during
  // and after the store (about two seconds) to show that it heard it.
  Wait(kRecallWaitMinimumMs, protocol::PresetStoreTip(language_), done_);
  Post(preset_message::kStoreFinished, slot);
  WaitForCheck(preset_message::kStoreChecked, slot);
}

void SceneDialog::WaitForCheck(UINT checked, int slot) {
  if (!IsWindow(GetParentHWND()) || !IsWindow(GetHWND())) return;
  // The same minimum as the recall's: the window starts the check on the
  // message posted before, long before the flag is looked at.
  if (!Wait(kRecallWaitMinimumMs, Text(language_, texts::kPresetChecking), done_) && !IsWindow(GetParentHWND()))
    return;
  // Handled before this returns: what the check proved is in the record by then.
  ui::SendMessage(GetParentHWND(), checked, static_cast<WPARAM>(slot), static_cast<LPARAM>(device_.address));
}

void SceneDialog::Rename(int slot, bool by_return) {
  if (slot < 0 || slot >= static_cast<int>(kPresetSlots)) return;
  CControlUI* field = GetPaintManager().FindControl(names::Member(kSlotName, slot));
  if (!field) return;
  const std::string text = field->GetText();
  // Leaving a field whose name did not change sends nothing (the focus also
  // leaves the field after an accepted Return).
  if (!by_return && text == DecodeWireText(device_.PresetName(slot), code_page_)) return;
  const PresetNameWire wire = PresetNameToWire(text, code_page_);
  if (wire.check != PresetNameCheck::kAccepted) {
    const std::string message = wire.check == PresetNameCheck::kTooLong
                                    ? PresetNameTooLongText(language_)
                                    : PresetNameNotInCodePageText(language_, code_page_);
    const std::string caption = Text(language_, by_return ? texts::kComfirm : texts::kError);
    UiMessageBox(GetHWND(), message, caption, MB_OK | (by_return ? MB_ICONWARNING : MB_ICONERROR));
    return;  // the field keeps the text, the record its name
  }
  device_.SetPresetName(slot, wire.bytes);
  if (by_return) GetPaintManager().SetFocus(nullptr);
  Post(preset_message::kNameChanged, slot);
  WaitForCheck(preset_message::kNameChecked, slot);
}

}  // namespace velmora::console
