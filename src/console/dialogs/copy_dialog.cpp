/*
 * Lets the user pick one device as the source of a copy and tick any number of destination
 * devices, then hands the choice back through source() and destinations(). The constructor works
 * out each device's chip id text and display name once and keys them by address, while addresses_
 * keeps the list order. When the window is initialised, both the rows and the drop-down are built
 * from addresses_ in that same order, so a drop-down index or a row number is always an index into
 * addresses_. Choosing an entry in the drop-down fills the two source labels. OK reads the
 * drop-down and the ticked rows back by control name before closing with kConfirmed; Escape and
 * Close close with kCancelled and set nothing.
 */
#include "console/dialogs/copy_dialog.h"

#include "model/program_settings.h"
#include "model/texts.h"
#include "model/wire_text.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "console/services/control_names.h"
#include "console/services/language_texts.h"

namespace velmora::console {

using namespace ui;

namespace {

// The two labels below show the chip id and the name of the device currently chosen in
// kSourceCombo; ShowSource rewrites them.
constexpr char kSourceCombo[] = "combo_source";
constexpr char kSourceChip[] = "label_device_id";
constexpr char kSourceName[] = "label_device_name";
constexpr char kDeviceList[] = "listex_device";
constexpr char kRowCheck[] = "checkbox_device";  // + "_" + row
constexpr char kRowAddress[] = "label_device_address";

// A look the layout gives as an attribute list on the device list, or ours.
std::string Style(CControlUI& list, const char* attribute, const char* fallback) {
  // GetCustomAttribute gives null when the layout sets no such attribute, and then the fallback is
  // used.
  const char* style = list.GetCustomAttribute(attribute);
  return style ? style : fallback;
}

}  // namespace

CopyDialog::CopyDialog(const DeviceList& devices, std::int32_t language, const std::string& code_page,
                       std::int32_t selected)
    : language_(language), selected_(selected) {
  // Addresses are kept in list order. The maps are keyed by address, so two devices at one address
  // get two rows that both show the later device's texts.
  for (const DeviceRecord& device : devices) {
    const auto address = static_cast<std::int32_t>(device.address);
    addresses_.push_back(address);
    // Only kLanguageChinese picks the Chinese channel-count text; every other language value gets
    // the English one.
    chip_texts_[address] = device.ChipIdText();
    // A copy between devices of other sizes leaves channels out: the counts
    // are shown with the name.
    names_[address] = DecodeWireText(device.name, code_page) + "  (" +
                      Fill(Text(language == kLanguageChinese ? kLanguageChinese : kLanguageEnglish,
                                texts::kChannelCounts),
                           {std::to_string(device.channel_count[kSideInput]),
                            std::to_string(device.channel_count[kSideOutput])}) +
                      ")";
  }
}

LRESULT CopyDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) GetPaintManager().SetForceUseSharedRes(true);  // the main window's fonts
  // Escape arrives as WM_CHAR here, and it closes exactly like the close button: source_ stays -1
  // and destinations_ stays empty.
  if (msg == WM_CHAR && wparam == VK_ESCAPE) {
    Close(kCancelled);
    return 0;
  }
  return WindowImplBase::HandleMessage(msg, wparam, lparam);
}

void CopyDialog::Notify(TNotifyUI& msg) {
  WindowImplBase::Notify(msg);
  // A notification without a sender gets an empty name, which matches none of the controls below.
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  if (msg.sType == "windowinit") {
    OnWindowInit();
  } else if (msg.sType == "itemselect" && name == kSourceCombo) {
    // For itemselect, wParam carries the newly selected index, which is an index into addresses_.
    ShowSource(static_cast<int>(msg.wParam));
  } else if (msg.sType == "click") {
    if (name == "button_close") Close(kCancelled);
    else if (name == "button_ok") Confirm();
  }
}

