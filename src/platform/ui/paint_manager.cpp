/*
 * Keeps the process-wide UI state (paths, skin source, shared fonts and default attributes, dialog
 * services, the list of live managers) in one lazily built record, and per window the control
 * tree, name index, timers, notifiers, image cache and input state. The host window forwards
 * resize, paint, mouse, wheel and key calls here; most first lay the tree out if a resize or new
 * root asked for it, then find the control under the point and send it TEventUI events while
 * tracking the hot, captured and focused controls. Controls report renames and their going through
 * NameChanged and ControlGone, which drop them from the name map, those pointers and the timers.
 */
#include "platform/ui/paint_manager.h"

#include <set>

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/archive/skin_archive.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/containers.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/render.h"

namespace velmora::ui {
namespace {

// What all windows share: the process's paths, the skin and the shared resources.
struct Shared {
  std::string instance_path;
  std::string current_path;
  std::unique_ptr<SkinSource> source;
  // Stays zip until SetResourcePath or SetResourceZip sets it.
  int resource_type = CPaintManagerUI::kResourceZip;
  // When set, wins over default_dialogs; with neither, Dialogs uses a Qt service.
  DialogService* dialogs = nullptr;
  DialogService* default_dialogs = nullptr;
  // Each manager adds itself in its constructor and removes itself in its destructor.
  std::vector<CPaintManagerUI*> managers;
  // Shared fonts and defaults are looked up after the window's own ones, or alone when the window
  // forces shared resources.
  std::map<int, TFontInfo> fonts;
  // -1 means no shared default font, so GetFontInfo falls through to the fallback.
  int default_font = -1;
  std::map<std::string, std::string> defaults;
};

// A function-local static, built on first use, so no other file's static initialisation order
// matters.
Shared& shared() {
  static Shared instance;
  return instance;
}

// Fills only the derived metrics, so the caller sets the font first.
void MeasureFont(TFontInfo& info) {
  const QFontMetrics metrics(info.font);
  info.height = metrics.height();
  info.ave_char_width = metrics.averageCharWidth();
  info.external_leading = metrics.leading();
}

// The last resort of GetFontInfo when neither table matches; built once on the first call, 12
// pixels high.
const TFontInfo& FallbackFont() {
  static const TFontInfo font = [] {
    TFontInfo info;
    info.font = QFont("Noto Sans CJK SC");
    info.font.setPixelSize(12);
    info.size = 12;
    MeasureFont(info);
    return info;
  }();
  return font;
}

}  // namespace

// --- Process-wide ------------------------------------------------------------------

std::string CPaintManagerUI::GetInstancePath() { return shared().instance_path; }

// Resolves the executable through /proc/self/exe and, when that link cannot be read, falls back to
// argv0 made absolute, or the working directory when argv0 is null. The stored path ends with a
// slash so names can be appended directly.
void CPaintManagerUI::SetInstance(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0 ? argv0 : ".", ec);
  shared().instance_path = exe.parent_path().string() + "/";
}

std::string CPaintManagerUI::GetCurrentPath() { return shared().current_path; }
void CPaintManagerUI::SetCurrentPath(const std::string& path) { shared().current_path = path; }

void CPaintManagerUI::SetResourceType(int type) { shared().resource_type = type; }
int CPaintManagerUI::GetResourceType() { return shared().resource_type; }

bool CPaintManagerUI::SetResourceZip(const std::string& zip, bool, const std::string& password,
                                     std::string& error) {
  // A relative name is taken under the current path: current path "dir/" and "skin.zip" give
  // "dir/skin.zip", while a name starting with a slash is used as is.
  const std::string path = !zip.empty() && zip[0] == '/' ? zip : shared().current_path + zip;
  auto opened = OpenSkinArchive(path, password);
  // On failure the previous source and resource type stay in place.
  if (!opened) {
    error = opened.error;
    return false;
  }
  shared().resource_type = kResourceZip;
  shared().source = std::move(opened.value);
  return true;
}

