#pragma once
// The window's frame buttons and size: close, minimise, maximise and restore (the
// maximise and restore buttons swap), and the dynamics pages, which take the
// window's height as their width while it is maximised.
//
// User-interface thread only.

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

 private:
  PageContext& ctx_;
};

}  // namespace velmora::console
