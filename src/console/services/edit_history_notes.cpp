#include "console/services/edit_history_notes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

#include <chrono>

#include "model/offline_devices.h"
#include "console/services/page_context.h"

namespace velmora::console {

namespace {

// Counts the pointer presses the application sees: a new press is a new
// gesture, however quickly it follows the last.
class PressCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) ++presses;
    return QObject::eventFilter(watched, event);
  }
  std::uint64_t presses = 0;
};

// Made on first use, a child of the application (it goes with it).
std::uint64_t PressesSoFar() {
  static QPointer<PressCounter> counter;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return 0;
  if (!counter) {
    counter = new PressCounter;
    counter->setParent(app);
    app->installEventFilter(counter);
  }
  return counter->presses;
}

}  // namespace

HistoryOwner OwnerOf(PageContext& ctx, const DeviceRecord& device) {
  if (const OfflineDevice* offline = FindOffline(ctx.OfflineDevices(), &device))
    return HistoryOwner::Offline(offline->id);
  if (device.address == 0) return HistoryOwner::Placeholder();
  return HistoryOwner::OnLine(device.chip_id);
}

EditMoment EditMomentNow() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return {std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), PressesSoFar(),
          QGuiApplication::mouseButtons() != Qt::NoButton};
}

}  // namespace velmora::console
