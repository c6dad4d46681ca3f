#include "platform/ui/window.h"

#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/ui/basic_controls.h"
#include "platform/ui/control.h"
#include "platform/ui/containers.h"
#include "platform/ui/input_pause.h"

namespace velmora::ui {

// --- The on-screen window ------------------------------------------------------------

namespace {

// A window message travelling through Qt's event queue.
class MessageEvent : public QEvent {
 public:
  static QEvent::Type Kind() {
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
  }
  MessageEvent(UINT msg, WPARAM wparam, LPARAM lparam)
      : QEvent(Kind()), msg(msg), wparam(wparam), lparam(lparam) {}
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

std::map<QWidget*, CWindowWnd*>& Registry() {
  static std::map<QWidget*, CWindowWnd*> windows;
  return windows;
}

// The virtual key code of a Qt key, or 0.
int VirtualKey(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Space: return ' ';
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 46;
    default:
      if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return qt_key;
      if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return qt_key;
      if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return 0x70 + (qt_key - Qt::Key_F1);
      return 0;
  }
}

}  // namespace

class WindowHost : public QWidget {
 public:
  WindowHost(CWindowWnd* window, QWidget* parent) : QWidget(parent), window_(window) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // A host deleted with its parent (a dialog's, when the window it belongs to
  // goes first) must not stay in the table that the stacking of later dialogs
  // walks.
  ~WindowHost() override {
    const auto found = Registry().find(this);
    if (found != Registry().end()) Registry().erase(found);
  }
  void Detach() { window_ = nullptr; }
  CWindowWnd* window() const { return window_; }
  // The geometry the window last had while neither maximised, minimised nor
  // full screen: what it goes back to, kept here because platforms differ in
  // what normalGeometry() says (an X server without a window manager, the
  // offscreen platform).
  QRect normal_geometry() const { return normal_geometry_.isValid() ? normal_geometry_ : geometry(); }
  void set_normal_geometry(const QRect& r) { normal_geometry_ = r; }

 protected:
  WindowImplBase* impl() const { return dynamic_cast<WindowImplBase*>(window_); }

  bool event(QEvent* event) override {
    if (event->type() == MessageEvent::Kind()) {
      auto* message = static_cast<MessageEvent*>(event);
      if (window_) window_->HandleMessage(message->msg, message->wparam, message->lparam);
      return true;
    }
    return QWidget::event(event);
  }

