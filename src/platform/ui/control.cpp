/*
 * Implements the base control: it turns attribute strings into colours, flags, numbers and
 * rectangles, keeps the control's looks and geometry, and reports each change to the window's
 * paint manager. Setters that only change looks call Invalidate, which repaints the control's own
 * rectangle. Setters that change size or shown state call NeedParentUpdate, which asks for a
 * layout pass and a repaint of the whole window. SetManager attaches the control to a manager and
 * registers its name there; SetName reports renames and the destructor reports the control gone.
 * Painting runs in a fixed order that ends with the border, and input the control does not use
 * passes to its parent container.
 */
#include "platform/ui/control.h"

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "platform/ui/containers.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/render.h"

namespace velmora::ui {

// Steady-clock milliseconds cut to 32 bits, so the value wraps after 2^32 ms (about 49.7 days).
std::uint32_t MonotonicMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// --- Attribute values --------------------------------------------------------

ARGB ParseColor(const std::string& value) {
  // Strips a leading '#' or "0x"/"0X"; strtoul then reads hex digits up to the first other
  // character and gives 0 if there are none.
  std::string digits = value;
  if (!digits.empty() && digits[0] == '#') digits.erase(0, 1);
  else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits.erase(0, 2);
  ARGB color = static_cast<ARGB>(std::strtoul(digits.c_str(), nullptr, 16));
  // Six digits carry no alpha, so they are made opaque: "#FF8800" reads as 0x00FF8800 and becomes
  // 0xFFFF8800. Eight digits keep their own alpha, so "#80FF0000" stays half transparent.
  if (digits.size() == 6) color |= 0xFF000000u;
  return color;
}

// Only the exact strings "true" and "1" count; "True", "yes" or an empty value give false.
bool ParseBool(const std::string& value) { return value == "true" || value == "1"; }

// Splits on commas and reads each part with atoi, so a non-numeric part gives 0. An empty string
// gives no numbers, and a trailing comma adds no extra part.
static std::vector<int> ParseInts(const std::string& value) {
  std::vector<int> numbers;
  std::stringstream in(value);
  std::string part;
  while (std::getline(in, part, ',')) numbers.push_back(std::atoi(part.c_str()));
  return numbers;
}

UiRect ParseRect(const std::string& value) {
  auto n = ParseInts(value);
  // Pads missing numbers with 0 and drops extras: "10,20" gives {10, 20, 0, 0}.
  n.resize(4, 0);
  return {n[0], n[1], n[2], n[3]};
}

UiMargins ParseMargins(const std::string& value) {
  auto n = ParseInts(value);
  n.resize(4, 0);
  return {n[0], n[1], n[2], n[3]};
}

SIZE ParseSize(const std::string& value) {
  auto n = ParseInts(value);
  // "40" gives {40, 0}; more than two numbers are ignored.
  n.resize(2, 0);
  return {n[0], n[1]};
}

QColor ToQColor(ARGB color) {
  // The top byte of the ARGB value is the alpha; QColor takes it as its fourth argument.
  return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, (color >> 24) & 0xFF);
}

// --- CControlUI ----------------------------------------------------------------

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  // Without this the manager would keep a pointer to a destroyed control.
  if (manager_) manager_->ControlGone(this);
}

void CControlUI::SetName(const std::string& name) {
  if (name == name_) return;
  std::string old = name_;
  name_ = name;
  // The manager is given the previous name together with the control; an unchanged name returns
  // early and sends nothing.
  if (manager_) manager_->NameChanged(this, old);
}

void CControlUI::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
}

void CControlUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // Compares shown state (own flag and container flag) before and after. A relayout is requested
  // only when that changes, so toggling a control inside a hidden container costs nothing.
  const bool was_shown = IsVisible();
  visible_ = visible;
  if (!IsVisible() && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
  if (was_shown != IsVisible()) NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool visible) {
  // Unlike SetVisible, this neither skips an unchanged value nor asks for a relayout; it only
  // drops the focus once the control is no longer shown.
  intern_visible_ = visible;
  if (!IsVisible() && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Invalidate();
}

bool CControlUI::IsFocused() const { return manager_ && manager_->GetFocus() == this; }

void CControlUI::SetFocus() {
  if (manager_) manager_->SetFocus(this);
}

void CControlUI::SetBkColor(ARGB color) { bk_color_ = color; Invalidate(); }
void CControlUI::SetBorderColor(ARGB color) { border_color_ = color; Invalidate(); }
void CControlUI::SetBorderSize(int size) { border_size_ = size; Invalidate(); }
void CControlUI::SetBorderRound(int radius) { border_round_ = radius; Invalidate(); }
void CControlUI::SetBkImage(const std::string& image) { bk_image_ = image; Invalidate(); }
void CControlUI::SetForeImage(const std::string& image) { fore_image_ = image; Invalidate(); }
void CControlUI::SetTextColor(ARGB color) { text_color_ = color; Invalidate(); }
void CControlUI::SetFont(int index) { font_ = index; Invalidate(); }

void CControlUI::SetPos(const UiRect& rect) {
  rect_ = rect;
  Invalidate();
}

void CControlUI::SetFixedWidth(int width) {
  // Negative widths are ignored; 0 is accepted and means the control stretches.
  if (width < 0 || width == fixed_width_) return;
  fixed_width_ = width;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int height) {
  if (height < 0 || height == fixed_height_) return;
  fixed_height_ = height;
  NeedParentUpdate();
}

void CControlUI::SetPadding(UiMargins padding) {
  padding_ = padding;
  NeedParentUpdate();
}

void CControlUI::SetFloat(bool is_float, UiRect pos) {
  float_ = is_float;
  float_pos_ = pos;
  // A floating control takes its fixed size from its position rectangle, so EstimateSize reports
  // that size. Turning floating off keeps the sizes set before.
  if (is_float) {
    fixed_width_ = pos.width();
    fixed_height_ = pos.height();
  }
  NeedParentUpdate();
}

// The available size is ignored: the fixed sizes come back as they are, with 0 meaning stretch on
// that axis.
SIZE CControlUI::EstimateSize(SIZE) const { return {fixed_width_, fixed_height_}; }

void CControlUI::SetAttribute(const std::string& name, const std::string& value) {
  // Names not matched here become custom attributes. "pos" makes the control float at that
  // rectangle, while "float" sets only the flag. The min and max fields are written directly, with
  // no relayout.
  if (name == "name") SetName(value);
  else if (name == "text") SetText(value);
  else if (name == "tooltip") SetToolTip(value);
  else if (name == "userdata") SetUserData(value);
  else if (name == "visible") SetVisible(ParseBool(value));
  else if (name == "enabled") SetEnabled(ParseBool(value));
  else if (name == "mouse") SetMouseEnabled(ParseBool(value));
  else if (name == "width") SetFixedWidth(std::atoi(value.c_str()));
  else if (name == "height") SetFixedHeight(std::atoi(value.c_str()));
  else if (name == "minwidth") min_width_ = std::atoi(value.c_str());
  else if (name == "minheight") min_height_ = std::atoi(value.c_str());
  else if (name == "maxwidth") max_width_ = std::atoi(value.c_str());
  else if (name == "maxheight") max_height_ = std::atoi(value.c_str());
  else if (name == "padding") SetPadding(ParseMargins(value));
  else if (name == "pos") SetFloat(true, ParseRect(value));
  else if (name == "float") float_ = ParseBool(value);
  else if (name == "bkcolor") SetBkColor(ParseColor(value));
  else if (name == "bordercolor") SetBorderColor(ParseColor(value));
  else if (name == "bordersize") SetBorderSize(std::atoi(value.c_str()));
  else if (name == "borderround") SetBorderRound(std::atoi(value.c_str()));
  else if (name == "bkimage") SetBkImage(value);
  else if (name == "foreimage") SetForeImage(value);
  else if (name == "textcolor") SetTextColor(ParseColor(value));
  else if (name == "disabledtextcolor") SetDisabledTextColor(ParseColor(value));
  else if (name == "font") SetFont(std::atoi(value.c_str()));
  else if (name == "textpadding") SetTextPadding(ParseMargins(value));
  else if (name == "align") {
    // Both horizontal flags are cleared first, so "left" or any unknown value ends with neither
    // set, which is left alignment.
    text_style_ &= ~(DT_CENTER | DT_RIGHT);
    if (value == "center") text_style_ |= DT_CENTER;
    else if (value == "right") text_style_ |= DT_RIGHT;
  } else if (name == "valign") {
    text_style_ &= ~(DT_VCENTER | DT_BOTTOM);
    if (value == "center") text_style_ |= DT_VCENTER;
    else if (value == "bottom") text_style_ |= DT_BOTTOM;
  } else if (name == "multiline") {
    // Multiline and single line exclude each other: each choice sets its own flag and clears the
    // other.
    if (ParseBool(value)) text_style_ = (text_style_ & ~DT_SINGLELINE) | DT_WORDBREAK;
    else text_style_ = (text_style_ & ~DT_WORDBREAK) | DT_SINGLELINE;
  } else if (name == "endellipsis") {
    if (ParseBool(value)) text_style_ |= DT_END_ELLIPSIS;
    else text_style_ &= ~DT_END_ELLIPSIS;
  } else
    AddCustomAttribute(name, value);
}

// Parses name="value" pairs separated by whitespace, for example `text="a b" width='40'`. Each
// value runs to the next matching quote, with no escapes. Pairs before a malformed one have
// already been applied when false is returned, and an empty list returns true.
bool CControlUI::ApplyAttributeList(const std::string& list) {
  std::size_t i = 0;
  auto skip_space = [&] {
    while (i < list.size() && std::isspace(static_cast<unsigned char>(list[i]))) ++i;
  };
  for (;;) {
    skip_space();
    if (i >= list.size()) return true;
    const std::size_t name_start = i;
    while (i < list.size() && list[i] != '=' && !std::isspace(static_cast<unsigned char>(list[i])))
      ++i;
    std::string name = list.substr(name_start, i - name_start);
    skip_space();
    // A name ends at '=' or whitespace, so `width = "4"` is accepted; a missing '=' or an empty
    // name fails.
    if (i >= list.size() || list[i] != '=' || name.empty()) return false;
    ++i;
    skip_space();
    if (i >= list.size() || (list[i] != '"' && list[i] != '\'')) return false;
    const char quote = list[i++];
    const std::size_t value_end = list.find(quote, i);
    if (value_end == std::string::npos) return false;
    SetAttribute(name, list.substr(i, value_end - i));
    i = value_end + 1;
  }
}

const char* CControlUI::GetCustomAttribute(const std::string& name) const {
  auto found = custom_.find(name);
  // The pointer aims into the map's string and stays valid only until that attribute is replaced
  // or removed.
  return found == custom_.end() ? nullptr : found->second.c_str();
}

void CControlUI::AddCustomAttribute(const std::string& name, const std::string& value) {
  // An existing value under the same name is overwritten.
  custom_[name] = value;
}

bool CControlUI::RemoveCustomAttribute(const std::string& name) { return custom_.erase(name) > 0; }

void CControlUI::SetManager(CPaintManagerUI* manager, CContainerUI* parent) {
  // The parent is updated even when the manager stays the same, so a move between containers of
  // one window is recorded.
  parent_ = parent;
  if (manager_ == manager) return;
  if (manager_) manager_->ControlGone(this);
  manager_ = manager;
  // Under a new manager, a named control is registered with an empty previous name.
  if (manager_ && !name_.empty()) manager_->NameChanged(this, {});
}

CControlUI* CControlUI::FindControlAt(int x, int y) {
  if (!IsVisible() || !rect_.contains(x, y)) return nullptr;
  // A mouse-disabled control under the point gives nullptr rather than itself.
  return mouse_enabled_ ? this : nullptr;
}

void CControlUI::ForEach(const std::function<void(CControlUI*)>& visit) { visit(this); }

void CControlUI::DoEvent(TEventUI& event) {
  switch (event.type) {
    case UiEvent::kMouseEnter:
      Notify("mouseenter");
      break;
    case UiEvent::kMouseLeave:
      Notify("mouseleave");
      break;
    case UiEvent::kSetFocus:
      Notify("setfocus");
      break;
    case UiEvent::kKillFocus:
      Notify("killfocus");
      break;
    case UiEvent::kButtonDown:
    case UiEvent::kButtonUp:
    case UiEvent::kDblClick:
    case UiEvent::kWheel:
    // Mouse enter, leave and move, focus changes and timers stop here; only these five types go
    // up.
    case UiEvent::kKeyDown:
      // What this control does not use goes to its container: a click on a label
      // inside a list element selects the element, the wheel scrolls the layout.
      if (parent_) parent_->DoEvent(event);
      break;
    default:
      break;
  }
}

// The base control does nothing on activation; it only reports whether it is shown and enabled.
bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::DoPaint(QPainter& painter, const UiRect&) {
  PaintBkColor(painter);
  PaintBkImage(painter);
  PaintStatusImage(painter);
  PaintForeImage(painter);
  PaintText(painter);
  PaintBorder(painter);
}

void CControlUI::PaintBkColor(QPainter& painter) {
  // A colour of 0 means no background. Rounded corners are drawn antialiased, and save/restore
  // keeps the painter's pen and brush unchanged for the steps after.
  if (!bk_color_) return;
  if (border_round_ > 0) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(bk_color_));
    painter.drawRoundedRect(QRectF(rect_.left, rect_.top, rect_.width(), rect_.height()),
                            border_round_, border_round_);
    painter.restore();
  } else {
    CRenderEngine::DrawColor(painter, rect_, bk_color_);
  }
}

