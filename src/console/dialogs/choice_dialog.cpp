/*
 * Builds the dialog's rows when the window initialises, from the rows given to the constructor.
 * Each row becomes a horizontal line holding a label and a drop-down, styled by attribute lists
 * read from the layout's rows box. Each drop-down is named kRowCombo plus its row index, which is
 * how Confirm finds it again. OK records every row's selection in chosen_ and closes only when
 * each row has one; the close button and Escape close with kCancelled.
 */
#include "console/dialogs/choice_dialog.h"

#include <algorithm>
#include <utility>

#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "console/services/control_names.h"

namespace velmora::console {

using namespace ui;

namespace {

constexpr char kRows[] = "layout_choice_rows";

// A look the layout gives as an attribute list on the rows' box, or ours.
std::string Style(CControlUI& box, const char* attribute) {
  // A missing attribute gives an empty list, so the control keeps the look the layout gives it by
  // default.
  const char* style = box.GetCustomAttribute(attribute);
  return style ? style : "";
}

}  // namespace

ChoiceDialog::ChoiceDialog(std::string title, std::vector<ChoiceRow> rows, std::string ok, std::string cancel)
    : title_(std::move(title)), rows_(std::move(rows)), ok_(std::move(ok)), cancel_(std::move(cancel)) {}

LRESULT ChoiceDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) GetPaintManager().SetForceUseSharedRes(true);  // the main window's fonts
  if (msg == WM_CHAR && wparam == VK_ESCAPE) {
    Finish(kCancelled);
    return 0;
  }
  return WindowImplBase::HandleMessage(msg, wparam, lparam);
}

void ChoiceDialog::Notify(TNotifyUI& msg) {
  WindowImplBase::Notify(msg);
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  if (msg.sType == "windowinit") {
    OnWindowInit();
  } else if (msg.sType == "click") {
    if (name == "button_close") Finish(kCancelled);
    else if (name == "button_ok") Confirm();
  }
}

void ChoiceDialog::OnWindowInit() {
  CPaintManagerUI& pm = GetPaintManager();
  if (CControlUI* title = pm.FindControl("title_label")) title->SetText(title_);
  if (CControlUI* ok = pm.FindControl("button_ok")) ok->SetText(ok_);
  if (CControlUI* cancel = pm.FindControl("button_close")) cancel->SetText(cancel_);
  auto* box = dynamic_cast<CContainerUI*>(pm.FindControl(kRows));
  // Without the rows box no drop-downs exist, so Confirm records -1 for every row and OK never
  // closes the dialog.
  if (!box) return;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    const ChoiceRow& choice = rows_[row];
    auto* line = new CHorizontalLayoutUI;
    line->ApplyAttributeList(Style(*box, "rowstyle"));
    auto* label = new CLabelUI;
    label->ApplyAttributeList(Style(*box, "labelstyle"));
    label->SetText(choice.label);
    line->Add(label);
    auto* combo = new CComboUI;
    combo->ApplyAttributeList(Style(*box, "combostyle"));
    combo->SetName(names::Member(kRowCombo, static_cast<int>(row)));
    line->Add(combo);
    box->Add(line);
    for (const std::string& option : choice.options) {
      auto* item = new CListLabelElementUI;
      item->SetText(option);
      combo->Add(item);
    }
    // For three options, a selected of 5 becomes 2 and a selected of -1 becomes 0. A row with no
    // options has nothing selected, so it keeps OK from closing.
    if (!choice.options.empty())
      combo->SelectItem(std::clamp(choice.selected, 0, static_cast<int>(choice.options.size()) - 1));
  }
}

void ChoiceDialog::Confirm() {
  chosen_.clear();
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    auto* combo = dynamic_cast<CComboUI*>(GetPaintManager().FindControl(names::Member(kRowCombo, static_cast<int>(row))));
    // A drop-down that cannot be found counts as -1, the same as one with nothing selected.
    chosen_.push_back(combo ? combo->GetCurSel() : -1);
  }
  // A row without a choice is no choice: the dialog stays.
  if (std::any_of(chosen_.begin(), chosen_.end(), [](int index) { return index < 0; })) return;
  Finish(kConfirmed);
}

void ChoiceDialog::Finish(int result) {
  // result_ is set before Close, so result() holds it once the modal run returns.
  result_ = result;
  Close(result);
}

}  // namespace velmora::console