bool CPaintManagerUI::SetResourcePath(const std::string& folder, std::string& error) {
  auto opened = OpenSkinFolder(folder);
  if (!opened) {
    error = opened.error;
    return false;
  }
  shared().resource_type = kResourceFolder;
  shared().source = std::move(opened.value);
  return true;
}

// Replaces the source without changing the resource type.
void CPaintManagerUI::SetResourceSource(std::unique_ptr<SkinSource> source) {
  shared().source = std::move(source);
}

const SkinSource* CPaintManagerUI::GetResourceSource() { return shared().source.get(); }

// Reads from whichever source was installed last; with none, the error says so.
bool CPaintManagerUI::LoadResource(const std::string& path, std::vector<std::uint8_t>& bytes,
                                   std::string& error) {
  if (!shared().source) {
    error = "no skin is loaded";
    return false;
  }
  auto read = shared().source->Read(path);
  if (!read) {
    error = read.error;
    return false;
  }
  bytes = std::move(read.value);
  return true;
}

void CPaintManagerUI::SetDialogService(DialogService* service) { shared().dialogs = service; }

void CPaintManagerUI::SetDefaultDialogService(DialogService* service) { shared().default_dialogs = service; }

// The Qt service is a function-local static built on first call, so it needs no registration and
// is there whenever neither shared service is set.
DialogService& CPaintManagerUI::Dialogs() {
  static QtDialogService qt_dialogs;
  if (shared().dialogs) return *shared().dialogs;
  return shared().default_dialogs ? *shared().default_dialogs : qt_dialogs;
}

const std::vector<CPaintManagerUI*>& CPaintManagerUI::AllManagers() { return shared().managers; }

// Drops the skin, shared fonts, defaults and default font; paths, dialog services and the manager
// list stay.
void CPaintManagerUI::Term() {
  shared().source.reset();
  shared().fonts.clear();
  shared().defaults.clear();
  shared().default_font = -1;
}

// Runs Qt's event loop and returns the code given to QApplication::exit.
int CPaintManagerUI::MessageLoop() { return QApplication::exec(); }

// --- This window ---------------------------------------------------------------------

CPaintManagerUI::CPaintManagerUI() { shared().managers.push_back(this); }

// The timers are freed first because their callbacks capture this manager.
CPaintManagerUI::~CPaintManagerUI() {
  std::erase(shared().managers, this);
  timers_.clear();
  // Controls report their going while the maps still exist.
  focus_ = hot_ = captured_ = nullptr;
  root_.reset();
}

void CPaintManagerUI::Init(QWidget* host, CWindowWnd* window) {
  host_ = host;
  window_ = window;
}

// Takes ownership of root and deletes the previous tree. The input pointers are cleared first
// because they point into the old tree; layout waits for the next call that checks need_layout_.
void CPaintManagerUI::AttachDialog(CControlUI* root) {
  focus_ = hot_ = captured_ = nullptr;
  root_.reset(root);
  if (root_) root_->SetManager(this, nullptr);
  need_layout_ = true;
  Invalidate();
}

// Looks up the map that NameChanged and ControlGone keep; unnamed controls are not in it.
CControlUI* CPaintManagerUI::FindControl(const std::string& name) const {
  auto found = names_.find(name);
  return found == names_.end() ? nullptr : found->second;
}

// Hit-tests from the root down; nullptr with no tree or nothing at the point.
CControlUI* CPaintManagerUI::FindControl(int x, int y) const {
  return root_ ? root_->FindControlAt(x, y) : nullptr;
}

// The old entry is removed only if it still maps to this control, so a rename does not evict
// another control now holding that name. With duplicate names the one registered last wins.
void CPaintManagerUI::NameChanged(CControlUI* control, const std::string& old_name) {
  if (!old_name.empty()) {
    auto found = names_.find(old_name);
    if (found != names_.end() && found->second == control) names_.erase(found);
  }
  if (!control->GetName().empty()) names_[control->GetName()] = control;
}

