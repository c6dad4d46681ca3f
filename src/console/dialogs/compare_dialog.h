#pragma once
// CompareDialog: two parameter sets side by side. Each side is chosen from a
// drop-down of the devices on the line, the offline devices and "Parameter
// file..." (which asks for a file); the differences are listed by page and
// channel in the console's language, with their count, a filter by page, and
// on each row a button per editable side that takes the other side's value
// into it (as an edit: the sync state decides, the write follows). A device
// whose values the console does not hold as the device's is said so, with
// "Read first". The list is compared again after every change.
//
// User-interface thread only; one modal run.

#include <cstdint>
#include <string>
#include <vector>

#include "console/dialogs/compare_session.h"
#include "platform/ui/window.h"

namespace velmora::console {

class PageContext;

class CompareDialog : public ui::WindowImplBase {
 public:
  CompareDialog(PageContext& context, CompareSession& session);

  std::string GetWindowClassName() const override { return "CompareDialog"; }
  std::string GetSkinFile() const override { return "view/CompareDialog.xml"; }

  void Notify(ui::TNotifyUI& msg) override;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam) override;

  static constexpr int kRowHeight = 28;
  // -1 in the page filter: every page.
  static constexpr int kAllPages = -1;

  // What the list shows now (for tests and the scripts): the rows' texts.
  const std::vector<std::string>& shown_rows() const { return shown_rows_; }

 private:
  void OnWindowInit();
  void FillSideCombo(const char* name, int selected);
  // A side picked in its drop-down (`first` or the second); the file item asks.
  void PickSide(bool first, int index);
  void Refresh();
  void FillRows();
  void OnTake(bool into_first, int row);
  void OnRead();

  PageContext& ctx_;
  CompareSession& session_;
  std::vector<CompareSide> candidates_;
  CompareSide first_, second_;
  int page_filter_ = kAllPages;
  CompareResult result_;
  std::vector<std::size_t> shown_;  // indices into result_.differences, as listed
  std::vector<std::string> shown_rows_;
};

}  // namespace velmora::console
