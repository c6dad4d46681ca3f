#pragma once
// Windows. CWindowWnd is a top-level window with a message procedure
// (HandleMessage), window timers and posted messages; WindowImplBase adds the
// control tree built from a skin layout, notifications, and the overridable steps
// the console's windows fill in.
//
// A window is owned by whoever created it; the object must outlive its on-screen
// window. Close() ends a modal loop at once and destroys the on-screen window from
// the message queue, so it is safe to call from a notification handler.
//
// User-interface thread only.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/builder.h"
#include "platform/ui/lifetime.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/ui_clock.h"
#include "platform/ui/ui_types.h"

class QEventLoop;
class QTimer;

namespace velmora::ui {

using HWND = QWidget*;

class WindowHost;

// Style bits the console passes to Create; only these change what Qt does.
inline constexpr std::uint32_t WS_POPUP = 0x80000000u;
inline constexpr std::uint32_t WS_VISIBLE = 0x40000000u;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr std::uint32_t UI_WNDSTYLE_DIALOG = 0x96C80000u;
inline constexpr std::uint32_t WS_EX_WINDOWEDGE = 0x00000100u;
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008u;

class CWindowWnd {
 public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  virtual std::string GetWindowClassName() const = 0;
  virtual UINT GetClassStyle() const { return 0; }

  // Creates the on-screen window (hidden unless `style` has WS_VISIBLE) and sends
  // it WM_CREATE. Returns nullptr if the window could not be built.
  HWND Create(HWND parent, const std::string& title, std::uint32_t style,
              std::uint32_t ex_style, int x = -1, int y = -1, int cx = 0, int cy = 0);
  HWND GetHWND() const;
  operator HWND() const { return GetHWND(); }
  HWND GetParentHWND() const { return parent_; }
  std::string GetTitle() const;
  void SetTitle(const std::string& title);

  // Centres on the parent window, or on the screen without one, and never past
  // the screen's edges.
  void CenterWindow();
  // Shrinks the window, and its minimum size, to what the screen has room for
  // (done once the layout has given the window its size).
  void FitIntoScreen();
  void ShowWindow(bool show = true, bool take_focus = true);
  // Shows the window modally: the parent takes no input, but its timers and posted
  // messages keep running. Returns the value passed to Close, or -1 when the
  // program is quitting. The on-screen window is gone when it returns.
  int ShowModal();
  bool IsModal() const { return modal_loop_ != nullptr; }
  // How ShowModal holds the other windows back.
  enum class Modality {
    kApplication,  // no input at all for any other window, not even its close
    // No input for the other windows either, but each can still be closed: by
    // the window manager, and by a press on the controls it names with
    // SetLiveWhileBlocked (its own close button). For waits that run long.
    kClosable,
  };
  void SetModality(Modality modality) { modality_ = modality; }
  // Controls of this window that still take the mouse while another window is
  // shown modally with Modality::kClosable (and everything inside them).
  void SetLiveWhileBlocked(std::set<std::string> names) { live_while_blocked_ = std::move(names); }
  const std::set<std::string>& live_while_blocked() const { return live_while_blocked_; }
  void Close(int result = IDOK);
  void Minimize();
  void Maximize();
  void Restore();
  bool IsMaximized() const;
  void ResizeClient(int width, int height);
  // The window's geometry when it is not maximised, also while it is.
  QRect NormalGeometry() const;
  // Puts the window at `normal`, kept within the available area of the screen
  // it lands on (the primary screen when that one is gone), maximised when
  // asked; for a window not shown yet, which shows so.
  void PlaceAt(const QRect& normal, bool maximized);

  // Window timers, on the installed UiClock: re-arming an armed identifier
  // restarts it; every tick arrives as WM_TIMER with the identifier in wParam.
  void SetTimer(std::uint32_t id, int period_ms);
  void KillTimer(std::uint32_t id);
  bool IsTimerArmed(std::uint32_t id) const;

  // Posted messages reach HandleMessage from the message queue, in order.
  bool PostMessage(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);
  LRESULT SendMessage(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);

  virtual LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  // Called once the on-screen window is gone.
  virtual void OnFinalMessage(HWND) {}