void CControlUI::PaintBkImage(QPainter& painter) {
  if (!bk_image_.empty()) DrawImage(painter, bk_image_);
}

void CControlUI::PaintStatusImage(QPainter&) {}

void CControlUI::PaintForeImage(QPainter& painter) {
  if (!fore_image_.empty()) DrawImage(painter, fore_image_);
}

ARGB CControlUI::EffectiveTextColor() const {
  // When no colour is set, fixed grey defaults are used for the disabled and normal text.
  if (!enabled_) return disabled_text_color_ ? disabled_text_color_ : 0xFF5A6068;
  return text_color_ ? text_color_ : 0xFFE6E8EB;
}

UiRect CControlUI::TextRect() const {
  return {rect_.left + text_padding_.left, rect_.top + text_padding_.top,
          rect_.right - text_padding_.right, rect_.bottom - text_padding_.bottom};
}

void CControlUI::PaintText(QPainter& painter) {
  const std::string text = GetText();
  if (text.empty()) return;
  CRenderEngine::DrawTextA(painter, manager_, TextBox(), text, EffectiveTextColor(), font_, TextDrawStyle());
}

TextFit CControlUI::TextFitting() const {
  return CRenderEngine::MeasureText(manager_, TextBox(), GetText(), font_, TextDrawStyle());
}