void CopyDialog::OnWindowInit() {
  CPaintManagerUI& pm = GetPaintManager();
  FillRows();
  // Combo items are added in addresses_ order, so combo index i is addresses_[i].
  if (auto* combo = dynamic_cast<CComboUI*>(pm.FindControl(kSourceCombo))) {
    for (std::int32_t address : addresses_) {
      auto* item = new CListLabelElementUI;
      item->SetText(std::to_string(address));
      combo->Add(item);
    }
    if (!addresses_.empty()) {
      int first = 0;
      // If no address matches selected_ (which defaults to -1), first stays 0. Example: with
      // addresses {3, 5, 7} and selected_ 5, first is 1.
      for (std::size_t i = 0; i < addresses_.size(); ++i)
        if (addresses_[i] == selected_) first = static_cast<int>(i);
      combo->SelectItem(first);
      ShowSource(first);
    }
  }
  // Other language values leave the layout's texts.
  ApplyDialogTexts(pm, CopyDialogTexts(), language_);
}

void CopyDialog::FillRows() {
  // Without the list there are no rows, so Confirm finds no check boxes and destinations_ stays
  // empty.
  auto* list = dynamic_cast<CListUI*>(GetPaintManager().FindControl(kDeviceList));
  if (!list) return;
  for (std::size_t row = 0; row < addresses_.size(); ++row) {
    const std::int32_t address = addresses_[row];
    const int n = static_cast<int>(row);
    auto* element = new CListContainerElementUI;
    // An empty fallback applies no attributes, so the row keeps the control's defaults.
    element->ApplyAttributeList(Style(*list, "rowstyle", ""));
    element->SetFixedHeight(kRowHeight);
    auto* check = new CCheckBoxUI;
    check->ApplyAttributeList(Style(*list, "checkstyle",
                                    "width=\"16\" height=\"16\" padding=\"8,7,8,7\" "
                                    "normalimage=\"image/unchecked.png\" selectedimage=\"image/checked.png\""));
    check->SetName(names::Member(kRowCheck, n));
    element->Add(check);
    const std::pair<std::string, const char*> columns[] = {
        {std::to_string(address), "addressstyle"}, {chip_texts_[address], "chipstyle"}, {names_[address], "aliasstyle"}};
    for (const auto& [text, style] : columns) {
      auto* label = new CLabelUI;
      label->ApplyAttributeList(Style(*list, style, ""));
      label->SetText(text);
      element->Add(label);
      // style is a pointer, so it is compared as a string; only the first column's label is named.
      if (style == std::string("addressstyle")) label->SetName(names::Member(kRowAddress, n));
    }
    list->Add(element);
  }
}

void CopyDialog::ShowSource(int index) {
  // Indexes outside addresses_ (for example -1 when nothing is selected) leave the labels as they
  // are.
  if (index < 0 || static_cast<std::size_t>(index) >= addresses_.size()) return;
  const std::int32_t address = addresses_[static_cast<std::size_t>(index)];
  CPaintManagerUI& pm = GetPaintManager();
  if (CControlUI* chip = pm.FindControl(kSourceChip)) chip->SetText(chip_texts_[address]);
  if (CControlUI* name = pm.FindControl(kSourceName)) name->SetText(names_[address]);
}

void CopyDialog::Confirm() {
  CPaintManagerUI& pm = GetPaintManager();
  // With no devices, OK still closes as confirmed, with source_ -1 and no destinations.
  if (!addresses_.empty()) {
    auto* combo = dynamic_cast<CComboUI*>(pm.FindControl(kSourceCombo));
    // If there is no combo or no selection, index is -1 and source_ keeps -1.
    const int index = combo ? combo->GetCurSel() : -1;
    if (index >= 0 && static_cast<std::size_t>(index) < addresses_.size())
      source_ = addresses_[static_cast<std::size_t>(index)];
    for (std::size_t row = 0; row < addresses_.size(); ++row) {
      const int n = static_cast<int>(row);
      auto* check = dynamic_cast<CCheckBoxUI*>(pm.FindControl(names::Member(kRowCheck, n)));
      CControlUI* address = pm.FindControl(names::Member(kRowAddress, n));
      // The address is parsed from the row's label. The source row can be ticked as well, and the
      // set removes duplicates.
      if (check && check->GetCheck() && address) destinations_.insert(std::stoi(address->GetText()));
    }
  }
  Close(kConfirmed);
}

}  // namespace velmora::console