  void paintEvent(QPaintEvent* event) override {
    // "windowinit" comes from the queue (posted at creation, so before the first
    // paint); sending it from here would run its handlers, and any modal dialog
    // they open, inside a paint.
    WindowImplBase* w = impl();
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x17, 0x18, 0x1B));
    if (w) {
      const QRect r = event->rect();
      w->GetPaintManager().Paint(painter, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    painter.end();
    if (window_) window_->HostPainted();
  }

  void moveEvent(QMoveEvent* e) override {
    NoteNormalGeometry();
    QWidget::moveEvent(e);
  }

  void resizeEvent(QResizeEvent*) override {
    NoteNormalGeometry();
    if (WindowImplBase* w = impl()) {
      w->GetPaintManager().Resize(width(), height());
      if (w->IsInitialized() && w->GetPaintManager().GetRoot())
        w->GetPaintManager().SendNotify(w->GetPaintManager().GetRoot(), "windowsize");
    }
    if (window_) window_->HandleMessage(WM_SIZE, 0, (height() << 16) | (width() & 0xFFFF));
  }

  void NoteNormalGeometry() {
    if (isWindow() && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
      normal_geometry_ = geometry();
  }

  // The window edges under (x, y) that resize a frameless window.
  Qt::Edges SizeEdges(const CPaintManagerUI& pm, int x, int y) const {
    const UiMargins& box = pm.GetSizeBox();
    Qt::Edges edges;
    if (isMaximized() || !(windowFlags() & Qt::FramelessWindowHint)) return edges;
    if (x < box.left) edges |= Qt::LeftEdge;
    if (x >= width() - box.right) edges |= Qt::RightEdge;
    if (y < box.top) edges |= Qt::TopEdge;
    if (y >= height() - box.bottom) edges |= Qt::BottomEdge;
    return edges;
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    WindowImplBase* w = impl();
    if (!w) return;
    if (caption_drag_ && (e->buttons() & Qt::LeftButton)) {
      DragByCaption(e->globalPosition().toPoint());
      return;
    }
    const int x = e->position().x(), y = e->position().y();
    if (!(e->buttons() & Qt::LeftButton)) {
      const Qt::Edges edges = SizeEdges(w->GetPaintManager(), x, y);
      const bool diagonal_down = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
      const bool diagonal_up = edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge);
      if (diagonal_down) setCursor(Qt::SizeFDiagCursor);
      else if (diagonal_up) setCursor(Qt::SizeBDiagCursor);
      else if (edges & (Qt::LeftEdge | Qt::RightEdge)) setCursor(Qt::SizeHorCursor);
      else if (edges) setCursor(Qt::SizeVerCursor);
      else unsetCursor();
    }
    w->GetPaintManager().MouseMove(x, y);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // A popup holds the mouse while it is open: every press comes here, and one
    // outside it closes it, whatever the button.
    if (ClosePopupOnPressOutside(e)) return;
    WindowImplBase* w = impl();
    if (!w || e->button() != Qt::LeftButton) return;
    const int x = e->position().x(), y = e->position().y();
    if (const Qt::Edges edges = SizeEdges(w->GetPaintManager(), x, y); edges && windowHandle()) {
      windowHandle()->startSystemResize(edges);
      return;
    }
    if (w->GetPaintManager().InCaption(x, y)) {
      // The move starts once the mouse has moved, so that a double click on the
      // title bar still arrives.
      caption_drag_ = CaptionDrag{e->globalPosition().toPoint(), pos(), false};
      return;
    }
    w->GetPaintManager().MouseDown(x, y, false);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (ClosePopupOnPressOutside(e)) return;
    WindowImplBase* w = impl();
    if (!w || e->button() != Qt::LeftButton) return;
    const int x = e->position().x(), y = e->position().y();
    const UiMargins& box = w->GetPaintManager().GetSizeBox();
    const bool resizable = box.left || box.top || box.right || box.bottom;
    if (w->GetPaintManager().InCaption(x, y)) {
      caption_drag_.reset();
      // A double click on the title bar maximises or restores, as everywhere.
      if (resizable) {
        if (isMaximized() && window_) window_->Restore();
        else if (isMaximized()) showNormal();
        else showMaximized();
      }
      return;
    }
    w->GetPaintManager().MouseDown(x, y, true);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && caption_drag_) {
      caption_drag_.reset();
      return;
    }
    if (WindowImplBase* w = impl(); w && e->button() == Qt::LeftButton)
      w->GetPaintManager().MouseUp(e->position().x(), e->position().y());
  }
  void wheelEvent(QWheelEvent* e) override {
    WindowImplBase* w = impl();
    const int delta = e->angleDelta().y();
    if (w && delta != 0) w->GetPaintManager().WheelDelta(e->position().x(), e->position().y(), delta);
  }
  void leaveEvent(QEvent*) override {
    if (WindowImplBase* w = impl()) w->GetPaintManager().MouseLeave();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (!window_) return;
    if (windowType() == Qt::Popup && e->key() == Qt::Key_Escape) {
      ClosePopup();
      return;
    }
    const int vk = VirtualKey(e->key());
    if (vk) {
      if (WindowImplBase* w = impl()) w->GetPaintManager().KeyDown(vk);
      if (!window_) return;
      window_->HandleMessage(WM_KEYDOWN, vk, 0);
    }
    if (!window_) return;
    const QString text = e->text();
    if (e->key() == Qt::Key_Escape) window_->HandleMessage(WM_CHAR, VK_ESCAPE, 0);
    else if (!text.isEmpty() && text[0].unicode() >= 32)
      window_->HandleMessage(WM_CHAR, text[0].unicode(), 0);
  }
  // Tab and Shift+Tab, here and in the native edits (which hand them up): the
  // focus moves through the controls in reading order, as the paint manager
  // lays them out, not in the order Qt made the edits.
  bool focusNextPrevChild(bool next) override {
    WindowImplBase* w = impl();
    if (!w || windowType() == Qt::Popup) return QWidget::focusNextPrevChild(next);
    w->GetPaintManager().FocusNext(next);
    return true;
  }
  void closeEvent(QCloseEvent* e) override {
    // Closing from the window manager goes the same way as Close().
    e->ignore();
    if (window_) window_->HostClosed();
  }

