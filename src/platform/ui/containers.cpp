/*
 * Lays out, scrolls, hit-tests and paints a tree of controls. CContainerUI owns its children
 * through unique_ptr and passes its manager, visibility and enabling down to them. Its own SetPos
 * stacks every child over the client area, while the vertical and horizontal layouts call
 * LayoutChildren to share the main axis between fixed and stretching children. The container owns
 * its scroll bars and shows them only when the content exceeds the view. Every scroll change goes
 * through CContainerUI::SetScrollPos, which reruns SetPos so that children move by the new offset.
 * Floating children are placed from their float rectangles after each layout, also shifted by the
 * scroll offset.
 */
#include "platform/ui/containers.h"

#include <algorithm>

#include "platform/ui/paint_manager.h"
#include "platform/ui/render.h"

namespace velmora::ui {
namespace {

// kScrollBarSize is the thickness a shown bar takes from the client area, and kWheelStep is the
// number of pixels one wheel notch scrolls.
constexpr int kScrollBarSize = 8;
constexpr int kWheelStep = 48;

UiRect Intersect(const UiRect& a, const UiRect& b) {
  // When the rectangles do not overlap, the result can have left above right. Callers test it with
  // empty() before use.
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

}  // namespace

// --- CScrollBarUI ----------------------------------------------------------------

CScrollBarUI::CScrollBarUI(CContainerUI* owner, bool horizontal)
    : owner_(owner), horizontal_(horizontal) {
  // Bars start hidden, and UpdateScrollBars shows them when the content overflows.
  visible_ = false;
}

// A negative range becomes 0, and the current position is clamped again into the new range.
void CScrollBarUI::SetScrollRange(int range) { range_ = std::max(0, range); SetScrollPos(pos_); }

void CScrollBarUI::SetScrollPos(int pos) {
  pos = std::clamp(pos, 0, range_);
  if (pos == pos_) return;
  pos_ = pos;
  Invalidate();
}

UiRect CScrollBarUI::ThumbRect() const {
  const int length = horizontal_ ? rect_.width() : rect_.height();
  const int view = length;
  // The view is taken as the bar's own length, so the thumb gets the share view / (view + range),
  // with a minimum of 24 px. Length 200, range 200 and pos 50 give thumb 100, travel 100 and
  // offset 25.
  const int thumb = std::max(24, range_ > 0 ? length * view / (view + range_) : length);
  const int travel = length - thumb;
  const int offset = range_ > 0 ? travel * pos_ / range_ : 0;
  if (horizontal_) return {rect_.left + offset, rect_.top, rect_.left + offset + thumb, rect_.bottom};
  return {rect_.left, rect_.top + offset, rect_.right, rect_.top + offset + thumb};
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  // Scrolling goes through the owner's SetScrollPos rather than this bar's own, so the container
  // lays out its children again and then sets this bar's position.
  const int along = horizontal_ ? event.x : event.y;
  switch (event.type) {
    case UiEvent::kButtonDown: {
      UiRect thumb = ThumbRect();
      // A press off the thumb pages by the bar's length towards the pointer. Either way, a drag
      // begins from the pointer and the current position; drag_from_ at -1 means no drag is under
      // way.
      if (!thumb.contains(event.x, event.y)) {
        // A click in the track pages towards it.
        const int page = horizontal_ ? rect_.width() : rect_.height();
        const int before = horizontal_ ? thumb.left : thumb.top;
        SIZE pos = owner_->GetScrollPos();
        int& axis = horizontal_ ? pos.cx : pos.cy;
        axis += along < before ? -page : page;
        owner_->SetScrollPos(pos);
      }
      drag_from_ = along;
      drag_pos_ = pos_;
      break;
    }
    case UiEvent::kMouseMove:
      if (drag_from_ >= 0 && range_ > 0) {
        UiRect thumb = ThumbRect();
        const int travel = (horizontal_ ? rect_.width() - thumb.width()
                                        : rect_.height() - thumb.height());
        if (travel > 0) {
          SIZE pos = owner_->GetScrollPos();
          (horizontal_ ? pos.cx : pos.cy) = drag_pos_ + (along - drag_from_) * range_ / travel;
          owner_->SetScrollPos(pos);
        }
      }
      break;
    case UiEvent::kButtonUp:
      drag_from_ = -1;
      break;
    case UiEvent::kMouseEnter:
      hot_ = true;
      Invalidate();
      break;
    case UiEvent::kMouseLeave:
      hot_ = false;
      Invalidate();
      break;
    case UiEvent::kWheel:
      // The wheel over a bar is handed to the owning container, which does the scrolling.
      owner_->DoEvent(event);
      break;
    default:
      break;
  }
}

void CScrollBarUI::DoPaint(QPainter& painter, const UiRect&) {
  CRenderEngine::DrawColor(painter, rect_, 0xFF1B1D21);
  UiRect thumb = ThumbRect();
  // The painted thumb is inset 2 px on every side of its hit rectangle.
  thumb = {thumb.left + 2, thumb.top + 2, thumb.right - 2, thumb.bottom - 2};
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(hot_ || drag_from_ >= 0 ? 0xFF5A6068 : 0xFF41454D));
  painter.drawRoundedRect(QRectF(thumb.left, thumb.top, thumb.width(), thumb.height()), 2, 2);
  painter.restore();
}

// --- CContainerUI ----------------------------------------------------------------

CContainerUI::CContainerUI() = default;

// The children are destroyed in the destructor body, before the container's other members.
CContainerUI::~CContainerUI() {
  // Children go first, while this container is still whole.
  items_.clear();
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

// The container takes ownership only when it returns true. index may equal GetCount to append. The
// child receives this container's manager and its visibility as inherited visibility.
bool CContainerUI::AddAt(CControlUI* control, int index) {
  if (!control || index < 0 || index > GetCount()) return false;
  items_.insert(items_.begin() + index, std::unique_ptr<CControlUI>(control));
  control->SetManager(manager_, this);
  control->SetInternVisible(IsVisible());
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    // Erasing destroys the child, because items_ owns it. A control that is not a direct child
    // gives false.
    if (it->get() == control) {
      items_.erase(it);
      NeedUpdate();
      return true;
    }
  }
  return false;
}

void CContainerUI::RemoveAll() {
  items_.clear();
  NeedUpdate();
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  // An index out of range gives nullptr.
  return index >= 0 && index < GetCount() ? items_[index].get() : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  for (int i = 0; i < GetCount(); ++i)
    if (items_[i].get() == control) return i;
  return -1;
}

void CContainerUI::SetInset(UiMargins inset) { inset_ = inset; NeedUpdate(); }
void CContainerUI::SetChildPadding(int padding) { child_padding_ = padding; NeedUpdate(); }

SIZE CContainerUI::GetScrollPos() const {
  // An axis without a bar reads as 0.
  return {hscroll_ ? hscroll_->GetScrollPos() : 0, vscroll_ ? vscroll_->GetScrollPos() : 0};
}

SIZE CContainerUI::GetScrollRange() const {
  return {hscroll_ ? hscroll_->GetScrollRange() : 0, vscroll_ ? vscroll_->GetScrollRange() : 0};
}

void CContainerUI::SetScrollPos(SIZE pos) {
  const SIZE before = GetScrollPos();
  if (hscroll_) hscroll_->SetScrollPos(pos.cx);
  if (vscroll_) vscroll_->SetScrollPos(pos.cy);
  const SIZE after = GetScrollPos();
  // Layout is redone only when a clamped position actually moved. SetPos(rect_) reruns the same
  // layout, which reads the new offsets.
  if (after.cx != before.cx || after.cy != before.cy) SetPos(rect_);
}

void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
  // A bar is created on first need and destroyed when turned off; an existing bar keeps its
  // position. Both bars then take this container's manager.
  if (vertical && !vscroll_) vscroll_ = std::make_unique<CScrollBarUI>(this, false);
  if (!vertical) vscroll_.reset();
  if (horizontal && !hscroll_) hscroll_ = std::make_unique<CScrollBarUI>(this, true);
  if (!horizontal) hscroll_.reset();
  for (auto* bar : {vscroll_.get(), hscroll_.get()})
    if (bar) bar->SetManager(manager_, this);
  NeedUpdate();
}

void CContainerUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "inset") SetInset(ParseMargins(value));
  else if (name == "childpadding") SetChildPadding(std::atoi(value.c_str()));
  else if (name == "vscrollbar") EnableScrollBar(ParseBool(value), hscroll_ != nullptr);
  else if (name == "hscrollbar") EnableScrollBar(vscroll_ != nullptr, ParseBool(value));
  else CControlUI::SetAttribute(name, value);
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CContainerUI* parent) {
  CControlUI::SetManager(manager, parent);
  // Children and bars follow the new manager, with this container as their parent.
  for (auto& item : items_) item->SetManager(manager, this);
  for (auto* bar : {vscroll_.get(), hscroll_.get()})
    if (bar) bar->SetManager(manager, this);
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  // Children receive the container's effective visibility, so hiding the container hides the whole
  // subtree without touching the children's own visible flags.
  for (auto& item : items_) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  for (auto& item : items_) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // The enabled state is copied to every child, overwriting each child's own setting.
  for (auto& item : items_) item->SetEnabled(enabled);
}

// A layout flowing along the axis sums its children plus the padding between them; any other
// container takes its largest child. A vertical layout with children 20 and 30 tall, child padding
// 4 and insets 5 and 5 needs 20 + 4 + 30 + 10 = 64.
int CContainerUI::MinimumAlong(bool vertical) const {
  const int own = CControlUI::MinimumAlong(vertical);
  // A layout that scrolls along the axis shows any contents in any room.
  if (vertical ? vscroll_ != nullptr : hscroll_ != nullptr) return own;
  const bool flows_along = vertical ? dynamic_cast<const CVerticalLayoutUI*>(this) != nullptr
                                    : dynamic_cast<const CHorizontalLayoutUI*>(this) != nullptr;
  int content = 0;
  bool first = true;
  for (const auto& item : items_) {
    // Hidden or floating children take no room.
    if (!item->IsOwnVisible() || item->IsFloat()) continue;
    const SIZE fixed = item->EstimateSize({0, 0});
    const int fixed_along = vertical ? fixed.cy : fixed.cx;
    const UiMargins& p = item->GetPadding();
    // A fixed size takes precedence over the child's own minimum, and padding is added either way.
    const int size = (fixed_along > 0 ? fixed_along : item->MinimumAlong(vertical)) +
                     (vertical ? p.top + p.bottom : p.left + p.right);
    if (flows_along) {
      content += size + (first ? 0 : child_padding_);
      first = false;
    } else {
      content = std::max(content, size);
    }
  }
  return std::max(own, content + (vertical ? inset_.top + inset_.bottom : inset_.left + inset_.right));
}

