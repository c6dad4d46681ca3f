#pragma once
// The window's frame buttons and size: close, minimise, maximise and restore (the
// maximise and restore buttons swap), and the dynamics pages, which take the
// window's height as their width while it is maximised.
//
// User-interface thread only.

#include <functional>
#include <utility>

namespace velmora::ui {
class CWindowWnd;
class CPaintManagerUI;
}  // namespace velmora::ui

namespace velmora::console {

class NotifyTable;
class PageContext;

class WindowFrame {
 public:
  explicit WindowFrame(PageContext& context) : ctx_(context) {}
  void Bind(NotifyTable& table);

  // "windowsize" of main_window.
  void OnWindowSize();
  void ShowMaximizeButtons();

  // Asked before the window closes (its button or the window manager): false
  // keeps it open (work not saved that the user chose to keep).
  void SetCloseGuard(std::function<bool()> guard) { close_guard_ = std::move(guard); }
  bool MayClose() const { return !close_guard_ || close_guard_(); }

 private:
  PageContext& ctx_;
  std::function<bool()> close_guard_;
};

}  // namespace velmora::console