// Removes the name under the same rule as NameChanged, clears any input pointer to the control and
// kills all its timers.
void CPaintManagerUI::ControlGone(CControlUI* control) {
  if (!control->GetName().empty()) {
    auto found = names_.find(control->GetName());
    if (found != names_.end() && found->second == control) names_.erase(found);
  }
  if (focus_ == control) focus_ = nullptr;
  if (hot_ == control) hot_ = nullptr;
  if (captured_ == control) captured_ = nullptr;
  KillTimer(control);
}

// One QTimer per control and id, created on first use and reused; setting it again restarts it
// with the new interval. An interval of zero or less becomes 1 ms.
void CPaintManagerUI::SetTimer(CControlUI* control, std::uint32_t id, int elapse_ms) {
  if (!control) return;
  auto& timer = timers_[{control, id}];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    // The lambda holds the raw control pointer; ControlGone killing the control's timers is what
    // stops it firing afterwards.
    QObject::connect(timer.get(), &QTimer::timeout, [this, control, id] { TimerFired(control, id); });
  }
  timer->start(elapse_ms > 0 ? elapse_ms : 1);
}

void CPaintManagerUI::KillTimer(CControlUI* control, std::uint32_t id) {
  auto found = timers_.find({control, id});
  if (found == timers_.end()) return;
  // The timer may be the one firing right now: it goes from the queue.
  found->second->stop();
  // release() passes the QTimer to deleteLater, so erasing the entry does not delete it inside its
  // own timeout.
  found->second.release()->deleteLater();
  timers_.erase(found);
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  // Keys order by control, then id, so lower_bound at id 0 lands on the control's first timer and
  // the loop ends at the first key of another control.
  for (auto it = timers_.lower_bound({control, 0}); it != timers_.end() && it->first.first == control;) {
    it->second->stop();
    it->second.release()->deleteLater();
    it = timers_.erase(it);
  }
}

// True only while the timer exists and runs; killed, single-shot expired or never set gives false.
bool CPaintManagerUI::IsTimerArmed(const CControlUI* control, std::uint32_t id) const {
  auto found = timers_.find({const_cast<CControlUI*>(control), id});
  return found != timers_.end() && found->second->isActive();
}

// Timer events go straight to their control, with no hit testing or focus check.
void CPaintManagerUI::TimerFired(CControlUI* control, std::uint32_t id) {
  TEventUI event{UiEvent::kTimer};
  event.timer_id = id;
  event.timestamp = MonotonicMs();
  control->DoEvent(event);
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) { notifiers_.push_back(notifier); }
void CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) { std::erase(notifiers_, notifier); }

// A zero timestamp is filled in here, so messages built elsewhere are stamped as well.
void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  if (msg.dwTimestamp == 0) msg.dwTimestamp = MonotonicMs();
  if (!async) {
    // A handler may add or remove notifiers; deliver to those present now.
    auto notifiers = notifiers_;
    // Iterates a copy and checks each against the live list, so a notifier removed by an earlier
    // handler is skipped and one added during delivery first hears the next message.
    for (INotifyUI* notifier : notifiers)
      if (std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end())
        notifier->Notify(msg);
    return;
  }
  // From the queue; dropped if this manager or the sender has gone meanwhile.
  QTimer::singleShot(0, lifetime_.get(), [this, msg, host = QPointer<QWidget>(host_)]() mutable {
    // The queued call is bound to lifetime_ and checks the host through a QPointer, so it does
    // nothing once the manager or its window has gone.
    if (!host || !root_) return;
    bool alive = msg.pSender == nullptr;
    // The sender counts as alive only if some control in the current tree is that pointer; a
    // sender deleted or replaced by AttachDialog meanwhile drops the message.
    if (!alive) root_->ForEach([&](CControlUI* c) { alive = alive || c == msg.pSender; });
    if (alive) SendNotify(msg, false);
  });
}