UiRect CContainerUI::ClientRect() const {
  UiRect client{rect_.left + inset_.left, rect_.top + inset_.top, rect_.right - inset_.right,
                rect_.bottom - inset_.bottom};
  // The client area is rect_ minus the inset and minus each shown bar's thickness.
  if (vscroll_ && vscroll_->IsOwnVisible()) client.right -= kScrollBarSize;
  if (hscroll_ && hscroll_->IsOwnVisible()) client.bottom -= kScrollBarSize;
  return client;
}

UiRect CContainerUI::VisibleClip() const {
  UiRect clip = ClientRect();
  // Intersecting with each ancestor's client area gives the part of this client that can actually
  // show.
  for (CContainerUI* up = parent_; up; up = up->GetParent()) clip = Intersect(clip, up->ClientRect());
  return clip;
}

void CContainerUI::SetPos(const UiRect& rect) {
  CControlUI::SetPos(rect);
  // A plain container stacks its children on top of each other, filling it.
  const UiRect client = ClientRect();
  // Each visible, non-floating child gets the whole client area minus its padding.
  for (auto& item : items_) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) continue;
    const UiMargins& p = item->GetPadding();
    item->SetPos({client.left + p.left, client.top + p.top, client.right - p.right,
                  client.bottom - p.bottom});
  }
  LayoutFloating();
}

void CContainerUI::LayoutFloating() {
  const UiRect client = ClientRect();
  const SIZE scroll = GetScrollPos();
  for (auto& item : items_) {
    if (!item->IsVisible() || !item->IsFloat()) continue;
    const UiRect& pos = item->GetFloatPos();
    // A float rectangle is relative to the client's top left and moves with scrolling. A fixed
    // width or height overrides that rectangle's size.
    const int w = item->GetFixedWidth() ? item->GetFixedWidth() : pos.width();
    const int h = item->GetFixedHeight() ? item->GetFixedHeight() : pos.height();
    const int left = client.left + pos.left - scroll.cx;
    const int top = client.top + pos.top - scroll.cy;
    item->SetPos({left, top, left + w, top + h});
  }
}

