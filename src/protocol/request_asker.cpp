#include "protocol/request_asker.h"

namespace velmora::protocol {

void RequestAsker::Ask(LinkQueue& link, const Bytes& request) {
  request_ = request;
  asks_ = 0;
  garbled_asks_ = 0;
  Send(link);
}

void RequestAsker::Send(LinkQueue& link) {
  // Counted before the frame is queued: the engine's counts for this ask
  // start from here (one request in flight at a time).
  failed_before_ = link.failed_attempts();
  garbled_before_ = link.garbled_attempts();
  link.Enqueue(request_);
  ++asks_;
  settled_ = false;
}

RequestAsker::Verdict RequestAsker::Missed(LinkQueue& link, bool line_idle, bool drained) {
  if (settled_) return Verdict::kGaveUp;
  if (!line_idle || !drained) return Verdict::kWaiting;
  settled_ = true;
  const std::uint64_t failed = link.failed_attempts() - failed_before_;
  const std::uint64_t garbled = link.garbled_attempts() - garbled_before_;
  // Both attempts heard something, and nothing of it was a reply.
  if (failed >= 2 && garbled == failed) ++garbled_asks_;
  if (garbled_asks_ == kAsks) return Verdict::kConflict;
  if (asks_ >= kAsks) return Verdict::kGaveUp;
  Send(link);
  return Verdict::kAskedAgain;
}

}  // namespace velmora::protocol