 private:
  // Hidden at once, so that Qt hands the press on to what lies under it (the
  // window, another button); the window object closes from the queue.
  void ClosePopup() {
    hide();
    if (window_) window_->Close(IDCANCEL);
  }
  bool ClosePopupOnPressOutside(QMouseEvent* e) {
    if (windowType() != Qt::Popup || rect().contains(e->position().toPoint())) return false;
    // A press on what opened the popup only closes it: handed on, it would open
    // the popup again.
    if (window_ && window_->PopupOpener().contains(e->globalPosition().toPoint()))
      setAttribute(Qt::WA_NoMouseReplay);
    ClosePopup();
    return true;
  }

  // A press on the title bar: where, and where the window was.
  struct CaptionDrag {
    QPoint press_global;
    QPoint window_at_press;
    bool moving;
  };

  void DragByCaption(QPoint global) {
    CaptionDrag& drag = *caption_drag_;
    if (!drag.moving) {
      if ((global - drag.press_global).manhattanLength() < QApplication::startDragDistance()) return;
      drag.moving = true;
      // The window manager moves the window where it can (it also snaps and
      // crosses screens); elsewhere the window follows the mouse itself.
      if (!isMaximized() && windowHandle() && windowHandle()->startSystemMove()) {
        caption_drag_.reset();
        return;
      }
    }
    if (!isMaximized()) move(drag.window_at_press + (global - drag.press_global));
  }

  CWindowWnd* window_;
  std::optional<CaptionDrag> caption_drag_;
  QRect normal_geometry_;
};

// --- Closable modality --------------------------------------------------------------------

namespace {

// The hosts of the modal loops now running, innermost last.
std::vector<QPointer<QWidget>>& ModalHosts() {
  static std::vector<QPointer<QWidget>> hosts;
  return hosts;
}

// Installed on the application while a window runs modally with
// Modality::kClosable: user input reaches the innermost modal window alone,
// except a press on a control another window keeps live (its close button).
// What is not input, painting and the window manager's close among it, goes
// everywhere. A window shown with Qt's own modality on top takes over.
class ClosableModalFilter final : public QObject {
 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!IsUserInputEvent(event->type())) return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    // The window system's windows hand input on to their widgets, which are
    // filtered in their turn.
    if (!widget) return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    QWidget* modal = ActiveModalWindow();
    if (modal && (widget == modal || modal->isAncestorOf(widget))) return false;
    return !OnLiveControl(widget, event);
  }

 private:
  bool OnLiveControl(QWidget* widget, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && pressed_live_) {
      pressed_live_ = false;  // the release that completes the click
      return true;
    }
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* host = dynamic_cast<WindowHost*>(widget);
    auto* window = host ? dynamic_cast<WindowImplBase*>(host->window()) : nullptr;
    if (!window || window->live_while_blocked().empty()) return false;
    const QPointF at = static_cast<QMouseEvent*>(event)->position();
    for (CControlUI* c = window->GetPaintManager().FindControl(static_cast<int>(at.x()), static_cast<int>(at.y()));
         c; c = c->GetParent()) {
      if (window->live_while_blocked().count(c->GetName())) {
        pressed_live_ = true;
        return true;
      }
    }
    return false;
  }

  bool pressed_live_ = false;
};

}  // namespace

namespace {

// A window manager may stack a new window under the one that has the focus
// (the monitor, clicked last), and ignores a raise asked for before it manages
// the window: the dialog asks again each time it becomes the active window.
class RaiseWhenActive final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) static_cast<QWidget*>(watched)->raise();
    return false;
  }
};

}  // namespace

AboveConsoleWindows::AboveConsoleWindows(QWidget& dialog) {
  // Found by its name: without a meta-object of its own, a search by its type
  // would take any child for it.
  static const QString kRaiseFilterName = QStringLiteral("velmora-raise-when-active");
  if (QGuiApplication::platformName() != "offscreen" &&
      !dialog.findChild<QObject*>(kRaiseFilterName, Qt::FindDirectChildrenOnly)) {
    auto* filter = new RaiseWhenActive(&dialog);
    filter->setObjectName(kRaiseFilterName);
    dialog.installEventFilter(filter);
  }
  for (const auto& [host, window] : Registry()) {
    if (host == &dialog || !host->isVisible() || !(host->windowFlags() & Qt::WindowStaysOnTopHint)) continue;
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Only the on-screen window's state: the widget keeps its flag, and gets it back.
    if (QWindow* handle = host->windowHandle()) {
      handle->setFlag(Qt::WindowStaysOnTopHint, false);
      lowered_.emplace_back(host);
    }
  }
}

