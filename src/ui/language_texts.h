#pragma once
// Puts every text of the main window into the console's language: the control
// texts of the table (ui/texts.h), the dynamics curves' axis titles and each
// device's synchronise label. Nothing is set for a language other than 0 or 1.
//
// User-interface thread only.

namespace velmora {

class PageContext;

void ApplyLanguageTexts(PageContext& context);
// The texts of the tree node of device n + 1 (a node made after the switch).
void ApplyDeviceNodeTexts(PageContext& context, int n);

}  // namespace velmora
