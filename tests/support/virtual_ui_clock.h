#pragma once
// The user-interface thread's clock in virtual time, for window tests: the
// windows' timers (the flows', the wait dialog's, the pauses of a scan's start)
// run on a tick scheduler, and whenever the event loop comes round with nothing
// left to do the clock jumps to the next timer due and fires it (with none
// armed, it moves on by a short step). A wait of
// half a minute costs a few loop turns; the time read by the flows, the
// emulated line and At() is the same virtual time, so a fault can be placed at
// an exact instant. Installs itself for its life (ui::SetClock); make it
// before the first window and let it go after the last.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/ui/ui_clock.h"
#include "protocol/tick_scheduler.h"

namespace velmora::testing {

class VirtualUiClock final : public ui::UiClock {
 public:
  VirtualUiClock() {
    ui::SetClock(this);
    // A zero-period timer comes round once per turn of the loop, after what
    // is waiting; the firing itself is queued, so that a timer whose handler
    // runs a modal loop (a wait dialog, a pause) does not hold up the others,
    // which a Qt timer would while its own slot runs.
    idle_.setInterval(0);
    QObject::connect(&idle_, &QTimer::timeout, &context_, [this] {
      if (queued_) return;
      queued_ = true;
      QMetaObject::invokeMethod(
          &context_,
          [this] {
            queued_ = false;
            // Time passes on a window with no timer armed too: what the line
            // still has to carry (a frame a test queued by hand) goes out.
            if (!scheduler_.FireNext()) scheduler_.Advance(kIdleStepMs);
          },
          Qt::QueuedConnection);
    });
    idle_.start();
  }
  ~VirtualUiClock() override { ui::SetClock(nullptr); }
  VirtualUiClock(const VirtualUiClock&) = delete;
  VirtualUiClock& operator=(const VirtualUiClock&) = delete;

  static constexpr std::int64_t kIdleStepMs = 10;

  std::int64_t NowMs() const override { return scheduler_.NowMs(); }

  std::unique_ptr<ui::UiTimer> MakeTimer(std::function<void()> fire) override {
    const std::uint32_t id = next_id_++;
    fires_[id] = std::move(fire);
    return std::make_unique<Timer>(*this, id);
  }

  // Runs `action` once, `ms` from now: a fault at an exact instant.
  void After(std::int64_t ms, std::function<void()> action) {
    const std::uint32_t id = next_id_++;
    fires_[id] = [this, id, action = std::move(action)] {
      scheduler_.KillTimer(id);
      const auto run = action;
      fires_.erase(id);
      run();
    };
    scheduler_.SetTimer(id, static_cast<int>(ms));
  }

 private:
  class Timer final : public ui::UiTimer {
   public:
    Timer(VirtualUiClock& clock, std::uint32_t id) : clock_(clock), id_(id) {}
    ~Timer() override {
      clock_.scheduler_.KillTimer(id_);
      clock_.fires_.erase(id_);
    }
    void Start(int period_ms) override { clock_.scheduler_.SetTimer(id_, period_ms); }
    void Stop() override { clock_.scheduler_.KillTimer(id_); }
    bool IsActive() const override { return clock_.scheduler_.IsArmed(id_); }

   private:
    VirtualUiClock& clock_;
    std::uint32_t id_;
  };

  void Fire(std::uint32_t id) {
    const auto found = fires_.find(id);
    if (found == fires_.end()) return;
    const auto fire = found->second;  // the handler may delete its own timer
    fire();
  }

  protocol::TickScheduler scheduler_{[this](std::uint32_t id) { Fire(id); }};
  std::map<std::uint32_t, std::function<void()>> fires_;
  std::uint32_t next_id_ = 1;
  QObject context_;
  QTimer idle_;
  bool queued_ = false;
};

}  // namespace velmora::testing