void CPaintManagerUI::SendNotify(CControlUI* control, const std::string& type, WPARAM wparam,
                                 LPARAM lparam, bool async) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.dwTimestamp = MonotonicMs();
  SendNotify(msg, async);
}

// A size of zero or less is drawn at 12 pixels but stored as given. force_shared_ sends every font
// of this window to the shared table, and is_default then sets the shared default instead of the
// window's.
void CPaintManagerUI::AddFont(int id, const std::string& family, int size, bool bold, bool italic,
                              bool is_shared, bool is_default) {
  TFontInfo info;
  info.font = QFont(QString::fromStdString(family));
  info.font.setPixelSize(size > 0 ? size : 12);
  info.font.setBold(bold);
  info.font.setItalic(italic);
  info.font.setHintingPreference(QFont::PreferNoHinting);
  info.size = size;
  info.bold = bold;
  MeasureFont(info);
  if (is_shared || force_shared_) {
    shared().fonts[id] = info;
    if (is_default) shared().default_font = id;
  } else {
    fonts_[id] = info;
    if (is_default) default_font_ = id;
  }
}

// Order: the window's font by id, the shared font by id, the window's default, the shared default,
// the fallback; force_shared_ skips the window's table. E.g. id 3 found nowhere, window default 1:
// window font 1 is returned.
const TFontInfo& CPaintManagerUI::GetFontInfo(int index) const {
  auto lookup = [](const std::map<int, TFontInfo>& fonts, int id) -> const TFontInfo* {
    auto found = fonts.find(id);
    return found == fonts.end() ? nullptr : &found->second;
  };
  if (!force_shared_)
    if (const TFontInfo* f = lookup(fonts_, index)) return *f;
  if (const TFontInfo* f = lookup(shared().fonts, index)) return *f;
  if (!force_shared_)
    if (const TFontInfo* f = lookup(fonts_, default_font_)) return *f;
  if (const TFontInfo* f = lookup(shared().fonts, shared().default_font)) return *f;
  return FallbackFont();
}

void CPaintManagerUI::AddDefaultAttributeList(const std::string& control_class,
                                              const std::string& list, bool is_shared) {
  (is_shared || force_shared_ ? shared().defaults : defaults_)[control_class] = list;
}

// A window entry wins over a shared one for the same class unless force_shared_. The pointer stays
// valid until the entry is erased; Term clears the shared map.
const std::string* CPaintManagerUI::GetDefaultAttributeList(const std::string& control_class) const {
  if (!force_shared_) {
    auto found = defaults_.find(control_class);
    if (found != defaults_.end()) return &found->second;
  }
  auto found = shared().defaults.find(control_class);
  return found == shared().defaults.end() ? nullptr : &found->second;
}

// Cached per window by the requested path, failures included as null, so each path reaches the
// skin source at most once per manager.
const QPixmap* CPaintManagerUI::GetImage(const std::string& path) {
  auto cached = images_.find(path);
  if (cached != images_.end()) return cached->second.get();
  // A double-size variant ("x@2x.png") keeps images sharp on high-DPI screens.
  // An image that is there but does not decode is reported once (the cache
  // remembers it) and nothing is drawn in its place.
  const auto dot = path.rfind('.');
  const std::string hidpi = dot == std::string::npos ? path + "@2x" : path.substr(0, dot) + "@2x" + path.substr(dot);
  std::unique_ptr<QPixmap> pixmap;
  // The double-size file is tried first with ratio 2, so it draws at the same logical size as the
  // plain one.
  for (const auto& [file, ratio] : {std::pair{hidpi, 2.0}, std::pair{path, 1.0}}) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // A file absent from the skin is skipped silently; only undecodable data is reported.
    if (!LoadResource(file, bytes, error)) continue;
    auto decoded = std::make_unique<QPixmap>();
    if (!decoded->loadFromData(bytes.data(), static_cast<uint>(bytes.size()))) {
      static std::set<std::string> reported;  // once, not once per window
      if (reported.insert(file).second) qWarning("skin: the image %s is damaged and is not drawn", file.c_str());
      continue;
    }
    decoded->setDevicePixelRatio(ratio);
    pixmap = std::move(decoded);
    break;
  }
  const QPixmap* result = pixmap.get();
  images_[path] = std::move(pixmap);  // a missing image is remembered as missing
  return result;
}