AboveConsoleWindows::~AboveConsoleWindows() {
  for (const QPointer<QWidget>& host : lowered_)
    if (host && host->windowHandle()) host->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
}

FocusReturn::FocusReturn() : window_(QApplication::activeWindow()), widget_(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
  if (!window_ || !window_->isVisible()) return;
  window_->activateWindow();
  if (widget_ && widget_->window() == window_ && widget_->isVisible()) widget_->setFocus(Qt::OtherFocusReason);
}

HWND ActiveModalWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  const auto& hosts = ModalHosts();
  for (auto it = hosts.rbegin(); it != hosts.rend(); ++it)
    if (*it) return it->data();
  return nullptr;
}

// --- CWindowWnd -------------------------------------------------------------------------

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
  timers_.clear();
  if (host_) {
    Registry().erase(host_.data());
    static_cast<WindowHost*>(host_.data())->Detach();
    host_->hide();
    host_->deleteLater();
  }
}

HWND CWindowWnd::Create(HWND parent, const std::string& title, std::uint32_t style,
                        std::uint32_t ex_style, int x, int y, int cx, int cy) {
  if (host_) return host_;
  parent_ = parent;
  closing_ = false;
  host_ = new WindowHost(this, parent);
  Qt::WindowFlags flags = Qt::Window;
  if (style & WS_POPUP) flags |= Qt::FramelessWindowHint;
  if (ex_style & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  host_->setWindowFlags(flags);
  host_->setWindowTitle(QString::fromStdString(title));
  host_->setObjectName(QString::fromStdString(GetWindowClassName()));
  Registry()[host_.data()] = this;
  HostCreated();
  if (SendMessage(WM_CREATE) < 0) {
    Registry().erase(host_.data());
    static_cast<WindowHost*>(host_.data())->Detach();
    delete host_.data();
    return nullptr;
  }
  if (cx > 0 && cy > 0) host_->resize(cx, cy);
  if (x >= 0 && y >= 0) host_->move(x, y);
  if (style & WS_VISIBLE) host_->show();
  return host_;
}

HWND CWindowWnd::GetHWND() const { return host_.data(); }

std::string CWindowWnd::GetTitle() const {
  return host_ ? host_->windowTitle().toStdString() : std::string();
}

void CWindowWnd::SetTitle(const std::string& title) {
  if (host_) host_->setWindowTitle(QString::fromStdString(title));
}

namespace {

// What the window may cover: the screen it is on, less the desktop's panels.
QRect AvailableArea(const QWidget& host) {
  QScreen* screen = host.screen() ? host.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

void CWindowWnd::FitIntoScreen() {
  if (!host_) return;
  const QRect area = AvailableArea(*host_);
  if (area.isEmpty()) return;
  // A layout's size and minimum are in the skin's units; at a large scale factor
  // they may be more than the screen holds, and a window larger than its screen
  // puts its title bar and buttons out of reach.
  host_->setMinimumSize(host_->minimumSize().boundedTo(area.size()));
  host_->resize(host_->size().boundedTo(area.size()));
}

void CWindowWnd::CenterWindow() {
  if (!host_) return;
  const QRect screen = AvailableArea(*host_);
  QRect area = screen;
  if (parent_ && IsWindow(parent_)) area = parent_->window()->geometry();
  if (area.isEmpty()) return;
  QPoint at = area.center() - QPoint(host_->width() / 2, host_->height() / 2);
  // Centred on a parent near the screen's edge, the title bar stays on the screen.
  if (!screen.isEmpty()) {
    at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - host_->width())));
    at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - host_->height())));
  }
  host_->move(at);
}

void CWindowWnd::ShowWindow(bool show, bool take_focus) {
  if (!host_) return;
  if (!show) {
    host_->hide();
    return;
  }
  host_->show();
  if (take_focus) {
    if (QGuiApplication::platformName() != "offscreen") host_->raise();
    host_->activateWindow();
    host_->setFocus(Qt::OtherFocusReason);
  }
}