// Returns true when a bar was shown or hidden, because that changes the client area. The vertical
// bar is judged first, using the horizontal bar's previous visibility. The range is the content
// minus the view: content 500 in a 300 px view gives 200.
bool CContainerUI::UpdateScrollBars(int content_width, int content_height) {
  bool changed = false;
  auto update = [&](CScrollBarUI* bar, int content, int view) {
    if (!bar) return;
    const bool needed = content > view;
    if (needed != bar->IsOwnVisible()) {
      bar->SetVisible(needed);
      changed = true;
    }
    bar->SetScrollRange(needed ? content - view : 0);
  };
  UiRect inner{rect_.left + inset_.left, rect_.top + inset_.top, rect_.right - inset_.right,
               rect_.bottom - inset_.bottom};
  update(vscroll_.get(), content_height,
         inner.height() - (hscroll_ && hscroll_->IsOwnVisible() ? kScrollBarSize : 0));
  update(hscroll_.get(), content_width,
         inner.width() - (vscroll_ && vscroll_->IsOwnVisible() ? kScrollBarSize : 0));
  if (vscroll_ && vscroll_->IsOwnVisible())
    vscroll_->SetPos({inner.right - kScrollBarSize, inner.top, inner.right,
                      inner.bottom - (hscroll_ && hscroll_->IsOwnVisible() ? kScrollBarSize : 0)});
  if (hscroll_ && hscroll_->IsOwnVisible())
    hscroll_->SetPos({inner.left, inner.bottom - kScrollBarSize,
                      inner.right - (vscroll_ && vscroll_->IsOwnVisible() ? kScrollBarSize : 0),
                      inner.bottom});
  return changed;
}

void CContainerUI::LayoutChildren(bool vertical) {
  // Twice at most: showing a scroll bar narrows the client area once.
  for (int pass = 0; pass < 2; ++pass) {
    const UiRect client = ClientRect();
    const int main_size = vertical ? client.height() : client.width();
    const int cross_size = vertical ? client.width() : client.height();

    // Sizes along the main axis: fixed ones first, the rest share what is left.
    std::vector<CControlUI*> flowing;
    for (auto& item : items_)
      if (item->IsVisible() && !item->IsFloat()) flowing.push_back(item.get());
    std::vector<int> sizes(flowing.size(), 0);
    int fixed_total = 0, stretch_count = 0;
    // A child with a positive estimate along the main axis is fixed; zero or less makes it
    // stretch. Padding and the gaps between children count as fixed.
    for (std::size_t i = 0; i < flowing.size(); ++i) {
      const UiMargins& p = flowing[i]->GetPadding();
      const SIZE want = flowing[i]->EstimateSize({client.width(), client.height()});
      const int size = vertical ? want.cy : want.cx;
      fixed_total += vertical ? p.top + p.bottom : p.left + p.right;
      if (i > 0) fixed_total += child_padding_;
      if (size > 0) {
        sizes[i] = size;
        fixed_total += size;
      } else {
        ++stretch_count;
      }
    }
    // The leftover space is split evenly, and the last stretching child gets whatever remains, so
    // 100 px over three children gives 33, 33 and 34. Each share is clamped between the child's
    // minimum and its maximum, with the maximum raised to at least the minimum.
    const int left_over = std::max(0, main_size - fixed_total);
    int stretch_left = left_over, stretch_seen = 0;
    for (std::size_t i = 0; i < flowing.size(); ++i) {
      if (sizes[i] > 0) continue;
      ++stretch_seen;
      int share = stretch_seen == stretch_count ? stretch_left : left_over / stretch_count;
      const int lo = flowing[i]->MinimumAlong(vertical);
      const int hi = vertical ? flowing[i]->GetMaxHeight() : flowing[i]->GetMaxWidth();
      share = std::clamp(share, lo, std::max(lo, hi));
      sizes[i] = share;
      stretch_left -= share;
    }

    // This total along the main axis can exceed the client when minimums do not fit, and that
    // excess is what brings up the scroll bar.
    int content = 0;
    for (std::size_t i = 0; i < flowing.size(); ++i) {
      const UiMargins& p = flowing[i]->GetPadding();
      content += sizes[i] + (vertical ? p.top + p.bottom : p.left + p.right);
      if (i > 0) content += child_padding_;
    }
    // The cross extent starts at the client size, so a cross-axis bar appears only when some child
    // needs more than that.
    int content_cross = cross_size;
    for (CControlUI* c : flowing) {
      const SIZE want = c->EstimateSize({client.width(), client.height()});
      const UiMargins& p = c->GetPadding();
      const int wanted = vertical ? want.cx : want.cy;
      const int cross = (wanted > 0 ? wanted : c->MinimumAlong(!vertical)) +
                        (vertical ? p.left + p.right : p.top + p.bottom);
      content_cross = std::max(content_cross, cross);
    }
    // On the first pass, a bar that appeared or vanished changes ClientRect, so everything is
    // measured again. On the second pass the bars stay as they are.
    if (pass == 0 && UpdateScrollBars(vertical ? content_cross : content,
                                      vertical ? content : content_cross))
      continue;

    const SIZE scroll = GetScrollPos();
    // Children are placed from the client edge moved back by the scroll offset. Scrolled-away
    // children get positions outside the client, which DoPaint clips.
    int cursor = (vertical ? client.top - scroll.cy : client.left - scroll.cx);
    for (std::size_t i = 0; i < flowing.size(); ++i) {
      CControlUI* c = flowing[i];
      const UiMargins& p = c->GetPadding();
      const SIZE want = c->EstimateSize({client.width(), client.height()});
      if (vertical) {
        cursor += p.top;
        // The cross size is the explicit size when one is given, otherwise the full client size
        // minus padding. Either is clamped between a minimum and the child's maximum.
        int width = want.cx > 0 ? want.cx : client.width() - p.left - p.right;
        const int least = want.cx > 0 ? c->GetMinWidth() : c->MinimumAlong(false);
        width = std::clamp(width, least, std::max(least, c->GetMaxWidth()));
        const int left = client.left + p.left - scroll.cx;
        c->SetPos({left, cursor, left + width, cursor + sizes[i]});
        cursor += sizes[i] + p.bottom + child_padding_;
      } else {
        cursor += p.left;
        int height = want.cy > 0 ? want.cy : client.height() - p.top - p.bottom;
        const int least = want.cy > 0 ? c->GetMinHeight() : c->MinimumAlong(true);
        height = std::clamp(height, least, std::max(least, c->GetMaxHeight()));
        const int top = client.top + p.top - scroll.cy;
        c->SetPos({cursor, top, cursor + sizes[i], top + height});
        cursor += sizes[i] + p.right + child_padding_;
      }
    }
    break;
  }
  // Floating children are placed after the flowing ones, using the final scroll offset.
  LayoutFloating();
}

