/*
 * Binds the Option menu's Compare item so that each click runs a CompareDialog, modal over the
 * main window and titled with the compare caption, on a CompareSession made for that click.
 */
#include "console/commands/compare_command.h"

#include "model/texts.h"
#include "platform/ui/modal_dialog.h"
#include "platform/ui/window.h"
#include "console/dialogs/compare_dialog.h"
#include "console/dialogs/compare_session.h"
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"

namespace velmora::console {

void CompareCommand::Bind(NotifyTable& table) {
  table.Bind("itemclick", names::kMenuItemCompare, [this](ui::TNotifyUI&) { OnCompareMenu(); });
}

void CompareCommand::OnCompareMenu() {
  // The session is local, so nothing chosen in one compare is kept for the next.
  CompareSession session(ctx_);
  CompareDialog dialog(ctx_, session);
  ui::RunModal(dialog, ctx_.Window().GetHWND(), ctx_.Text(texts::kCompareTitle));
}

}  // namespace velmora::console
