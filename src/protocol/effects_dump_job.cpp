/*
 * Drives the effects dump as a small step machine: it resets its state, then asks for each block
 * in turn, keeping one request in flight. It appends each matching block's data to the image and
 * reports percentage changes through the optional callback. The file also provides the localized
 * texts shown around the dump.
 */
#include "protocol/effects_dump_job.h"

#include "model/texts.h"
#include "protocol/catalogue_read.h"

namespace velmora::protocol {

void EffectsDumpJob::Request(const DeviceRecord& record, LinkQueue& link) {
  // The address is masked to its low byte and the block index narrowed to 16 bits for the request
  // frame.
  request_ = ReadEffectsBlock(static_cast<std::uint8_t>(record.address & 0xFF),
                              static_cast<std::uint16_t>(block_));
  asker_.Ask(link, request_);
  // Each request restarts the budget, so the 151-tick limit applies to one block, not to the whole
  // dump.
  block_wait_.Start(pace());
}

JobStatus EffectsDumpJob::DumpStep(DeviceRecord& record, LinkQueue& link) {
  switch (step_) {
    case 0:
      block_ = 0;
      received_ = 0;
      block_wait_.Start(pace());
      last_percent_ = 0;
      data_.clear();
      // With no blocks the job goes straight to step 3 and reports failure on this tick.
      step_ = blocks_ >= 1 ? 1 : 3;
      return blocks_ >= 1 ? JobStatus::kRunning : JobStatus::kFailed;
    case 1:
      Request(record, link);
      step_ = 2;
      return JobStatus::kRunning;
    case 2: {
      // Looked at before the reply: a transaction over by now has put its
      // reply (if it got one) on the reply queue already.
      const bool line_idle = link.IsSendQueueEmpty();
      const auto reply = link.PopReply();
      // Another block's data (a late answer to an earlier request) would put
      // its bytes in this block's place in the image.
      const auto block = reply && ReplyMatches(request_, *reply) ? EffectsBlockData(*reply) : std::nullopt;
      // A missing reply, an unmatched reply or one without block data counts as a miss; `!reply`
      // tells the asker whether anything arrived at all.
      if (!block) {
        if (asker_.Missed(link, line_idle, !reply) == RequestAsker::Verdict::kConflict) {
          failure_ = SequenceFailure::kAddressConflict;
          return JobStatus::kFailed;
        }
        return block_wait_.Spent(pace(), tick_ms()) ? JobStatus::kFailed : JobStatus::kRunning;
      }
      data_.insert(data_.end(), block->begin(), block->end());
      // The percentage counts the blocks done before this one. With 64 blocks: block 0 gives 0,
      // which equals the starting value and is not reported; block 16 gives 25; the last block,
      // 63, gives 98.
      const int percent = block_ * 100 / blocks_;
      if (percent != last_percent_) {
        last_percent_ = percent;
        if (on_percent_) on_percent_(record, percent);
      }
      ++received_;
      // After the last block no request is sent; the step moves to 3 and the block index resets.
      if (++block_ < blocks_) {
        Request(record, link);
        return JobStatus::kRunning;
      }
      step_ = 3;
      block_ = 0;
      return JobStatus::kSucceeded;
    }
    default:
      // Once the dump has finished, further ticks touch neither the link nor the data.
      return JobStatus::kSucceeded;
  }
}

std::string EffectsDumpStartTip(std::int32_t language) {
  return Text(language, texts::kEffectsDumpStart);
}

std::string EffectsDumpPercentTip(int percent, std::int32_t language) {
  // The percentage is put into the localized template as its only argument.
  return Fill(Text(language, texts::kEffectsDumpPercent), {std::to_string(percent)});
}

std::string EffectsDumpWaitText(std::int32_t language) {
  return Text(language, texts::kEffectsDumpWait);
}

std::string EffectsDumpRefusedText(std::int32_t language) {
  return Text(language, texts::kEffectsSizeNotSet);
}

std::string CreateFileFailText(std::int32_t language) {
  return Text(language, texts::kCreateFileFail);
}

}  // namespace velmora::protocol
