#pragma once
// PageRefreshTable: each page's refresh by page name, with its kind, which says
// what integer it takes (a channel, a side for the delay pages, the selected
// crosspoint for the matrix) and when it runs again. Pages register theirs when
// they are bound; the whole-window refreshes (every page, one side's pages, the
// pages that spell out the language's texts) go through the registered pages in
// the order they registered, so that adding a page is its registration and
// nothing else. The home view's strips and overview are not pages of the detail
// view and have their own entries; several pages may each add their part of
// them (the channel pages their strips, the dynamics pages their boxes and
// curves), and a home refresh runs every part in the order added.
//
// User-interface thread only.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velmora::console {

// What a page's refresh takes, and which selection changes run it again.
enum class RefreshKind {
  kInputChannel,   // the selected input channel; again when it changes
  kOutputChannel,  // the selected output channel; again when it changes
  kInputSide,      // 0 (the side); again when the input selection changes
  kOutputSide,     // 1 (the side); again when the output selection changes
  kCrosspoint,     // the selected crosspoint; only with every page
};

class PageRefreshTable {
 public:
  using Refresh = std::function<void(int)>;
  // Whether the page spells out texts of the console's language (a title, "ON"),
  // which a language switch shows again.
  enum class Texts { kNone, kLanguage };

  // False (and a critical message) when the page already has a refresh.
  bool Register(const std::string& page, RefreshKind kind, Refresh refresh, Texts texts = Texts::kNone);
  // One part of the home view: a side's strips (argument: side) and the overview
  // row; either may be empty.
  void AddHomeRefresh(Refresh strip, std::function<void()> overview);

  // Calls the page's refresh, if it has one.
  void RefreshPage(const std::string& page, int argument) const;

  // For a device whose selected channels are `input` and `output` and whose
  // selected crosspoint is `crosspoint`: the home strips, every page, the overview.
  void RefreshAll(int input, int output, int crosspoint) const;
  // The pages that spell out the language's texts, then the home view.
  void RefreshLanguageTexts(int input, int output) const;
  // The home view: both sides' strips, then the overview.
  void RefreshHome() const;
  void RefreshHomeStrip(int side) const;
  void RefreshHomeOverview() const;
  // The pages of one side for a channel (the side's pages get the side instead).
  void RefreshSide(int side, int channel) const;

 private:
  struct Page {
    std::string name;
    RefreshKind kind;
    Texts texts;
    Refresh refresh;
  };
  // The page's argument for the selection, or nothing when `side` (0, 1; -1 for
  // every page) does not run it.
  static bool Argument(RefreshKind kind, int side, int input, int output, int crosspoint, int& argument);

  std::vector<Page> pages_;  // in the order registered
  std::map<std::string, std::size_t> index_;
  std::vector<Refresh> home_strips_;
  std::vector<std::function<void()>> home_overviews_;
};

}  // namespace velmora::console