namespace {

// What of a control its containers leave on screen.
UiRect ShownPart(const CControlUI& control) {
  // Intersects the control's rectangle with each ancestor's client area up to the root; a control
  // clipped wholly out of any of them gives an empty rectangle.
  UiRect shown = control.GetPos();
  for (CContainerUI* up = control.GetParent(); up; up = up->GetParent()) {
    const UiRect client = up->ClientRect();
    shown = {std::max(shown.left, client.left), std::max(shown.top, client.top), std::min(shown.right, client.right),
             std::min(shown.bottom, client.bottom)};
  }
  return shown;
}

// Edits are native widgets with a focus border of their own.
bool MarksItsOwnFocus(const CControlUI& control) {
  // These get no painted mark and keep keyboard focus in their own widget, as SetFocus relies on.
  return control.GetClass() == "EditUI" || control.GetClass() == "RichEditUI";
}

constexpr int kFocusMarkOutset = 2;

}  // namespace

// Empty when nothing has focus, the focused control is hidden or clipped out, or it marks its own
// focus.
UiRect CPaintManagerUI::FocusMarkRect() const {
  if (!focus_ || !focus_->IsVisible() || MarksItsOwnFocus(*focus_)) return {};
  const UiRect shown = ShownPart(*focus_);
  if (shown.empty()) return {};
  // Just outside the control, so that no skin's own border or image hides it,
  // but inside the window.
  return {std::max(shown.left - kFocusMarkOutset, 0), std::max(shown.top - kFocusMarkOutset, 0),
          std::min(shown.right + kFocusMarkOutset, width_), std::min(shown.bottom + kFocusMarkOutset, height_)};
}

// Stops are the focusable, enabled, visible controls with something on screen, ordered top to
// bottom and then by rows. E.g. tops 10, 12 and 40, the first control 20 high: middle is 20, so 10
// and 12 form a row sorted by left and 40 starts the next.
std::vector<CControlUI*> CPaintManagerUI::TabOrder() const {
  std::vector<CControlUI*> stops;
  if (!root_) return stops;
  root_->ForEach([&](CControlUI* c) {
    if (c->IsFocusable() && c->IsEnabled() && c->IsVisible() && !ShownPart(*c).empty()) stops.push_back(c);
  });
  std::stable_sort(stops.begin(), stops.end(),
                   [](const CControlUI* a, const CControlUI* b) { return a->GetPos().top < b->GetPos().top; });
  // Rows: a control whose top is above the middle of the row's first control
  // stands in that row; each row reads from the left.
  auto row = stops.begin();
  while (row != stops.end()) {
    const int middle = ((*row)->GetPos().top + (*row)->GetPos().bottom) / 2;
    auto end = std::find_if(row, stops.end(), [&](const CControlUI* c) { return c->GetPos().top >= middle; });
    // When the first control has zero or negative height its own top is not above the middle; this
    // still puts it in a row, so the loop advances.
    if (end == row) ++end;
    std::stable_sort(row, end,
                     [](const CControlUI* a, const CControlUI* b) { return a->GetPos().left < b->GetPos().left; });
    row = end;
  }
  return stops;
}

