/*
 * Puts native Qt editing widgets inside controls that are otherwise drawn by hand: CEditUI holds a
 * QLineEdit, and CRichEditUI holds a QPlainTextEdit. Each widget is created as a child of the
 * manager's paint window when the control gets a manager. It is kept over the control's rectangle,
 * clipped to its containers, by PlaceNativeWidget through SyncNative, which every position,
 * visibility and enabled setter calls. Until the widget exists, text and settings are kept in
 * fields, and the widget is built from them. For the line edit, EditEventFilter turns native
 * focus, key and wheel events into the manager's focus and the control's notifications.
 */
#include "platform/ui/text_controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "platform/ui/containers.h"
#include "platform/ui/paint_manager.h"

namespace velmora::ui {
namespace {

// Turns the native edit's focus, key and wheel events into the control's
// notifications.
class EditEventFilter : public QObject {
 public:
  // owner_ is not owned. The filter is a child of the line edit, so the two are deleted together.
  EditEventFilter(CEditUI* owner, QObject* parent) : QObject(parent), owner_(owner) {}

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        // Keeps the manager's focus in step with the native focus.
        owner_->NativeFocusIn();
        break;
      case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another program or opening a popup keeps the edit going.
        owner_->NativeFocusOut(reason == Qt::ActiveWindowFocusReason ||
                               reason == Qt::PopupFocusReason);
        break;
      }
      case QEvent::KeyPress:
        // Returning true consumes the key, so the line edit never sees it. NativeKey decides this
        // key by key.
        return owner_->NativeKey(static_cast<QKeyEvent*>(event)->key());
      case QEvent::Wheel: {
        // wheel_ turns the raw deltas into a signed count of notches, and each notch raises one
        // notification. The event is always consumed, so the line edit does not handle the wheel
        // itself.
        const int notches = wheel_.Add(static_cast<QWheelEvent*>(event)->angleDelta().y());
        for (int i = 0; i < std::abs(notches); ++i) owner_->NativeWheel(notches > 0);
        return true;
      }
      default:
        break;
    }
    return false;
  }

 private:
  CEditUI* owner_;
  WheelNotches wheel_;
};

// Converts ARGB to a CSS rgba() value with the alpha scaled from 0–255 to 0–1. For example,
// 0x801B1D21 gives rgba(27,29,33,~0.502).
QString Css(ARGB color) {
  return QString("rgba(%1,%2,%3,%4)")
      .arg((color >> 16) & 0xFF)
      .arg((color >> 8) & 0xFF)
      .arg(color & 0xFF)
      .arg(((color >> 24) & 0xFF) / 255.0);
}

// When the rectangles do not overlap, the result can have right below left or bottom above top.
UiRect Intersect(const UiRect& a, const UiRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

}  // namespace

// Places the native widget in the paint window's coordinates, the same ones the control's position
// uses.
void PlaceNativeWidget(QWidget* widget, const CControlUI& control) {
  if (!widget) return;
  const UiRect& r = control.GetPos();
  UiRect clip = r;
  // Each container's client area narrows the visible part, so an edit scrolled partly out of a
  // list shows only the part that remains inside it.
  for (CContainerUI* up = control.GetParent(); up; up = up->GetParent())
    clip = Intersect(clip, up->ClientRect());
  if (!control.IsVisible() || clip.empty() || r.empty()) {
    widget->hide();
    return;
  }
  widget->setGeometry(r.left, r.top, r.width(), r.height());
  // The mask is given in the widget's own coordinates. For example, r=(10,100,210,130) with
  // clip=(10,110,210,130) gives the mask (0,10,200,20). An unclipped widget has its mask cleared,
  // so an old clip does not stay on it.
  if (clip.left != r.left || clip.top != r.top || clip.right != r.right || clip.bottom != r.bottom)
    widget->setMask(QRegion(clip.left - r.left, clip.top - r.top, clip.width(), clip.height()));
  else
    widget->clearMask();
  widget->show();
}

// --- CEditUI -----------------------------------------------------------------------

CEditUI::CEditUI() {
  // 6 px of padding is kept inside the left and right borders. The native background has its own
  // colour, apart from the control's bkcolor.
  text_padding_ = {6, 0, 6, 0};
  native_bk_ = 0xFF1B1D21;
}

CEditUI::~CEditUI() {
  // The native edit may be in the middle of delivering the event that removed this
  // control (a "return" whose handler rebuilds a list): unhook it, delete it later.
  if (edit_) {
    // The filter is removed first, so no event reaches the owner after the control is gone.
    edit_->removeEventFilter(filter_);
    edit_->hide();
    edit_->deleteLater();
  }
}

std::string CEditUI::GetText() const {
  // Once the line edit exists it holds the current text, and text_ only holds what was set.
  return edit_ ? edit_->text().toStdString() : text_;
}

