#pragma once
// PageRefreshTable: each page's refresh by page name, taking one integer (a
// channel, a side for the delay pages, the selected crosspoint for the matrix).
// Pages register theirs when they are made; a page not built yet has no entry
// and is skipped. The home view's strips and overview are not pages of the
// detail view and have their own entries; several pages may each add their part
// of them (the channel pages their strips, the dynamics pages their boxes and
// curves), and a home refresh runs every part in the order added.
//
// User-interface thread only.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velmora::console {

class PageRefreshTable {
 public:
  using Refresh = std::function<void(int)>;

  // False (and a critical message) when the page already has a refresh.
  bool Register(const std::string& page, Refresh refresh);
  // One part of the home view: a side's strips (argument: side) and the overview
  // row; either may be empty.
  void AddHomeRefresh(Refresh strip, std::function<void()> overview);
  void SetHomeRefresh(Refresh strip, std::function<void()> overview) {
    AddHomeRefresh(std::move(strip), std::move(overview));
  }

  bool Has(const std::string& page) const { return pages_.count(page) > 0; }
  // Calls the page's refresh, if it has one.
  void RefreshPage(const std::string& page, int argument) const;

  // Every page, for a device whose selected channels are `input` and `output`
  // and whose selected crosspoint is `crosspoint`, in the window's fixed order.
  void RefreshAll(int input, int output, int crosspoint) const;
  // The home view: both sides' strips, then the overview.
  void RefreshHome() const;
  void RefreshHomeStrip(int side) const;
  void RefreshHomeOverview() const;
  // The pages of one side for a channel; the delay page gets the side instead.
  void RefreshSide(int side, int channel) const;

  std::size_t size() const { return pages_.size(); }

 private:
  std::map<std::string, Refresh> pages_;
  std::vector<Refresh> home_strips_;
  std::vector<std::function<void()>> home_overviews_;
};

}  // namespace velmora::console
