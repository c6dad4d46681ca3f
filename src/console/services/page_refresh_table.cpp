/*
 * Keeps registered page refreshes in a vector in registration order, with a name-to-position
 * index, plus separate lists of home strip and overview callbacks. The bulk refreshes walk that
 * vector and let Argument decide, for each page kind and side, whether a page runs and with which
 * integer.
 */
#include "console/services/page_refresh_table.h"

#include <QtGlobal>

namespace velmora::console {

bool PageRefreshTable::Register(const std::string& page, RefreshKind kind, Refresh refresh, Texts texts) {
  // The index takes pages_.size() before push_back, so it names the slot the new page is about to
  // fill; a repeated name leaves both containers untouched.
  if (!index_.emplace(page, pages_.size()).second) {
    qCritical("velmora: page %s registered its refresh twice", page.c_str());
    return false;
  }
  pages_.push_back({page, kind, texts, std::move(refresh)});
  return true;
}

// Empty callbacks are dropped here, so the home loops call each entry without checking.
void PageRefreshTable::AddHomeRefresh(Refresh strip, std::function<void()> overview) {
  if (strip) home_strips_.push_back(std::move(strip));
  if (overview) home_overviews_.push_back(std::move(overview));
}

void PageRefreshTable::RefreshHomeStrip(int side) const {
  for (const Refresh& strip : home_strips_) strip(side);
}

void PageRefreshTable::RefreshHomeOverview() const {
  for (const auto& overview : home_overviews_) overview();
}

// An unknown name, or a page registered with an empty refresh, does nothing.
void PageRefreshTable::RefreshPage(const std::string& page, int argument) const {
  auto found = index_.find(page);
  if (found != index_.end() && pages_[found->second].refresh) pages_[found->second].refresh(argument);
}

// Side -1 runs every kind; side 0 runs only the input kinds and side 1 only the output kinds. For
// example, RefreshSide(1, 3) gives kOutputChannel pages 3 and kOutputSide pages 1, and skips the
// input and crosspoint pages.
bool PageRefreshTable::Argument(RefreshKind kind, int side, int input, int output, int crosspoint, int& argument) {
  switch (kind) {
    case RefreshKind::kInputChannel: argument = input; return side != 1;
    case RefreshKind::kOutputChannel: argument = output; return side != 0;
    case RefreshKind::kInputSide: argument = 0; return side != 1;
    case RefreshKind::kOutputSide: argument = 1; return side != 0;
    case RefreshKind::kCrosspoint: argument = crosspoint; return side < 0;
  }
  return false;
}

void PageRefreshTable::RefreshAll(int input, int output, int crosspoint) const {
  RefreshHomeStrip(0);
  RefreshHomeStrip(1);
  for (const Page& page : pages_) {
    int argument = 0;
    if (page.refresh && Argument(page.kind, -1, input, output, crosspoint, argument)) page.refresh(argument);
  }
  RefreshHomeOverview();
}

// Crosspoint pages that spell out texts get 0 here rather than the selected crosspoint.
void PageRefreshTable::RefreshLanguageTexts(int input, int output) const {
  for (const Page& page : pages_) {
    int argument = 0;
    if (page.texts == Texts::kLanguage && page.refresh && Argument(page.kind, -1, input, output, 0, argument))
      page.refresh(argument);
  }
  RefreshHome();
}

void PageRefreshTable::RefreshHome() const {
  RefreshHomeStrip(0);
  RefreshHomeStrip(1);
  RefreshHomeOverview();
}

void PageRefreshTable::RefreshSide(int side, int channel) const {
  for (const Page& page : pages_) {
    int argument = 0;
    if (page.refresh && Argument(page.kind, side, channel, channel, 0, argument)) page.refresh(argument);
  }
}

}  // namespace velmora::console
