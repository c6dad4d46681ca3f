/*
 * Lists the differences between two chosen sides, with a CompareSession doing every lookup,
 * comparison, read and edit. At window init the two side drop-downs get the session's candidates
 * plus a final parameter-file item, and the page drop-down gets "all" followed by each compared
 * page. Refresh compares the sides, builds the notice text and calls FillRows, which filters by
 * page and rebuilds the list. A take or a read changes records from inside a click, so it posts
 * kRefreshMessage and the list is rebuilt after that click is handled. shown_ maps each listed row
 * back to its difference.
 */
#include "console/dialogs/compare_dialog.h"

#include "model/program_settings.h"
#include "model/record_comparison.h"
#include "model/texts.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/list_controls.h"
#include "console/services/prompts.h"
#include "console/services/control_names.h"
#include "console/services/language_texts.h"
#include "console/services/page_context.h"

namespace velmora::console {

using namespace ui;

namespace {

constexpr char kFirstCombo[] = "combo_first";
constexpr char kSecondCombo[] = "combo_second";
constexpr char kPageCombo[] = "combo_page";
constexpr char kCountLabel[] = "label_count";
constexpr char kNoticeLabel[] = "label_notice";
constexpr char kLeftOutLabel[] = "label_left_out";
constexpr char kReadButton[] = "button_compare_read";
constexpr char kList[] = "list_differences";
constexpr char kTakeFirst[] = "button_take_first";    // + "_" + row: A's value into B
constexpr char kTakeSecond[] = "button_take_second";  // + "_" + row: B's value into A

// The list is built again after a take, once the click that asked for it is over.
constexpr UINT kRefreshMessage = WM_USER + 41;

// The fallbacks give a row's parts a width or an ellipsis when the layout gives no style of its
// own.
std::string Style(CControlUI& list, const char* attribute, const char* fallback) {
  const char* style = list.GetCustomAttribute(attribute);
  return style ? style : fallback;
}

// The row number after `stem` + "_", or -1.
int RowOf(const std::string& name, const char* stem) {
  const std::string prefix = std::string(stem) + "_";
  // "button_take_first_3" with the stem "button_take_first" gives 3; a name with another prefix
  // gives -1.
  if (name.compare(0, prefix.size(), prefix) != 0) return -1;
  try {
    return std::stoi(name.substr(prefix.size()));
  } catch (...) {
    return -1;
  }
}

}  // namespace

CompareDialog::CompareDialog(PageContext& context, CompareSession& session) : ctx_(context), session_(session) {}

LRESULT CompareDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) GetPaintManager().SetForceUseSharedRes(true);  // the main window's fonts
  if (msg == WM_CHAR && wparam == VK_ESCAPE) {
    Close(0);
    return 0;
  }
  // FillRows removes every row, including the clicked take button, so it runs only from this
  // posted message, once the click's notification is over.
  if (msg == kRefreshMessage) {
    Refresh();
    return 0;
  }
  return WindowImplBase::HandleMessage(msg, wparam, lparam);
}

void CompareDialog::Notify(TNotifyUI& msg) {
  WindowImplBase::Notify(msg);
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  if (msg.sType == "windowinit") {
    OnWindowInit();
  } else if (msg.sType == "itemselect") {
    if (name == kFirstCombo || name == kSecondCombo) {
      // wParam holds the picked item's index; the index equal to the candidate count is the
      // parameter-file item.
      PickSide(name == kFirstCombo, static_cast<int>(msg.wParam));
    } else if (name == kPageCombo) {
      // Item 0 is "all", so subtracting one gives kAllPages for it and the page value for the
      // rest; item 3 filters page 2. Only the rows are rebuilt, since the comparison itself is
      // unchanged.
      page_filter_ = static_cast<int>(msg.wParam) - 1;
      FillRows();
    }
  } else if (msg.sType == "click") {
    if (name == "button_close") {
      Close(0);
    } else if (name == kReadButton) {
      OnRead();
    } else if (const int row = RowOf(name, kTakeFirst); row >= 0) {
      OnTake(false, row);
    } else if (const int row2 = RowOf(name, kTakeSecond); row2 >= 0) {
      OnTake(true, row2);
    }
  }
}

