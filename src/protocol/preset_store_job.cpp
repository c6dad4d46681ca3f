#include "protocol/preset_store_job.h"

#include <algorithm>

#include "protocol/catalogue_opcodes.h"
#include "protocol/catalogue_read.h"

namespace velmora::protocol {

void PresetStoreJob::Ask(LinkQueue& link) {
  failed_before_ = link.failed_attempts();
  link.Enqueue(ReadStatus(address_));
  status_wait_.Start(pace());
  asked_at_ms_ = pace().now_ms;
  ++asked_;
}

PresetStoreJob::Answer PresetStoreJob::Take(LinkQueue& link) {
  while (auto reply = link.PopReply()) {
    const Bytes& r = *reply;
    if (r.size() < reply_len::kReadStatusMin || r[kOffOpcode] != op::kReadStatus || r[kOffAddress] != address_)
      continue;  // nothing else is asked meanwhile
    // Bytes 5..10 all 0xFF: the link engine's reply for a device that said nothing.
    const bool made_up = std::all_of(r.begin() + 5, r.begin() + 11, [](std::uint8_t b) { return b == 0xFF; });
    // An answer to the repeated attempt leaves the first one unheard.
    const bool repeated = link.failed_attempts() != failed_before_;
    return made_up || repeated ? Answer::kMissed : Answer::kAnswered;
  }
  return status_wait_.Spent(pace(), tick_ms()) ? Answer::kMissed : Answer::kNone;
}

JobStatus PresetStoreJob::Tick(DeviceRecord&, LinkQueue& link) {
  switch (state_) {
    case State::kAskBefore:
      Ask(link);
      state_ = State::kAwait;
      return JobStatus::kRunning;
    case State::kPause:
      if (pace().now_ms - asked_at_ms_ < kStatusEveryMs) return JobStatus::kRunning;
      Ask(link);
      state_ = State::kAwait;
      return JobStatus::kRunning;
    case State::kAwait:
      break;
  }
  const Answer answer = Take(link);
  if (answer == Answer::kNone) return JobStatus::kRunning;
  if (answer == Answer::kAnswered) ++answered_;
  else ++missed_;
  if (!stored_) {
    // Sent whatever the status said: the device may be back by now, and the
    // statuses that follow tell whether it heard.
    link.Enqueue(store_);
    stored_ = true;
    stored_at_ms_ = pace().now_ms;
    Ask(link);
    return JobStatus::kRunning;
  }
  if (asked_at_ms_ - stored_at_ms_ >= wait_ms_) {
    ended_ = true;  // the status after the store's time
    return JobStatus::kSucceeded;
  }
  state_ = State::kPause;
  return JobStatus::kRunning;
}

}  // namespace velmora::protocol
