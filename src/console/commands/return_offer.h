#pragma once
// A device back on the line after being off it: its record may no longer be
// what it holds (it may have been restarted, or changed by another console),
// so it is marked unknown and the user is asked once what to do: write the
// console's values to it (a write-all, read back to verify), read the
// device's values, or decide later (the banner stays; an edit asks first).
//
// The offer waits until no dialog and no transfer is running, so that it never
// opens inside another one's loop.
//
// User-interface thread only.

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/ui_clock.h"

namespace velmora::protocol {
class Flows;
}

namespace velmora::console {

class DeviceTree;
class PageContext;
class SequenceWait;

class ReturnOffer {
 public:
  // How long an offer waits for a running dialog or transfer before it looks again.
  static constexpr int kRetryMs = 500;

  ReturnOffer(PageContext& context, protocol::Flows& flows, SequenceWait& wait, DeviceTree& tree)
      : ctx_(context), flows_(flows), wait_(wait), tree_(tree) {}

  // The device has come back (DeviceTree::SetOnline said so).
  void Offer(std::uint32_t address);

  // Asks for each device waiting for its offer, now (the window calls this
  // through a queued call; tests may call it directly).
  void AskPending();

 private:
  bool Busy() const;
  void Schedule(int ms);
  void Ask(std::uint32_t address);
  void WriteConsoleValues(std::uint32_t address);

  PageContext& ctx_;
  protocol::Flows& flows_;
  SequenceWait& wait_;
  DeviceTree& tree_;
  QObject lifetime_;  // queued offers are dropped with this part
  std::unique_ptr<ui::UiTimer> retry_;  // a busy offer's next look, on the window's clock
  std::vector<std::uint32_t> pending_;
  bool scheduled_ = false;
  bool asking_ = false;
};

}  // namespace velmora::console
