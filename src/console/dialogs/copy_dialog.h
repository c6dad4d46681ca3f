#pragma once
// CopyDialog: the source of a copy between devices, picked from a drop-down
// (the selected device at first), and the destinations, ticked in a list of
// every device (address, chip id, name with its channel counts). OK closes with
// 1 and leaves the choice in source() and destinations(); Cancel closes with 2.
//
// User-interface thread only; one modal run.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/device_list.h"
#include "platform/ui/window.h"

namespace velmora::console {

class CopyDialog : public ui::WindowImplBase {
 public:
  // Built from the list as it is now; names are shown decoded from `code_page`.
  // The source starts at `selected` (an address) when it is in the list, else
  // at the first device.
  CopyDialog(const DeviceList& devices, std::int32_t language, const std::string& code_page,
             std::int32_t selected = -1);

  std::string GetWindowClassName() const override { return "CopyDialog"; }
  std::string GetSkinFile() const override { return "view/CopyDialog.xml"; }

  void Notify(ui::TNotifyUI& msg) override;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam) override;

  static constexpr char kCaption[] = "Setting";
  static constexpr int kConfirmed = 1;
  static constexpr int kCancelled = 2;
  static constexpr int kRowHeight = 30;

  std::int32_t source() const { return source_; }
  const std::set<std::int32_t>& destinations() const { return destinations_; }

 private:
  void OnWindowInit();
  void FillRows();
  void ShowSource(int index);
  void Confirm();

  std::vector<std::int32_t> addresses_;
  std::map<std::int32_t, std::string> chip_texts_;
  std::int32_t language_;
  std::map<std::int32_t, std::string> names_;
  std::int32_t selected_;
  std::int32_t source_ = -1;
  std::set<std::int32_t> destinations_;
};

}  // namespace velmora::console
