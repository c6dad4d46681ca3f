#pragma once
// The clock the user-interface thread waits on: the windows' timers, the
// pauses with input refused and the modal waits built on them all run on it.
// The program keeps the wall clock (Qt's timers and the steady clock); window
// tests install a virtual clock, so that a wait of half a minute costs no
// time and a fault can be placed at an exact instant. Installed like the
// dialog service: one for the thread, set before the first window is made and
// kept until the last one has gone.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora::ui {

// A periodic timer on a UiClock: calls its function every period until stopped.
class UiTimer {
 public:
  virtual ~UiTimer() = default;
  // Arms, or re-arms with its countdown restarted.
  virtual void Start(int period_ms) = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;
};

class UiClock {
 public:
  virtual ~UiClock() = default;
  virtual std::int64_t NowMs() const = 0;
  // A stopped timer; `fire` runs on the user-interface thread.
  virtual std::unique_ptr<UiTimer> MakeTimer(std::function<void()> fire) = 0;
};

// The installed clock: the wall clock unless a test set another.
UiClock& Clock();
// nullptr brings the wall clock back. The timers made on a clock must be gone
// before it is replaced.
void SetClock(UiClock* clock);

}  // namespace velmora::ui
