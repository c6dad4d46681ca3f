#pragma once
// A context for queued calls and signal connections that capture a plain C++
// object. Qt drops a queued call, a single-shot timer or a connection whose context
// object has gone, so a callback guarded by its owner's token never runs after the
// owner was destroyed, whatever happens to the widgets around it (an on-screen
// window is deleted later than the object that drew it).
//
// User-interface thread only.

#include <QObject>

#include <memory>

namespace velmora::ui {

class LifetimeToken {
 public:
  LifetimeToken() : object_(std::make_unique<QObject>()) {}
  LifetimeToken(const LifetimeToken&) = delete;
  LifetimeToken& operator=(const LifetimeToken&) = delete;

  QObject* get() const { return object_.get(); }

 private:
  std::unique_ptr<QObject> object_;
};

}  // namespace velmora::ui
