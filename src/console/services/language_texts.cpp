/*
 * Puts the console's language into control texts from tables of rows, each naming a control and a
 * text that goes to its tooltip or to its text. ApplyLanguageTexts first sets Qt's own toolkit
 * language, then applies the family rows to every member and the all-member, then the single rows,
 * then the dynamics curves' axis titles, and last each device node's texts. Every entry point
 * returns at once for a language other than 0 or 1, which leaves the texts already shown.
 */
#include "console/services/language_texts.h"

#include <QtGlobal>

#include "model/texts.h"
#include "platform/ui/control.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/toolkit_language.h"
#include "console/services/control_names.h"
#include "console/services/page_context.h"
#include "controls/liner_control.h"

namespace velmora::console {

using namespace names;

namespace {

bool KnownLanguage(std::int32_t language) { return language == 0 || language == 1; }

// A control the window lacks comes back null and the row is skipped, so a table may name controls
// that only some windows have.
void Set(ui::CControlUI* control, const ControlText& row, std::int32_t language) {
  if (!control) return;
  const std::string text = Text(language, row.text);
  if (row.tooltip)
    control->SetToolTip(text);
  else
    control->SetText(text);
}

// The language is read from the settings on each call, so rows applied after a settings change
// follow it.
void Set(PageContext& ctx, const std::string& name, const ControlText& row) {
  Set(ctx.Find(name), row, ctx.Settings().language);
}

}  // namespace

void ApplyDialogTexts(ui::CPaintManagerUI& dialog, const std::vector<ControlText>& table, std::int32_t language) {
  if (!KnownLanguage(language)) return;
  for (const ControlText& row : table) Set(dialog.FindControl(row.control), row, language);
}

const std::vector<const char*>& CurveControls() {
  static const std::vector<const char*> curves = {kLinerNoiseGate, kLinerComp, kLinerLimit};
  return curves;
}

// The node is member n of each row's family, so the device at address 3 gets the texts of member
// 2.
void ApplyDeviceNodeTexts(PageContext& ctx, int n) {
  if (!KnownLanguage(ctx.Settings().language)) return;
  for (const ControlText& row : DeviceNodeTexts()) Set(ctx, Member(row.control, n), row);
}

void ApplyLanguageTexts(PageContext& ctx) {
  if (!KnownLanguage(ctx.Settings().language)) return;
  // Qt's own buttons and file dialog speak the console's language too; without
  // Qt's translations installed they stay English.
  if (!ui::SetToolkitChinese(ctx.Settings().language == 0))
    qWarning("velmora: Qt's Chinese translation (qtbase_zh_CN.qm) is not installed; its buttons stay English");
  // Families first, so that a row naming one of their members wins.
  for (const ControlText& row : ControlTexts()) {
    // Single rows run in the second loop, after every family row, so a single row naming one
    // member overwrites what its family set there.
    if (!row.family) continue;
    for (int n = 0; n < kFamilySize; ++n) Set(ctx, Member(row.control, n), row);
    Set(ctx, AllMember(row.control), row);
  }
  for (const ControlText& row : ControlTexts())
    if (!row.family) Set(ctx, row.control, row);
  for (const char* name : CurveControls()) {
    if (auto* curve = ctx.FindAs<controls::CLinerUI>(name)) {
      curve->SetYText(ctx.Text(texts::kCurveOutput));
      curve->SetXText(ctx.Text(texts::kCurveInput));
    }
  }
  // Each device's node is found by its address less one.
  for (const DeviceRecord& device : ctx.Devices()) ApplyDeviceNodeTexts(ctx, static_cast<int>(device.address) - 1);
}

}  // namespace velmora::console
