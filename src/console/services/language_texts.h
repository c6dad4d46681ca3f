#pragma once
// Puts every text of the main window into the console's language: the control
// texts of the table (model/texts.h), the dynamics curves' axis titles and each
// device's synchronise label. Nothing is set for a language other than 0 or 1.
//
// User-interface thread only.

#include <cstdint>
#include <vector>

#include "model/texts.h"

namespace velmora::ui {
class CPaintManagerUI;
}  // namespace velmora::ui

namespace velmora::console {

class PageContext;

void ApplyLanguageTexts(PageContext& context);
// A dialog's own texts from its table, in `language` (nothing for another
// language than 0 or 1).
void ApplyDialogTexts(ui::CPaintManagerUI& dialog, const std::vector<ControlText>& table, std::int32_t language);
// The curves whose axes ApplyLanguageTexts names.
const std::vector<const char*>& CurveControls();
// The texts of the tree node of device n + 1 (a node made after the switch).
void ApplyDeviceNodeTexts(PageContext& context, int n);

}  // namespace velmora::console
