/*
 * Supplies the default clock for the user-interface thread: Qt precise timers and the steady clock
 * behind UiClock. Clock() returns it until SetClock installs another clock; that pointer is not
 * owned, and nullptr brings the wall clock back.
 */
#include "platform/ui/ui_clock.h"

#include <QTimer>

#include <chrono>

namespace velmora::ui {

namespace {

class WallTimer final : public UiTimer {
 public:
  explicit WallTimer(std::function<void()> fire) {
    // Window timers are expected to keep their period closely (the link's
    // reply windows are counted in them).
    timer_.setTimerType(Qt::PreciseTimer);
    // The callback is moved into the slot, so the connection owns it for the timer's life.
    QObject::connect(&timer_, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
  }
  // A zero or negative period becomes 1 ms, so Start always arms the timer.
  void Start(int period_ms) override { timer_.start(period_ms > 0 ? period_ms : 1); }
  void Stop() override { timer_.stop(); }
  bool IsActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

class WallClock final : public UiClock {
 public:
  std::int64_t NowMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  std::unique_ptr<UiTimer> MakeTimer(std::function<void()> fire) override {
    return std::make_unique<WallTimer>(std::move(fire));
  }
};

WallClock& TheWallClock() {
  // Made on first use.
  static WallClock clock;
  return clock;
}

UiClock* installed = nullptr;

}  // namespace

UiClock& Clock() { return installed ? *installed : TheWallClock(); }

void SetClock(UiClock* clock) { installed = clock; }

}  // namespace velmora::ui
