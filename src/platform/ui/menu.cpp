#include "platform/ui/menu.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "platform/ui/builder.h"
#include "platform/ui/input_pause.h"

namespace velmora::ui {

namespace {
constexpr char kCheckMark[] = "\u2713 ";
constexpr int kDefaultWidth = 200;
constexpr int kDefaultItemHeight = 28;
}  // namespace

CMenuWnd::~CMenuWnd() {
  // Deleting a menu whose choice is still being handled would pull the sender
  // from under the handler.
  Q_ASSERT(dispatching_ == 0);
}

void CMenuWnd::Init(CControlUI* owner_element, const std::string& layout, QPoint point,
                    CPaintManagerUI* owner_manager, const std::map<std::string, bool>* check_states,
                    unsigned alignment) {
  owner_element_ = owner_element;
  owner_manager_ = owner_manager;
  owner_host_ = owner_manager ? owner_manager->GetPaintWindow() : nullptr;
  layout_ = layout;
  if (!Create(owner_host_, "", WS_POPUP, WS_EX_TOPMOST)) return;
  // A popup closes itself when the user clicks elsewhere.
  host_->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  GetPaintManager().SetForceUseSharedRes(true);
  if (check_states) ApplyCheckStates(*check_states);
  if (prepare_) prepare_(GetPaintManager());

  const QSize size = MeasureMenu();
  QPoint at = point;
  if (alignment & kAlignRight) at.rx() -= size.width();
  if (alignment & kAlignBottom) at.ry() -= size.height();
  // Keep the menu on the screen it opens on.
  if (QScreen* screen = QGuiApplication::screenAt(point)) {
    const QRect area = screen->availableGeometry();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
  }
  top_left_ = at;
  host_->resize(size);
  host_->move(at);
  host_->show();
}

LRESULT CMenuWnd::OnCreate(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) {
  const LRESULT result = WindowImplBase::OnCreate(msg, wparam, lparam, handled);
  if (result == 0) return result;
  // Without its layout the menu is empty but still a menu: it opens and closes
  // like any other.
  layout_error_.clear();
  BuildResult built = CDialogBuilder().CreateFromText("<Menu/>", layout_, this, &paint_manager_);
  if (!built) return result;
  paint_manager_.AttachDialog(built.root);
  QMetaObject::invokeMethod(lifetime_.get(), [this] { SendWindowInit(); }, Qt::QueuedConnection);
  return 0;
}

QSize CMenuWnd::MeasureMenu() {
  // Its height follows its elements.
  int height = 6;
  CControlUI* root = GetPaintManager().GetRoot();
  if (auto* list = dynamic_cast<CContainerUI*>(root)) {
    for (int i = 0; i < list->GetCount(); ++i) {
      CControlUI* item = list->GetItemAt(i);
      if (!item->IsOwnVisible()) continue;
      const SIZE size = item->EstimateSize({0, 0});
      height += (size.cy > 0 ? size.cy : kDefaultItemHeight) + item->GetPadding().top + item->GetPadding().bottom;
    }
    height += list->GetInset().top + list->GetInset().bottom;
  }
  const int width = root && root->GetFixedWidth() > 0 ? root->GetFixedWidth() : kDefaultWidth;
  return {width, height};
}

void CMenuWnd::ApplyCheckStates(const std::map<std::string, bool>& states) {
  for (const auto& [name, checked] : states)
    if (auto* element = dynamic_cast<CMenuElementUI*>(GetPaintManager().FindControl(name)))
      element->SetChecked(checked);
}

void CMenuWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != "itemclick" || !dynamic_cast<CMenuElementUI*>(msg.pSender)) return;
  // The menu goes away first, as menus do; the element lives until the object
  // is deleted, which the owner must not do while the choice is handled.
  Close(IDOK);
  SwallowClickAfterPopup(QCursor::pos());
  if (!owner_manager_ || !owner_host_ || !IsWindow(owner_host_)) return;
  ++dispatching_;
  owner_manager_->SendNotify(msg);
  --dispatching_;
}

bool CMenuElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  Notify("itemclick");
  return true;
}

void CMenuElementUI::SetChecked(bool checked) {
  std::string text = GetText();
  if (checked_ && text.rfind(kCheckMark, 0) == 0) text.erase(0, sizeof kCheckMark - 1);
  checked_ = checked;
  SetText(checked ? kCheckMark + text : text);
}

}  // namespace velmora::ui
