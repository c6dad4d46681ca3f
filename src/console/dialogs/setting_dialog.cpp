/*
 * Runs the settings dialog. OnWindowInit fills the port list, scan time and check boxes from the
 * values set before ShowModal, and Notify keeps port_ and scan_time_ms_ current as the user edits.
 * On OK, any text still in the edits is taken before the dialog closes with IDOK, so the getters
 * hold the final choice. The recent network lines sit in the settings file under "Network":
 * RecentNetworkPorts reads them and RememberNetworkPort rewrites all five keys, and both do
 * nothing without a settings folder.
 */
#include "console/dialogs/setting_dialog.h"

#include <algorithm>

#include "model/number_text.h"
#include "model/program_settings.h"
#include "model/texts.h"
#include "platform/profile/profile_file.h"
#include "platform/serial/network_name.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/text_controls.h"
#include "console/services/language_texts.h"

namespace velmora::console {

using namespace ui;

namespace {

constexpr const char* kNetworkSection = "Network";
constexpr std::size_t kAddressBuffer = 256;

// Keys run from Recent1 to Recent5, so n starts at 1.
std::string RecentKey(int n) { return "Recent" + std::to_string(n); }

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<std::string> SettingDialog::RecentNetworkPorts(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  for (int n = 1; n <= kRecentNetworkPorts; ++n) {
    // An absent key reads as the empty default, which does not parse as an address and so is
    // skipped.
    const std::string name = profile::GetPrivateProfileString(kNetworkSection, RecentKey(n), "", kAddressBuffer,
                                                              SettingsFilePath(folder));
    // Hand-edited entries that are not addresses, or repeated, are left out.
    if (ParseNetworkPortName(name) && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  return names;
}

void SettingDialog::RememberNetworkPort(const std::filesystem::path& folder, const std::string& name) {
  if (folder.empty() || !ParseNetworkPortName(name)) return;
  std::vector<std::string> names = RecentNetworkPorts(folder);
  // Moves the name to the front: with {a, b, c, d, e}, remembering c gives {c, a, b, d, e}, and
  // remembering a new f gives {f, a, b, c, d}, dropping e.
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
  names.insert(names.begin(), name);
  if (names.size() > static_cast<std::size_t>(kRecentNetworkPorts)) names.resize(kRecentNetworkPorts);
  profile::ProfileSession session(SettingsFilePath(folder));
  // Every key is written, empty past the list's end, so an entry that was dropped or invalid does
  // not stay in the file.
  for (int n = 1; n <= kRecentNetworkPorts; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    session.WriteString(kNetworkSection, RecentKey(n), i < names.size() ? names[i] : "");
  }
  session.Commit();
}

SettingDialog::SettingDialog(std::int32_t language, int scan_time_ms, std::string port,
                             std::set<std::string> ports)
    : language_(language), scan_time_ms_(scan_time_ms), port_(std::move(port)), ports_(std::move(ports)) {}

LRESULT SettingDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) GetPaintManager().SetForceUseSharedRes(true);  // the main window's fonts
  if (msg == WM_CHAR && wparam == VK_ESCAPE) {  // Escape cancels, as in every dialog
    Close(IDCANCEL);
    return 0;
  }
  return WindowImplBase::HandleMessage(msg, wparam, lparam);
}

void SettingDialog::Notify(TNotifyUI& msg) {
  WindowImplBase::Notify(msg);
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  if (msg.sType == "windowinit") {
    OnWindowInit();
  } else if (msg.sType == "click") {
    if (name == "button_close" || name == "button_cancel") Close(IDCANCEL);
    else if (name == "button_ok") {
      if (!TakeScanTimeText()) return;  // a number typed but not yet confirmed still counts
      if (!TakeNetworkPortText()) return;
      // Only a network address is remembered; a local port name does not parse and leaves the
      // recent list alone.
      if (ParseNetworkPortName(port_)) RememberNetworkPort(settings_folder_, port_);
      if (auto* box = dynamic_cast<CCheckBoxUI*>(GetPaintManager().FindControl("checkbox_verify_after_write")))
        verify_after_write_ = box->IsSelected();
      if (const auto* box = dynamic_cast<const CCheckBoxUI*>(GetPaintManager().FindControl("checkbox_fast_mode")))
        fast_mode_ = box->GetCheck();
      Close(IDOK);
    }
  } else if (msg.sType == "itemselect" && name == "combo_uart") {
    // A valid address typed into edit_network_port still wins on OK, since TakeNetworkPortText
    // then overwrites port_.
    port_ = msg.pSender->GetText();
  } else if ((msg.sType == "return" || msg.sType == "killfocus") && name == "edit_scan_time") {
    TakeScanTimeText();
    // Return also clears the focus, so the edit stops taking keys.
    if (msg.sType == "return") GetPaintManager().SetFocus(nullptr);
  } else if ((msg.sType == "scroll" || msg.sType == "direction") && name == "edit_scan_time") {
    StepScanTime(msg);
  }
}

void SettingDialog::OnWindowInit() {
  CPaintManagerUI& pm = GetPaintManager();
  if (auto* combo = dynamic_cast<CComboUI*>(pm.FindControl("combo_uart"))) {
    // The present ports, then the network lines used last that are not among them.
    std::vector<std::string> offered(ports_.begin(), ports_.end());
    for (const std::string& recent : RecentNetworkPorts(settings_folder_))
      if (!ports_.count(recent)) offered.push_back(recent);
    // index counts only the items the combo accepted, so it matches the row SelectItem expects;
    // when port_ is not among them, no row is selected.
    int index = 0;
    for (const std::string& name : offered) {
      auto* item = new CListLabelElementUI;
      item->SetText(name);
      item->SetFixedHeight(26);
      if (!combo->Add(item)) continue;
      if (name == port_) combo->SelectItem(index);
      ++index;
    }
  }
  ShowScanTime();
  if (auto* box = dynamic_cast<CCheckBoxUI*>(pm.FindControl("checkbox_verify_after_write")))
    box->SetCheck(verify_after_write_);
  if (auto* box = dynamic_cast<CCheckBoxUI*>(pm.FindControl("checkbox_fast_mode"))) box->SetCheck(fast_mode_);
  ApplyDialogTexts(pm, SettingDialogTexts(), language_);
}

bool SettingDialog::TakeNetworkPortText() {
  CControlUI* edit = GetPaintManager().FindControl("edit_network_port");
  if (!edit) return true;
  const std::string typed = Trimmed(edit->GetText());
  // A blank edit keeps port_ as the combo left it.
  if (typed.empty()) return true;
  if (!ParseNetworkPortName(typed)) {
    UiMessageBox(GetHWND(), Fill(Text(language_, texts::kNotANetworkLine), {typed}), Text(language_, texts::kWarning),
                 MB_OK | MB_ICONWARNING);
    return false;
  }
  port_ = typed;
  return true;
}

void SettingDialog::ShowScanTime() {
  if (CControlUI* edit = GetPaintManager().FindControl("edit_scan_time"))
    edit->SetText(std::to_string(scan_time_ms_));
}

bool SettingDialog::TakeScanTimeText() {
  CControlUI* edit = GetPaintManager().FindControl("edit_scan_time");
  if (!edit) return true;
  // Zero, a negative number or text without digits leaves the old value, and the
  // user is told so rather than left to find out at the next scan.
  const auto value = ParseSigned32(edit->GetText());
  // For example, "250" sets 250 ms, while "0" keeps the old value, which ShowScanTime then puts
  // back into the edit.
  const bool valid = value && *value > 0;
  if (valid) scan_time_ms_ = *value;
  ShowScanTime();  // before the message: a focus change under the box finds a good value
  if (!valid)
    UiMessageBox(GetHWND(),
                 Text(language_, texts::kScanTimeInvalid),
                 Text(language_, texts::kWarning), MB_OK | MB_ICONWARNING);
  return valid;
}

void SettingDialog::StepScanTime(TNotifyUI& msg) {
  // Events closer than kStepIgnoreMs (50 ms) to the last accepted one are dropped, and a dropped
  // event does not move last_step_ms_; stepped_ lets the very first event through.
  if (stepped_ && msg.dwTimestamp - last_step_ms_ <= static_cast<std::uint32_t>(kStepIgnoreMs)) return;
  stepped_ = true;
  last_step_ms_ = msg.dwTimestamp;
  CControlUI* edit = GetPaintManager().FindControl("edit_scan_time");
  if (!edit) return;
  const auto shown = ParseSigned32(edit->GetText());
  // Steps from the number shown, even one typed but not yet confirmed, and falls back to the
  // stored value when the edit holds no number.
  const int base = shown ? *shown : scan_time_ms_;
  // A wParam of 0, Up or Right steps up; any other value steps down.
  const bool up = msg.wParam == 0 || msg.wParam == VK_UP || msg.wParam == VK_RIGHT;
  // Computed in long long so that INT_MAX + 1 cannot overflow; a result outside 1..INT_MAX leaves
  // the value as it was, so 1 stepped down stays 1.
  const long long next = static_cast<long long>(base) + (up ? 1 : -1);
  if (next > 0 && next <= 0x7FFFFFFF) {
    scan_time_ms_ = static_cast<int>(next);
    ShowScanTime();
  }
}

}  // namespace velmora::console