void CompareDialog::OnWindowInit() {
  CPaintManagerUI& pm = GetPaintManager();
  ApplyDialogTexts(pm, CompareDialogTexts(), ctx_.Settings().language);
  candidates_ = session_.Candidates();
  // The device the pages show first, the next one beside it.
  int first = candidates_.empty() ? -1 : 0;
  if (const DeviceRecord* current = ctx_.CurrentDevice())
    for (std::size_t i = 0; i < candidates_.size(); ++i)
      if (session_.RecordOf(candidates_[i]) == current) first = static_cast<int>(i);
  int second = -1;
  for (std::size_t i = 0; i < candidates_.size() && second < 0; ++i)
    if (static_cast<int>(i) != first) second = static_cast<int>(i);
  // With no candidates both sides stay kNone, and Refresh shows the notice asking to choose sides.
  if (first >= 0) first_ = candidates_[static_cast<std::size_t>(first)];
  if (second >= 0) second_ = candidates_[static_cast<std::size_t>(second)];
  FillSideCombo(kFirstCombo, first);
  FillSideCombo(kSecondCombo, second);
  if (auto* combo = dynamic_cast<CComboUI*>(pm.FindControl(kPageCombo))) {
    auto add = [&](const std::string& text) {
      auto* item = new CListLabelElementUI;
      item->SetText(text);
      combo->Add(item);
    };
    add(ctx_.Text(texts::kComparePageAll));
    // Pages follow the "all" item in ComparedPage order, which the index-minus-one in Notify
    // relies on.
    for (int page = 0; page < kComparedPages; ++page)
      add(PageName(static_cast<ComparedPage>(page), ctx_.Settings().language));
    combo->SelectItem(0);
  }
  if (CControlUI* left_out = pm.FindControl(kLeftOutLabel)) left_out->SetText(ctx_.Text(texts::kCompareLeftOut));
  Refresh();
}

void CompareDialog::FillSideCombo(const char* name, int selected) {
  auto* combo = dynamic_cast<CComboUI*>(GetPaintManager().FindControl(name));
  if (!combo) return;
  for (const CompareSide& side : candidates_) {
    auto* item = new CListLabelElementUI;
    item->SetText(session_.Caption(side));
    combo->Add(item);
  }
  auto* file = new CListLabelElementUI;
  file->SetText(ctx_.Text(texts::kCompareParameterFile));
  combo->Add(file);
  // The file item is always last, at index candidates_.size(), which PickSide relies on. A
  // selected of -1 leaves the drop-down empty.
  if (selected >= 0) combo->SelectItem(selected);
}

void CompareDialog::PickSide(bool first, int index) {
  CompareSide& side = first ? first_ : second_;
  if (index >= 0 && static_cast<std::size_t>(index) < candidates_.size()) {
    side = candidates_[static_cast<std::size_t>(index)];
    Refresh();
    return;
  }
  // A negative index cast to size_t never equals the count, so it is ignored here along with any
  // index past the file item.
  if (static_cast<std::size_t>(index) != candidates_.size()) return;
  // The last item: a parameter file, asked for each time it is picked.
  ui::FileDialogRequest request;
  request.title = ctx_.Text(texts::kCompareParameterFile);
  request.filters = {{ctx_.Text(texts::kIniFiles), "*.ini"}};
  request.initial_folder = "./";
  request.remember_as = "ParameterFileOpen";
  std::optional<CompareSide> loaded;
  if (const std::optional<std::string> path = AskForFile(ctx_, request)) {
    std::string error;
    loaded = session_.LoadFile(*path, error);
    if (!loaded) ShowTip(ctx_, error, MB_ICONWARNING);
  }
  auto* combo = dynamic_cast<CComboUI*>(GetPaintManager().FindControl(first ? kFirstCombo : kSecondCombo));
  // The file item is renamed to the loaded file's name, so it shows the file picked last.
  if (loaded) {
    side = *loaded;
    if (combo)
      if (CControlUI* item = combo->GetItemAt(index)) item->SetText(session_.Caption(side));
  } else if (combo) {
    // Cancelled or unreadable: the side stays what it was.
    int previous = -1;
    for (std::size_t i = 0; i < candidates_.size(); ++i)
      if (candidates_[i].Same(side)) previous = static_cast<int>(i);
    // A side that is already a file reselects the file item; otherwise the candidate matching the
    // side is reselected.
    if (side.kind == CompareSide::Kind::kFile) previous = index;
    if (previous >= 0) combo->SelectItem(previous);
  }
  Refresh();
}

void CompareDialog::Refresh() {
  // A missing or identical side gives compared false and no differences, so the list empties.
  result_ = session_.Compare(first_, second_);
  CPaintManagerUI& pm = GetPaintManager();
  std::vector<std::string> notices;
  if (first_.kind == CompareSide::Kind::kNone || second_.kind == CompareSide::Kind::kNone)
    notices.push_back(ctx_.Text(texts::kCompareChooseSides));
  else if (first_.Same(second_))
    notices.push_back(ctx_.Text(texts::kCompareSameSide));
  for (const CompareSide* side : {&first_, &second_})
    if (std::string notice = session_.Notice(*side); !notice.empty()) notices.push_back(notice);
  // compared is true only when both records were found, so the RecordOf in counts finds a record.
  // The counts read as input x output, such as "8x4".
  if (result_.compared && !result_.same_channels) {
    auto counts = [&](const CompareSide& side) {
      const DeviceRecord* r = session_.RecordOf(side);
      return std::to_string(r->channel_count[kSideInput]) + "x" + std::to_string(r->channel_count[kSideOutput]);
    };
    notices.push_back(Fill(ctx_.Text(texts::kCompareShapesDiffer), {counts(first_), counts(second_)}));
  }
  std::string notice;
  // Notices are joined one per line, with no leading newline.
  for (const std::string& line : notices) notice += (notice.empty() ? "" : "\n") + line;
  if (CControlUI* label = pm.FindControl(kNoticeLabel)) {
    label->SetText(notice);
    label->SetToolTip(notice);
  }
  if (CControlUI* read = pm.FindControl(kReadButton))
    read->SetVisible(session_.WantsRead(first_) || session_.WantsRead(second_));
  FillRows();
}

