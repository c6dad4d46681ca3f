#pragma once
// ChoiceDialog: a title and rows of one drop-down each (a label, its options,
// the option chosen at first): the channel counts of a new offline device, the
// device an offline one is sent to. OK closes with kConfirmed and leaves the
// chosen option of every row in chosen(); Cancel and Escape close with
// kCancelled.
//
// User-interface thread only; one modal run.

#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace velmora::console {

struct ChoiceRow {
  std::string label;
  std::vector<std::string> options;
  int selected = 0;
};

class ChoiceDialog : public ui::WindowImplBase {
 public:
  // Texts in the console's language, as given.
  ChoiceDialog(std::string title, std::vector<ChoiceRow> rows, std::string ok, std::string cancel);

  std::string GetWindowClassName() const override { return "ChoiceDialog"; }
  std::string GetSkinFile() const override { return "view/ChoiceDialog.xml"; }

  void Notify(ui::TNotifyUI& msg) override;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam) override;

  static constexpr int kConfirmed = 1;
  static constexpr int kCancelled = 2;
  static constexpr char kRowCombo[] = "combo_choice";  // + "_" + row

  // One option index per row (valid after kConfirmed).
  const std::vector<int>& chosen() const { return chosen_; }
  // kConfirmed or kCancelled once closed by its buttons or Escape; 0 before.
  int result() const { return result_; }

 private:
  void OnWindowInit();
  void Confirm();
  void Finish(int result);

  std::string title_;
  std::vector<ChoiceRow> rows_;
  std::string ok_, cancel_;
  std::vector<int> chosen_;
  int result_ = 0;
};

}  // namespace velmora::console