void CEditUI::SetText(const std::string& text) {
  text_ = text;
  shown_text_ = text;
  // The widget is written only when its text differs, so a repeated set does not reset the caret
  // or the selection.
  if (edit_ && edit_->text().toStdString() != text) edit_->setText(QString::fromStdString(text));
}

void CEditUI::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  if (edit_) edit_->setReadOnly(read_only);
}

void CEditUI::SetMaxChar(int count) {
  max_char_ = count;
  if (edit_) edit_->setMaxLength(count);
}

void CEditUI::SetAttribute(const std::string& name, const std::string& value) {
  // Settings are kept in fields, so they also apply to a widget created later. password_ is only
  // read when SetManager builds the line edit.
  if (name == "readonly") SetReadOnly(ParseBool(value));
  else if (name == "password") password_ = ParseBool(value);
  else if (name == "numberonly") number_only_ = ParseBool(value);
  else if (name == "maxchar") SetMaxChar(std::atoi(value.c_str()));
  else if (name == "nativebkcolor") native_bk_ = ParseColor(value);
  else {
    CLabelUI::SetAttribute(name, value);
    // bkcolor also sets the native background. A later nativebkcolor can override it, and
    // whichever of the two comes last wins.
    if (name == "bkcolor") native_bk_ = bk_color_;
  }
  // The style is rebuilt after every attribute, because colours, padding, font and alignment all
  // feed the style sheet.
  ApplyStyle();
}

void CEditUI::SetManager(CPaintManagerUI* manager, CContainerUI* parent) {
  CLabelUI::SetManager(manager, parent);
  if (!manager || !manager->GetPaintWindow()) return;
  // The widget is kept if it already belongs to this paint window. Moving the control to another
  // window builds a new one, and the old one is deleted later.
  if (edit_ && edit_->parentWidget() == manager->GetPaintWindow()) return;
  if (edit_) {
    edit_->removeEventFilter(filter_);
    edit_->deleteLater();
  }
  // The new widget takes the stored text, read-only state, length limit and echo mode, then its
  // style and placement.
  edit_ = new QLineEdit(manager->GetPaintWindow());
  edit_->setObjectName(QString::fromStdString(name_));
  edit_->setFrame(false);
  edit_->setText(QString::fromStdString(text_));
  edit_->setReadOnly(read_only_);
  edit_->setMaxLength(max_char_);
  if (password_) edit_->setEchoMode(QLineEdit::Password);
  filter_ = new EditEventFilter(this, edit_);
  edit_->installEventFilter(filter_);
  ApplyStyle();
  SyncNative();
}

void CEditUI::ApplyStyle() {
  if (!edit_) return;
  Qt::Alignment align = Qt::AlignVCenter;
  // The DT_* flags map to Qt alignment. DT_CENTER takes precedence over DT_RIGHT, and text is
  // always centred vertically.
  if (text_style_ & DT_CENTER) align |= Qt::AlignHCenter;
  else if (text_style_ & DT_RIGHT) align |= Qt::AlignRight;
  else align |= Qt::AlignLeft;
  edit_->setAlignment(align);
  if (manager_) edit_->setFont(manager_->GetFont(font_));
  // A colour of zero means none is set, so the dark defaults are used for the text and the border.
  const ARGB text = text_color_ ? text_color_ : 0xFFE6E8EB;
  // CSS padding runs top, right, bottom, left, so %4 is the right padding and %5 the left.
  edit_->setStyleSheet(QString("QLineEdit{background:%1;color:%2;border:1px solid %3;"
                               "border-radius:3px;padding:0 %4px 0 %5px;"
                               "selection-background-color:#2F4A5E;}"
                               "QLineEdit:focus{border-color:#7DC8FA;}"
                               "QLineEdit:disabled{color:#5A6068;}")
                           .arg(Css(native_bk_), Css(text),
                                Css(border_color_ ? border_color_ : 0xFF363A42))
                           .arg(text_padding_.right)
                           .arg(text_padding_.left));
}

void CEditUI::SyncNative() {
  if (!edit_) return;
  // Disabling the control also disables the widget, so it stops taking input and uses the
  // :disabled colour.
  edit_->setEnabled(enabled_);
  PlaceNativeWidget(edit_, *this);
}

void CEditUI::SetPos(const UiRect& rect) {
  // Each setter here calls the base and then SyncNative, so the native widget follows every move,
  // show and hide.
  CLabelUI::SetPos(rect);
  SyncNative();
}

void CEditUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  SyncNative();
}

void CEditUI::SetInternVisible(bool visible) {
  CLabelUI::SetInternVisible(visible);
  SyncNative();
}

void CEditUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  SyncNative();
}

