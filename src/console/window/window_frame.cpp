/*
 * Binds the frame buttons to the window and keeps the maximise and normal buttons matching the
 * window's state. On each resize the dynamics pages' fixed widths are saved in a lastwidth
 * attribute when maximising and put back once the window is no longer maximised.
 */
#include "console/window/window_frame.h"

#include <cstdlib>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/window.h"
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"

namespace velmora::console {

using namespace ui;
using namespace names;

void WindowFrame::Bind(NotifyTable& table) {
  CWindowWnd& window = ctx_.Window();
  table.Bind("windowsize", kMainWindow, [this](TNotifyUI&) { OnWindowSize(); });
  table.Bind("click", kButtonClose, [this, &window](TNotifyUI&) {
    // Closes only when the close guard, if one is set, allows it.
    if (MayClose()) window.Close(1);
  });
  table.Bind("click", kButtonMinimize, [&window](TNotifyUI&) { window.Minimize(); });
  table.Bind("click", kButtonMaximize, [this, &window](TNotifyUI&) {
    if (!window.IsMaximized()) window.Maximize();
    // The buttons are synced even when the window was already maximised.
    ShowMaximizeButtons();
  });
  table.Bind("click", kButtonNormal, [this, &window](TNotifyUI&) {
    if (window.IsMaximized()) window.Restore();
    ShowMaximizeButtons();
  });
}

void WindowFrame::ShowMaximizeButtons() {
  const bool maximized = ctx_.Window().IsMaximized();
  if (CControlUI* maximize = ctx_.Find(kButtonMaximize)) maximize->SetVisible(!maximized);
  if (CControlUI* normal = ctx_.Find(kButtonNormal)) normal->SetVisible(maximized);
}

void WindowFrame::OnWindowSize() {
  constexpr char kLastWidth[] = "lastwidth";
  const bool maximized = ctx_.Window().IsMaximized();
  for (const char* name : {kWindowComp, kWindowNoiseGate, kWindowLimit}) {
    CControlUI* page = ctx_.Find(name);
    if (!page) continue;
    const int w = page->GetWidth(), h = page->GetHeight();
    const char* last = page->GetCustomAttribute(kLastWidth);
    if (maximized) {
      // The first maximising remembers the laid-out width; a second keeps it.
      if (!last) {
        page->AddCustomAttribute(kLastWidth, std::to_string(page->GetFixedWidth()));
        page->SetFixedWidth(h);
      } else if (h != w) {
        // Later resizes while maximised set the width to the height again only when the page is
        // not already square.
        page->SetFixedWidth(h);
      }
    } else if (last) {
      page->SetFixedWidth(std::atoi(last));
      // Removing the attribute lets the next maximising record the width again; example: a fixed
      // width of 400 is saved as "400" and restored on return.
      page->RemoveCustomAttribute(kLastWidth);
    }
  }
  ShowMaximizeButtons();
}

}  // namespace velmora::console
