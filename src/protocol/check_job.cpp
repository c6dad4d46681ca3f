/*
 * Sends one request and waits for a reply that both matches it and passes the caller's predicate,
 * then decodes the status and preset-name replies such checks return. The first Tick asks and
 * starts the wait budget. Each later Tick drains the reply queue, asks RequestAsker whether a miss
 * has become an address conflict, and otherwise fails only once the budget is spent. The job keeps
 * the accepted reply for the owner to read through reply().
 */
#include "protocol/check_job.h"

#include <algorithm>

#include "protocol/catalogue_opcodes.h"
#include "protocol/catalogue_read.h"

namespace velmora::protocol {

JobStatus CheckJob::Tick(DeviceRecord&, LinkQueue& link) {
  if (!asked_) {
    asked_ = true;
    asker_.Ask(link, request_);
    wait_.Start(pace());
    return JobStatus::kRunning;
  }
  // Sampled before the queue is drained, so a transaction already over has put its reply, if any,
  // in the queue by now.
  const bool line_idle = link.IsSendQueueEmpty();
  // Every queued reply is taken off; one that does not match the request or that the predicate
  // refuses is dropped, so a late or foreign reply cannot end the check.
  while (auto reply = link.PopReply()) {
    if (ReplyMatches(request_, *reply) && accept_(*reply)) {
      reply_ = std::move(*reply);
      return JobStatus::kSucceeded;
    }
  }
  // A conflict verdict ends the check at once instead of waiting out the budget.
  if (asker_.Missed(link, line_idle, true) == RequestAsker::Verdict::kConflict) {
    failure_ = SequenceFailure::kAddressConflict;
    return JobStatus::kFailed;
  }
  // Otherwise the job keeps running until the budget started in the first Tick reports spent for
  // this pace and tick length.
  return wait_.Spent(pace(), tick_ms()) ? JobStatus::kFailed : JobStatus::kRunning;
}

std::unique_ptr<CheckJob> MakeStatusCheck(std::uint8_t address) {
  return std::make_unique<CheckJob>(ReadStatus(address), [](ByteView reply) {
    if (CheckReplyAtLeast(reply, op::kReadStatus, reply_len::kReadStatusMin) != ReplyCheck::kApplied) return false;
    return !(reply[5] == 0xFF && reply[6] == 0xFF && reply[7] == 0xFF && reply[8] == 0xFF);  // made up
  });
}

int ReportedPreset(ByteView status_reply) {
  // A reply of five bytes or fewer has no byte 5, and a value at or above kPresetSlots names no
  // slot; both give -1.
  if (status_reply.size() <= 5 || status_reply[5] >= kPresetSlots) return -1;
  return status_reply[5];
}

std::unique_ptr<CheckJob> MakePresetNameCheck(std::uint8_t address, int slot) {
  // Unlike the status check, this predicate only checks the opcode and the minimum length.
  return std::make_unique<CheckJob>(ReadPresetName(address, static_cast<std::uint8_t>(slot)), [](ByteView reply) {
    return CheckReplyAtLeast(reply, op::kReadPresetName, reply_len::kReadPresetNameMin) == ReplyCheck::kApplied;
  });
}

std::string PresetNameOf(ByteView reply) {
  // The name field is bytes 6..25, so 26 bytes are needed. With no zero byte in the field, all 20
  // bytes are kept.
  if (reply.size() < 26) return "";
  const ByteView field = reply.subspan(6, 20);
  const auto end = std::find(field.begin(), field.end(), 0);
  return std::string(reinterpret_cast<const char*>(field.data()), static_cast<std::size_t>(end - field.begin()));
}

}  // namespace velmora::protocol