void CEditUI::DoEvent(TEventUI& event) {
  // When the manager gives focus, it is passed to the line edit. The hasFocus check stops the
  // FocusIn that follows from calling SetFocus again.
  if (event.type == UiEvent::kSetFocus && edit_ && !edit_->hasFocus()) {
    edit_->setFocus(Qt::OtherFocusReason);
  } else if (event.type == UiEvent::kKillFocus) {
    // Qt focus goes back to the paint window so the caret leaves the edit.
    if (edit_ && edit_->hasFocus() && manager_) manager_->GetPaintWindow()->setFocus(Qt::OtherFocusReason);
    if (!IsEdited()) return;  // nothing to commit
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::DoPaint(QPainter&, const UiRect&) {
  // The native edit draws itself.
}

void CEditUI::NativeFocusIn() {
  // Checking the current focus first avoids calling SetFocus again when the focus change came from
  // the manager itself.
  if (manager_ && manager_->GetFocus() != this) manager_->SetFocus(this);
}

void CEditUI::NativeFocusOut(bool window_still_active) {
  if (window_still_active) return;
  // Focus is cleared only if this edit still holds it, so a focus change made elsewhere is not
  // undone.
  if (manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
}

// The return value tells the filter whether the key is consumed. Left and Right notify and still
// move the caret; Up and Down notify and are consumed.
bool CEditUI::NativeKey(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return and the keypad Enter are always consumed, but "return" is raised only when IsEdited
      // holds.
      if (IsEdited()) Notify("return");
      return true;
    case Qt::Key_Left:
      Notify("direction", VK_LEFT);
      return false;  // the caret still moves
    case Qt::Key_Right:
      Notify("direction", VK_RIGHT);
      return false;
    case Qt::Key_Up:
      Notify("direction", VK_UP);
      return true;
    case Qt::Key_Down:
      Notify("direction", VK_DOWN);
      return true;
    default:
      return false;
  }
}

// The notification's value is 0 for a notch up and 1 for a notch down.
void CEditUI::NativeWheel(bool up) { Notify("scroll", up ? 0 : 1); }

// --- CRichEditUI -------------------------------------------------------------------

CRichEditUI::CRichEditUI() = default;

CRichEditUI::~CRichEditUI() {
  if (edit_) {
    edit_->hide();
    edit_->deleteLater();
  }
}

std::string CRichEditUI::GetText() const {
  // Gives the widget's plain text once it exists, otherwise the stored text.
  return edit_ ? edit_->toPlainText().toStdString() : text_;
}

void CRichEditUI::SetText(const std::string& text) {
  text_ = text;
  if (edit_) edit_->setPlainText(QString::fromStdString(text));
}

void CRichEditUI::AppendText(const std::string& text) {
  // Before the widget exists, text is added to text_, and SetManager loads it into the new widget.
  if (!edit_) {
    text_ += text;
    return;
  }
  // Insert at the end without adding a paragraph break the way appendPlainText does.
  QTextCursor cursor(edit_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromStdString(text));
}

void CRichEditUI::EndDown() {
  // Scrolls to the bottom of the text.
  if (edit_) edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->maximum());
}

void CRichEditUI::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  if (edit_) edit_->setReadOnly(read_only);
}

void CRichEditUI::SetAttribute(const std::string& name, const std::string& value) {
  // These attributes are accepted and ignored, so they do not reach the base class's SetAttribute.
  if (name == "readonly") SetReadOnly(ParseBool(value));
  else if (name == "vscrollbar" || name == "autovscroll" || name == "multiline" || name == "wantreturn") {
  } else CControlUI::SetAttribute(name, value);
}

void CRichEditUI::SetManager(CPaintManagerUI* manager, CContainerUI* parent) {
  CControlUI::SetManager(manager, parent);
  if (!manager || !manager->GetPaintWindow()) return;
  // Uses the same reuse-or-rebuild rule as the line edit. This widget has no event filter to
  // remove.
  if (edit_ && edit_->parentWidget() == manager->GetPaintWindow()) return;
  if (edit_) edit_->deleteLater();
  edit_ = new QPlainTextEdit(manager->GetPaintWindow());
  edit_->setObjectName(QString::fromStdString(name_));
  edit_->setPlainText(QString::fromStdString(text_));
  edit_->setReadOnly(read_only_);
  // A log, not a page to type tabs into: Tab moves on to the next control.
  edit_->setTabChangesFocus(true);
  // The font and colours are applied once, when the widget is built.
  edit_->setFont(manager->GetFont(font_));
  edit_->setStyleSheet(QString("QPlainTextEdit{background:%1;color:%2;border:1px solid #363A42;"
                               "border-radius:3px;selection-background-color:#2F4A5E;}")
                           .arg(Css(bk_color_ ? bk_color_ : 0xFF1B1D21),
                                Css(text_color_ ? text_color_ : 0xFFE6E8EB)));
  SyncNative();
}

// Only the placement is synchronised here; this control's enabled state is not passed to the
// widget.
void CRichEditUI::SyncNative() { PlaceNativeWidget(edit_, *this); }

void CRichEditUI::SetPos(const UiRect& rect) {
  CControlUI::SetPos(rect);
  SyncNative();
}

void CRichEditUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  SyncNative();
}

void CRichEditUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  SyncNative();
}

}  // namespace velmora::ui
