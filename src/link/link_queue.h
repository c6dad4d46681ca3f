#pragma once
// What the protocol's state machines need of the link engine. CUart implements it;
// tests drive the state machines with a fake.

#include <cstdint>
#include <optional>

#include "link/frame.h"
#include "link/link_timing.h"

namespace velmora {

class LinkQueue {
 public:
  virtual ~LinkQueue() = default;
  // Copies the frame onto the send queue unless an identical frame is still waiting.
  virtual void Enqueue(ByteView frame) = 0;
  // The oldest reply (real or made up), or nothing.
  virtual std::optional<Bytes> PopReply() = 0;
  virtual bool IsSendQueueEmpty() = 0;
  // The line's pacing. The owner sets it from the settings; a sequence that
  // falls back to design timing sets that for its rest and puts this back.
  virtual LinkTiming timing() const { return {}; }
  virtual void SetTiming(const LinkTiming& timing) { (void)timing; }
  // Attempts that got no matching answer (each one the engine repeats or gives
  // up), counted since the engine started: a rise means the device missed one.
  virtual std::uint64_t failed_attempts() const { return 0; }
  // Transactions that waited for an answer (requests), and of them those that
  // missed at least one attempt, counted since the engine started: how often
  // a device misses its first chance to answer.
  virtual std::uint64_t requests_carried() const { return 0; }
  virtual std::uint64_t requests_missed() const { return 0; }
  // Of those, the attempts that heard bytes but no valid reply: an answer
  // garbled on the way, or two devices answering one address at once. Every
  // attempt of every ask garbled is what an address conflict looks like.
  virtual std::uint64_t garbled_attempts() const { return 0; }
};

}  // namespace velmora