int CWindowWnd::ShowModal() {
  if (!host_) return -1;
  const FocusReturn focus_return;
  if (!closing_) {
    const AboveConsoleWindows above(*host_);
    std::optional<ClosableModalFilter> filter;
    if (modality_ == Modality::kClosable) {
      filter.emplace();
      QCoreApplication::instance()->installEventFilter(&*filter);
    } else {
      host_->setWindowModality(Qt::ApplicationModal);
    }
    ModalHosts().emplace_back(host_.data());
    host_->show();
    if (QGuiApplication::platformName() != "offscreen") host_->raise();
    host_->activateWindow();
    QEventLoop loop;
    modal_loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modal_loop_ = nullptr;
    ModalHosts().pop_back();
  }  // the filter goes with its scope
  const int result = closing_ ? modal_result_ : -1;
  DestroyNow();
  return result;
}

void CWindowWnd::Close(int result) {
  if (!host_ || closing_) return;
  closing_ = true;
  modal_result_ = result;
  if (modal_loop_) {
    modal_loop_->exit(0);  // ShowModal destroys the window once its loop has ended
    return;
  }
  QMetaObject::invokeMethod(lifetime_.get(), [this] { DestroyNow(); }, Qt::QueuedConnection);
}

void CWindowWnd::HostClosed() { Close(IDCANCEL); }

void CWindowWnd::DestroyNow() {
  if (!host_) return;
  HWND hwnd = host_;
  for (auto& [id, timer] : timers_) timer->Stop();
  HandleMessage(WM_DESTROY, 0, 0);
  if (!host_) return;
  Registry().erase(host_.data());
  static_cast<WindowHost*>(host_.data())->Detach();
  host_->hide();
  host_->deleteLater();
  host_ = nullptr;
  timers_.clear();
  OnFinalMessage(hwnd);
}

void CWindowWnd::Minimize() { if (host_) host_->showMinimized(); }
void CWindowWnd::Maximize() { if (host_) host_->showMaximized(); }
void CWindowWnd::Restore() {
  if (!host_) return;
  // Back to where it was before, on every platform: some leave a window
  // restored at its maximised size.
  const QRect normal = static_cast<WindowHost*>(host_.data())->normal_geometry();
  host_->showNormal();
  host_->setGeometry(normal);
}
bool CWindowWnd::IsMaximized() const { return host_ && host_->isMaximized(); }
void CWindowWnd::ResizeClient(int width, int height) { if (host_) host_->resize(width, height); }

QRect CWindowWnd::NormalGeometry() const {
  if (!host_) return {};
  return static_cast<const WindowHost*>(host_.data())->normal_geometry();
}

void CWindowWnd::PlaceAt(const QRect& normal, bool maximized) {
  if (!host_) return;
  const QRect placed = KeptWithin(normal, AvailableAreaFor(normal), host_->minimumSize());
  auto* host = static_cast<WindowHost*>(host_.data());
  host->setGeometry(placed);
  host->set_normal_geometry(placed);
  if (maximized) host->showMaximized();
}

void CWindowWnd::SetTimer(std::uint32_t id, int period_ms) {
  if (!host_) return;
  auto& timer = timers_[id];
  if (!timer) {
    // Kept until the window goes: a handler may kill its own timer while it fires.
    timer = Clock().MakeTimer([this, id, alive = QPointer<QObject>(lifetime_.get())] {
      if (alive) HandleMessage(WM_TIMER, id, 0);
    });
  }
  timer->Start(period_ms > 0 ? period_ms : 1);
}

void CWindowWnd::KillTimer(std::uint32_t id) {
  auto found = timers_.find(id);
  if (found != timers_.end()) found->second->Stop();
}

bool CWindowWnd::IsTimerArmed(std::uint32_t id) const {
  auto found = timers_.find(id);
  return found != timers_.end() && found->second->IsActive();
}

bool CWindowWnd::PostMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (!host_) return false;
  QCoreApplication::postEvent(host_, new MessageEvent(msg, wparam, lparam));
  return true;
}

LRESULT CWindowWnd::SendMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return HandleMessage(msg, wparam, lparam);
}

LRESULT CWindowWnd::HandleMessage(UINT, WPARAM, LPARAM) { return 0; }