std::string CControlUI::ShownToolTip() const {
  const std::string text = GetText();
  // Empty text is not measured.
  const TextFit fit = text.empty() ? TextFit::kWhole : TextFitting();
  if (fit != TextFit::kElided && fit != TextFit::kCut) return tooltip_;
  // When the text is elided or cut, the whole text leads: text "Save all files" with tooltip
  // "Ctrl+S" gives "Save all files\nCtrl+S". Whole or shrunk text shows only the control's own
  // tooltip.
  if (tooltip_.empty() || tooltip_ == text) return text;
  return text + "\n" + tooltip_;
}

void CControlUI::PaintBorder(QPainter& painter) {
  if (!border_color_ || border_size_ <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, border_round_ > 0);
  painter.setPen(QPen(ToQColor(border_color_), border_size_));
  painter.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so the rectangle is moved in by half the border width to keep
  // the stroke inside rect_. A size-2 border on 0..100 is drawn on 1..99 and covers 0..100.
  const double half = border_size_ / 2.0;
  QRectF r(rect_.left + half, rect_.top + half, rect_.width() - border_size_,
           rect_.height() - border_size_);
  if (border_round_ > 0) painter.drawRoundedRect(r, border_round_, border_round_);
  else painter.drawRect(r);
  painter.restore();
}

bool CControlUI::DrawImage(QPainter& painter, const std::string& image) {
  return CRenderEngine::DrawImageString(painter, manager_, rect_, image);
}

void CControlUI::Notify(const std::string& type, WPARAM wparam, LPARAM lparam) {
  // Without a manager the notification is dropped.
  if (manager_) manager_->SendNotify(this, type, wparam, lparam);
}

void CControlUI::Invalidate() {
  if (manager_) manager_->Invalidate(rect_);
}

void CControlUI::NeedUpdate() {
  if (manager_) {
    manager_->NeedUpdate();
    // Invalidate without a rectangle repaints the whole window.
    manager_->Invalidate();
  }
}

// Identical to NeedUpdate: both ask the manager for a layout pass and a full repaint.
void CControlUI::NeedParentUpdate() { NeedUpdate(); }

}  // namespace velmora::ui