// Lays out first so positions are current. Wraps both ways; with focus not on a stop, forward goes
// to the first and backward to the last.
void CPaintManagerUI::FocusNext(bool forward) {
  LayoutIfNeeded();
  const std::vector<CControlUI*> stops = TabOrder();
  if (stops.empty()) return;
  const auto at = std::find(stops.begin(), stops.end(), focus_);
  std::size_t next;
  if (at == stops.end()) next = forward ? 0 : stops.size() - 1;
  else {
    const std::size_t index = static_cast<std::size_t>(at - stops.begin());
    // Adding the size before subtracting keeps the unsigned index from wrapping: index 0 of 5
    // going back gives 4.
    next = forward ? (index + 1) % stops.size() : (index + stops.size() - 1) % stops.size();
  }
  SetFocus(stops[next]);
}

// The old mark's area is invalidated before focus_ changes and the new one's after, so both places
// repaint.
void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == focus_) return;
  CControlUI* old = focus_;
  Invalidate(FocusMarkRect());
  focus_ = control;
  if (old) {
    TEventUI event{UiEvent::kKillFocus};
    event.timestamp = MonotonicMs();
    old->DoEvent(event);
  }
  // Checked again because the kill-focus handler may have moved focus; then no set-focus event is
  // sent.
  if (control && focus_ == control) {
    TEventUI event{UiEvent::kSetFocus};
    event.timestamp = MonotonicMs();
    control->DoEvent(event);
  }
  // With no control focused, the host widget still takes keyboard focus.
  if (!focus_ && host_ && !host_->hasFocus()) host_->setFocus(Qt::OtherFocusReason);
  // A control without a native widget takes the keys through the window.
  if (focus_ && !MarksItsOwnFocus(*focus_) && host_ && !host_->hasFocus()) host_->setFocus(Qt::OtherFocusReason);
  Invalidate(FocusMarkRect());
}

// Suppressed while LayoutIfNeeded runs, so each position change during layout does not request its
// own repaint.
void CPaintManagerUI::Invalidate() {
  if (host_ && !laying_out_) host_->update();
}

void CPaintManagerUI::Invalidate(const UiRect& rect) {
  if (host_ && !laying_out_ && !rect.empty())
    host_->update(QRect(rect.left, rect.top, rect.width(), rect.height()));
}

void CPaintManagerUI::LayoutIfNeeded() {
  // The flag is cleared before layout, so a call back into this method during layout returns at
  // once. The root is placed over the whole window.
  if (!need_layout_ || !root_) return;
  need_layout_ = false;
  laying_out_ = true;
  root_->SetPos({0, 0, width_, height_});
  laying_out_ = false;
}

// Lays out at once instead of waiting for the next paint or input.
void CPaintManagerUI::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  need_layout_ = true;
  LayoutIfNeeded();
  Invalidate();
}

void CPaintManagerUI::Paint(QPainter& painter, const UiRect& clip) {
  LayoutIfNeeded();
  if (root_) root_->DoPaint(painter, clip);
  // The focus mark over everything, so that the keyboard's place is always seen.
  const UiRect mark = FocusMarkRect();
  if (mark.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x7D, 0xC8, 0xFA), 1.5));
  painter.setBrush(Qt::NoBrush);
  // Inset by half the 1.5-pixel pen so the stroke stays inside the mark rectangle.
  painter.drawRoundedRect(QRectF(mark.left + 0.75, mark.top + 0.75, mark.width() - 1.5, mark.height() - 1.5), 3, 3);
  painter.restore();
}

// Leave goes to the old control before enter to the new; enter is skipped if a leave handler
// changed hot_. The tooltip follows the hot control.
void CPaintManagerUI::SetHot(CControlUI* control, int x, int y) {
  if (control == hot_) return;
  CControlUI* old = hot_;
  hot_ = control;
  if (old) {
    TEventUI event{UiEvent::kMouseLeave, x, y};
    event.timestamp = MonotonicMs();
    old->DoEvent(event);
  }
  if (control && hot_ == control) {
    TEventUI event{UiEvent::kMouseEnter, x, y};
    event.timestamp = MonotonicMs();
    control->DoEvent(event);
  }
  if (host_)
    host_->setToolTip(hot_ ? QString::fromStdString(hot_->ShownToolTip()) : QString());
}