void CompareDialog::FillRows() {
  CPaintManagerUI& pm = GetPaintManager();
  shown_.clear();
  shown_rows_.clear();
  // shown_ keeps indices rather than copies, so a row's buttons map back to its entry in
  // result_.differences.
  for (std::size_t i = 0; i < result_.differences.size(); ++i)
    if (page_filter_ == kAllPages || static_cast<int>(PageOf(result_.differences[i].parameter)) == page_filter_)
      shown_.push_back(i);

  const std::int32_t language = ctx_.Settings().language;
  const std::size_t total = result_.differences.size();
  std::string count;
  // The count is empty when nothing was compared. It is "shown of total" while the filter hides
  // some differences, for example 3 of 10; otherwise it reads none, one or the total.
  if (!result_.compared) count.clear();
  else if (shown_.size() != total)
    count = Fill(ctx_.Text(texts::kCompareShownOf), {std::to_string(shown_.size()), std::to_string(total)});
  else if (total == 0) count = ctx_.Text(texts::kCompareNoDifference);
  else if (total == 1) count = ctx_.Text(texts::kCompareOneDifference);
  else count = Fill(ctx_.Text(texts::kCompareCount), {std::to_string(total)});
  if (CControlUI* label = pm.FindControl(kCountLabel)) label->SetText(count);

  auto* list = dynamic_cast<CListUI*>(pm.FindControl(kList));
  if (!list) return;
  list->RemoveAll();
  const std::string first_name = session_.Caption(first_), second_name = session_.Caption(second_);
  for (std::size_t row = 0; row < shown_.size(); ++row) {
    const ParameterDifference& d = result_.differences[shown_[row]];
    const int n = static_cast<int>(row);
    auto* element = new CListContainerElementUI;
    element->ApplyAttributeList(Style(*list, "rowstyle", ""));
    element->SetFixedHeight(kRowHeight);
    auto* page = new CLabelUI;
    page->ApplyAttributeList(Style(*list, "pagestyle", "width=\"120\""));
    page->SetText(PageName(PageOf(d.parameter), language));
    element->Add(page);
    const std::string text = DifferenceText(d, language, first_name, second_name);
    auto* words = new CLabelUI;
    words->ApplyAttributeList(Style(*list, "textstyle", "endellipsis=\"true\""));
    words->SetText(text);
    words->SetToolTip(text);
    element->Add(words);
    shown_rows_.push_back(text);
    // "Take A" writes A's value into B: there only when B can take it.
    const std::pair<const char*, bool> buttons[] = {{kTakeFirst, second_.Editable()}, {kTakeSecond, first_.Editable()}};
    for (const auto& [stem, editable] : buttons) {
      auto* take = new CButtonUI;
      take->ApplyAttributeList(Style(*list, "takestyle", "width=\"72\""));
      // Buttons are named by their position in the list, not by difference index; OnTake maps the
      // position back through shown_.
      take->SetName(names::Member(stem, n));
      take->SetText(ctx_.Text(stem == kTakeFirst ? texts::kCompareTakeFirst : texts::kCompareTakeSecond));
      take->SetToolTip(ctx_.Text(texts::kCompareTakeTip));
      take->SetEnabled(editable);
      element->Add(take);
    }
    list->Add(element);
  }
}

void CompareDialog::OnTake(bool into_first, int row) {
  // A row outside the current list, such as one from before a filter change, is ignored.
  if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return;
  const ParameterDifference difference = result_.differences[shown_[static_cast<std::size_t>(row)]];
  // into_first tells the session which value to write: the second side's value into the first
  // side, or the first side's into the second.
  session_.Take(into_first ? first_ : second_, into_first, difference);
  PostMessage(kRefreshMessage);
}

void CompareDialog::OnRead() {
  for (const CompareSide* side : {&first_, &second_})
    if (session_.WantsRead(*side)) session_.Read(*side);
  PostMessage(kRefreshMessage);
}

}  // namespace velmora::console