  // The window object behind a handle, or nullptr once the window is gone.
  static CWindowWnd* FromHandle(HWND hwnd);
  // Called once, after the window has been painted for the first time.
  void SetFirstPaintCallback(std::function<void()> callback) { first_paint_ = std::move(callback); }
  // For a popup: the area, in global coordinates, of what opened it. A press
  // there closes the popup without reaching the opener, which would open it again.
  virtual QRect PopupOpener() const { return {}; }
  // Called by the host.
  void HostPainted();
  // The window manager's close: by default the same as Close().
  virtual void HostClosed();

 protected:
  virtual void HostCreated() {}
  void DestroyNow();

  QPointer<QWidget> host_;  // a WindowHost
  HWND parent_ = nullptr;
  std::map<std::uint32_t, std::unique_ptr<UiTimer>> timers_;  // on the installed UiClock
  QEventLoop* modal_loop_ = nullptr;
  Modality modality_ = Modality::kApplication;
  std::set<std::string> live_while_blocked_;
  int modal_result_ = -1;
  bool closing_ = false;
  std::function<void()> first_paint_;
  // Queued calls on this window use it as their context: they are dropped when the
  // window object goes, although its on-screen window is only deleted later.
  LifetimeToken lifetime_;
};

// The window a modal loop is running for (either modality), or nullptr.
HWND ActiveModalWindow();

// While a window asks something (a modal dialog, a message box), it goes above
// every window of the console: a console window kept on top (the serial
// monitor) would otherwise hide the question, and the modal loop would then
// refuse every click elsewhere, as if the console had frozen. For the life of
// the object the console's windows kept on top are kept so no longer, the
// dialog is marked to stay on top, and it goes to the top whenever it becomes
// the active window (a window manager may stack a new window under the one
// with the focus). Made before the dialog is shown.
class AboveConsoleWindows {
 public:
  explicit AboveConsoleWindows(QWidget& dialog);
  ~AboveConsoleWindows();
  AboveConsoleWindows(const AboveConsoleWindows&) = delete;
  AboveConsoleWindows& operator=(const AboveConsoleWindows&) = delete;

 private:
  std::vector<QPointer<QWidget>> lowered_;
};

// Gives the keyboard back, when it goes, to the window and the widget that had
// it when it was made: a dialog that closes leaves the user where they were.
class FocusReturn {
 public:
  FocusReturn();
  ~FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> window_, widget_;
};
// Whether a handle still names a live window.
bool IsWindow(HWND hwnd);
// Posts a message to any live window; false when it is gone.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);
// Handles a message in any live window before returning; 0 when it is gone.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);
// Ends the message loop with `status`.
void PostQuitMessage(int status);

class WindowImplBase : public CWindowWnd, public INotifyUI, public IDialogBuilderCallback {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  virtual std::string GetSkinFile() const = 0;
  CPaintManagerUI& GetPaintManager() { return paint_manager_; }
  const CPaintManagerUI& GetPaintManager() const { return paint_manager_; }
  // Why the layout could not be built, after Create returned nullptr.
  const std::string& GetLayoutError() const { return layout_error_; }
  bool IsInitialized() const { return initialized_; }

  void Notify(TNotifyUI& msg) override;
  CControlUI* CreateControl(const std::string& tag) override;
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) override;

  virtual LRESULT OnCreate(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnDestroy(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnChar(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnKeyDown(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT OnSize(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled);
  virtual LRESULT HandleCustomMessage(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled);

  // The buttons the keyboard presses: Return the default one (unless a button
  // has the focus, which Return then presses), Escape the cancelling one. A
  // name the layout lacks, or a hidden or disabled button, presses nothing.
  // By default "button_ok", and "button_cancel" or else "button_close".
  virtual std::string DefaultButton() const { return "button_ok"; }
  virtual std::string CancelButton() const;
  // Presses the named button as a click would; false when there is none to press.
  bool PressButton(const std::string& name);

  // Sends "windowinit" once the layout is built and laid out; posted when the
  // window is created, so it runs before the first paint.
  void SendWindowInit();

 protected:
  CPaintManagerUI paint_manager_;
  std::string layout_error_;
  bool initialized_ = false;
};

}  // namespace velmora::ui