// While a control holds the capture it gets every move and hot tracking pauses, so dragging off it
// sends no leave or enter.
void CPaintManagerUI::MouseMove(int x, int y) {
  LayoutIfNeeded();
  if (captured_) {
    TEventUI event{UiEvent::kMouseMove, x, y};
    event.timestamp = MonotonicMs();
    captured_->DoEvent(event);
    return;
  }
  CControlUI* control = FindControl(x, y);
  SetHot(control, x, y);
  if (control) {
    TEventUI event{UiEvent::kMouseMove, x, y};
    event.timestamp = MonotonicMs();
    control->DoEvent(event);
  }
}

// During a captured drag the hot control stays when the pointer leaves the window.
void CPaintManagerUI::MouseLeave() {
  if (!captured_) SetHot(nullptr, -1, -1);
}

// A press on empty space clears focus. A disabled control still becomes hot and clears focus but
// gets no event or capture. An enabled one captures the mouse until MouseUp whether or not it took
// focus.
void CPaintManagerUI::MouseDown(int x, int y, bool double_click) {
  LayoutIfNeeded();
  CControlUI* control = FindControl(x, y);
  SetHot(control, x, y);
  if (!control) {
    SetFocus(nullptr);
    return;
  }
  SetFocus(control->IsFocusable() && control->IsEnabled() && control->TakesFocusOnClick() ? control : nullptr);
  if (!control->IsEnabled()) return;
  captured_ = control;
  TEventUI event{double_click ? UiEvent::kDblClick : UiEvent::kButtonDown, x, y};
  event.timestamp = MonotonicMs();
  control->DoEvent(event);
}

// The release goes to the capturing control even when the pointer is now elsewhere; capture is
// cleared first.
void CPaintManagerUI::MouseUp(int x, int y) {
  CControlUI* control = captured_;
  captured_ = nullptr;
  if (!control) return;
  TEventUI event{UiEvent::kButtonUp, x, y};
  event.timestamp = MonotonicMs();
  control->DoEvent(event);
  // The control may be gone now (its click deleted it); only the manager is used.
  MouseMove(x, y);
}

void CPaintManagerUI::Wheel(int x, int y, bool up) {
  LayoutIfNeeded();
  CControlUI* control = FindControl(x, y);
  if (!control || !control->IsEnabled()) return;
  TEventUI event{UiEvent::kWheel, x, y};
  event.wheel_up = up;
  event.timestamp = MonotonicMs();
  control->DoEvent(event);
}

// wheel_ turns accumulated deltas into whole notches; each notch is one Wheel call, its sign
// giving the direction.
void CPaintManagerUI::WheelDelta(int x, int y, int delta) {
  const int notches = wheel_.Add(delta);
  for (int i = 0; i < std::abs(notches); ++i) Wheel(x, y, notches > 0);
}

// Returns whether a control got the key, so the caller can handle it when none has focus.
bool CPaintManagerUI::KeyDown(int virtual_key) {
  if (!focus_) return false;
  TEventUI event{UiEvent::kKeyDown};
  event.key = virtual_key;
  event.timestamp = MonotonicMs();
  focus_->DoEvent(event);
  return true;
}

// Tells whether a point drags the window: only within the caption's rows, and a caption with
// bottom 0 or less counts as none.
bool CPaintManagerUI::InCaption(int x, int y) const {
  if (caption_.bottom <= 0 || y < caption_.top || y >= caption_.bottom) return false;
  // Over a control that does something, the control gets the mouse; the bar's
  // own background, fillers, layouts, texts and pictures move the window.
  static const std::set<std::string> kPassive = {"ControlUI", "LabelUI", "ContainerUI",
                                                 "HorizontalLayoutUI", "VerticalLayoutUI",
                                                 "ProgressUI"};
  CControlUI* control = FindControl(x, y);
  // A point over no control counts as caption too.
  return !control || kPassive.count(control->GetClass()) > 0;
}

}  // namespace velmora::ui
