/*
 * Keeps each page's refresh callback by page name, plus the home view's strip and overview parts,
 * and calls them in fixed orders for the whole window, the home view or one side. A page registers
 * once, and refreshing a name with no entry does nothing, so callers need not know which pages
 * exist yet.
 */
#include "console/window/page_refresh_table.h"

#include <QtGlobal>

#include "console/window/control_names.h"

namespace velmora::console {

bool PageRefreshTable::Register(const std::string& page, Refresh refresh) {
  // emplace keeps the first refresh, so a second registration is dropped rather than swapped in.
  if (!pages_.emplace(page, std::move(refresh)).second) {
    qCritical("velmora: page %s registered its refresh twice", page.c_str());
    return false;
  }
  return true;
}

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

void PageRefreshTable::RefreshPage(const std::string& page, int argument) const {
  auto found = pages_.find(page);
  // An entry holding an empty function is skipped too.
  if (found != pages_.end() && found->second) found->second(argument);
}

void PageRefreshTable::RefreshAll(int input, int output, int crosspoint) const {
  using namespace names;
  RefreshHomeStrip(0);
  RefreshHomeStrip(1);
  RefreshPage(kWindowComp, output);
  // The delay pages take a side, 0 for input and 1 for output, not a channel.
  RefreshPage(kWindowInputDelay, 0);
  RefreshPage(kWindowOutputDelay, 1);
  RefreshHomeOverview();
  RefreshPage(kWindowInput, input);
  RefreshPage(kWindowInputEq, input);
  RefreshPage(kWindowLimit, output);
  RefreshPage(kWindowMatrixMix, crosspoint);
  RefreshPage(kWindowNoiseGate, input);
  RefreshPage(kWindowOutput, output);
  RefreshPage(kWindowOutputEq, output);
  // The energy page follows the meter poll; it has a refresh of its own so that
  // a newly selected device shows its last levels at once.
  RefreshPage(kWindowEnergy, 0);
}

void PageRefreshTable::RefreshHome() const {
  RefreshHomeStrip(0);
  RefreshHomeStrip(1);
  RefreshHomeOverview();
}

void PageRefreshTable::RefreshSide(int side, int channel) const {
  using namespace names;
  static const char* const kInputPages[] = {kWindowInput, kWindowInputDelay, kWindowInputEq, kWindowNoiseGate};
  static const char* const kOutputPages[] = {kWindowComp, kWindowOutput, kWindowOutputDelay, kWindowOutputEq,
                                             kWindowLimit};
  auto refresh = [&](const char* page) {
    const bool delay = std::string(page) == kWindowInputDelay || std::string(page) == kWindowOutputDelay;
    // Example: RefreshSide(1, 3) gives 3 to kWindowComp, kWindowOutput, kWindowOutputEq and
    // kWindowLimit, and 1 to kWindowOutputDelay.
    RefreshPage(page, delay ? side : channel);
  };
  // Any side other than 0 is treated as the output side.
  if (side == 0) {
    for (const char* page : kInputPages) refresh(page);
  } else {
    for (const char* page : kOutputPages) refresh(page);
  }
  // The energy page names the pink-noise channel, which follows the input selection.
  if (side == 0) RefreshPage(kWindowEnergy, 0);
}

}  // namespace velmora::console