void CWindowWnd::HostPainted() {
  if (!first_paint_) return;
  auto callback = std::move(first_paint_);
  first_paint_ = nullptr;
  callback();
}

CWindowWnd* CWindowWnd::FromHandle(HWND hwnd) {
  auto found = Registry().find(hwnd);
  return found == Registry().end() ? nullptr : found->second;
}

bool IsWindow(HWND hwnd) { return hwnd && CWindowWnd::FromHandle(hwnd) != nullptr; }

bool PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  CWindowWnd* window = CWindowWnd::FromHandle(hwnd);
  return window && window->PostMessage(msg, wparam, lparam);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  CWindowWnd* window = CWindowWnd::FromHandle(hwnd);
  return window ? window->SendMessage(msg, wparam, lparam) : 0;
}

void PostQuitMessage(int status) {
  // Queued, as a quit message would be: the handler that asks for it finishes first.
  QMetaObject::invokeMethod(qApp, [status] { QCoreApplication::exit(status); },
                            Qt::QueuedConnection);
}

// --- WindowImplBase ---------------------------------------------------------------------

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() {
  // The controls' native edits belong to the host; drop the controls first.
  paint_manager_.AttachDialog(nullptr);
}

void WindowImplBase::Notify(TNotifyUI&) {}

CControlUI* WindowImplBase::CreateControl(const std::string&) { return nullptr; }

LRESULT WindowImplBase::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  bool handled = false;
  LRESULT result = 0;
  switch (msg) {
    case WM_CREATE: result = OnCreate(msg, wparam, lparam, handled); break;
    case WM_DESTROY: result = OnDestroy(msg, wparam, lparam, handled); break;
    case WM_CHAR:
      result = OnChar(msg, wparam, lparam, handled);
      if (!handled && wparam == VK_ESCAPE) handled = PressButton(CancelButton());
      break;
    case WM_KEYDOWN:
      result = OnKeyDown(msg, wparam, lparam, handled);
      // A focused button has pressed itself (the paint manager gave it the key first).
      if (!handled && wparam == VK_RETURN && !dynamic_cast<CButtonUI*>(paint_manager_.GetFocus()))
        handled = PressButton(DefaultButton());
      break;
    case WM_SIZE: result = OnSize(msg, wparam, lparam, handled); break;
    default: result = HandleCustomMessage(msg, wparam, lparam, handled); break;
  }
  if (handled) return result;
  return CWindowWnd::HandleMessage(msg, wparam, lparam);
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  paint_manager_.Init(host_, this);
  paint_manager_.AddNotifier(this);
  BuildResult built = CDialogBuilder().Create(GetSkinFile(), this, &paint_manager_);
  if (!built) {
    layout_error_ = built.error;
    return -1;
  }
  paint_manager_.AttachDialog(built.root);
  auto& attrs = built.window_attributes;
  if (auto it = attrs.find("size"); it != attrs.end()) {
    SIZE size = ParseSize(it->second);
    if (size.cx > 0 && size.cy > 0) host_->resize(size.cx, size.cy);
  }
  if (auto it = attrs.find("mininfo"); it != attrs.end()) {
    SIZE size = ParseSize(it->second);
    host_->setMinimumSize(size.cx, size.cy);
  }
  FitIntoScreen();
  if (auto it = attrs.find("caption"); it != attrs.end())
    paint_manager_.SetCaptionRect(ParseRect(it->second));
  if (auto it = attrs.find("sizebox"); it != attrs.end())
    paint_manager_.SetSizeBox(ParseMargins(it->second));
  QMetaObject::invokeMethod(lifetime_.get(), [this] { SendWindowInit(); }, Qt::QueuedConnection);
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

std::string WindowImplBase::CancelButton() const {
  return paint_manager_.FindControl("button_cancel") ? "button_cancel" : "button_close";
}

bool WindowImplBase::PressButton(const std::string& name) {
  auto* button = name.empty() ? nullptr : dynamic_cast<CButtonUI*>(paint_manager_.FindControl(name));
  return button && button->Activate();
}

void WindowImplBase::SendWindowInit() {
  if (initialized_ || !host_ || !paint_manager_.GetRoot()) return;
  initialized_ = true;
  paint_manager_.Resize(host_->width(), host_->height());
  paint_manager_.SendNotify(paint_manager_.GetRoot(), "windowinit");
}

}  // namespace velmora::ui