CControlUI* CContainerUI::FindControlAt(int x, int y) {
  if (!IsVisible() || !rect_.contains(x, y)) return nullptr;
  // Shown bars lie outside ClientRect, so they are tested separately. The container itself is
  // returned only when mouse_enabled_ is set and no child was hit.
  for (auto* bar : {vscroll_.get(), hscroll_.get()})
    if (bar && bar->IsOwnVisible() && bar->GetPos().contains(x, y)) return bar;
  if (ClientRect().contains(x, y)) {
    // Later children paint on top, so they are hit first.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
      if (CControlUI* hit = (*it)->FindControlAt(x, y)) return hit;
  }
  return mouse_enabled_ ? this : nullptr;
}

void CContainerUI::ForEach(const std::function<void(CControlUI*)>& visit) {
  // Visits in pre-order: the container first, then each subtree in child order.
  visit(this);
  for (auto& item : items_) item->ForEach(visit);
}

void CContainerUI::DoEvent(TEventUI& event) {
  // The wheel scrolls the vertical bar when it is shown, otherwise the horizontal one, by 48 px
  // per notch. With no bar shown, the event goes to CControlUI::DoEvent.
  if (event.type == UiEvent::kWheel) {
    CScrollBarUI* bar = vscroll_ && vscroll_->IsOwnVisible()   ? vscroll_.get()
                        : hscroll_ && hscroll_->IsOwnVisible() ? hscroll_.get()
                                                               : nullptr;
    if (bar) {
      SIZE pos = GetScrollPos();
      (bar->IsHorizontal() ? pos.cx : pos.cy) += event.wheel_up ? -kWheelStep : kWheelStep;
      SetScrollPos(pos);
      return;
    }
  }
  CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(QPainter& painter, const UiRect& clip) {
  const UiRect mine = Intersect(clip, rect_);
  if (mine.empty()) return;
  CControlUI::DoPaint(painter, mine);
  // Children are clipped to the visible part of the client area and painted only when they overlap
  // it. The bars are painted last, outside that clip.
  const UiRect inner = Intersect(mine, ClientRect());
  if (!inner.empty()) {
    painter.save();
    painter.setClipRect(QRect(inner.left, inner.top, inner.width(), inner.height()),
                        Qt::IntersectClip);
    for (auto& item : items_) {
      if (!item->IsVisible()) continue;
      const UiRect child = Intersect(inner, item->GetPos());
      if (!child.empty()) item->DoPaint(painter, inner);
    }
    painter.restore();
  }
  for (auto* bar : {vscroll_.get(), hscroll_.get()})
    if (bar && bar->IsOwnVisible()) bar->DoPaint(painter, mine);
}

// The layouts skip CContainerUI::SetPos and its stacking, laying out children along their own axis
// instead.
void CVerticalLayoutUI::SetPos(const UiRect& rect) {
  CControlUI::SetPos(rect);
  LayoutChildren(true);
}

void CHorizontalLayoutUI::SetPos(const UiRect& rect) {
  CControlUI::SetPos(rect);
  LayoutChildren(false);
}

}  // namespace velmora::ui
