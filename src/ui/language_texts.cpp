/*
 * Sets the main window's texts for language 0 or 1 and returns for any other language. Each table
 * row sets one control, or, for a family, members 0 to kFamilySize - 1 plus the _all member.
 * Controls that cannot be found are skipped. Then the dynamics curves get their axis titles and
 * each device gets its label.
 */
#include "ui/language_texts.h"

#include "platform/ui/control.h"
#include "ui/control_names.h"
#include "ui/page_context.h"
#include "ui/texts.h"
#include "views/liner_control.h"

namespace velmora {

using namespace names;

void ApplyLanguageTexts(PageContext& ctx) {
  const std::int32_t language = ctx.Settings().language;
  if (language != 0 && language != 1) return;
  auto set = [&ctx, language](const std::string& name, const TextPair& text) {
    if (ui::CControlUI* control = ctx.Find(name)) control->SetText(Text(language, text));
  };
  for (const ControlText& row : ControlTexts()) {
    if (!row.family) {
      set(row.control, row.text);
      continue;
    }
    for (int n = 0; n < kFamilySize; ++n) set(Member(row.control, n), row.text);
    set(AllMember(row.control), row.text);
  }
  for (const char* name : CurveControls()) {
    if (auto* curve = ctx.FindAs<views::CLinerUI>(name)) {
      curve->SetYText(Text(language, texts::kCurveOutput));
      curve->SetXText(Text(language, texts::kCurveInput));
    }
  }
  // The label is found from the device's address: address 1 uses member 0 of kLabelCircle.
  for (const DeviceRecord& device : ctx.Devices())
    set(Member(kLabelCircle, static_cast<int>(device.address) - 1), texts::kClickToSync);
}

}  // namespace velmora
