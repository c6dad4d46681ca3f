/*
 * Turns a record into write-all batches of deferred-write frames and sends them through a state
 * machine driven by Tick. Each call probes the device, writes the front chunk of the current batch
 * followed by a status read, or waits for that status on a WaitBudget. A confirmed chunk is
 * dropped, and an empty chunk list starts the next batch until all are done; then the send queue
 * is drained. Missed statuses return to probing, and the link's failed and garbled attempt counts
 * around each one choose the failure.
 */
#include "protocol/write_all_job.h"

#include <algorithm>

#include "protocol/catalogue_opcodes.h"
#include "protocol/catalogue_read.h"
#include "protocol/deferred_writes.h"

namespace velmora::protocol {

namespace {

int Count(const DeviceRecord& r, int side) { return static_cast<int>(ChannelsInTables(r, side)); }
// Capped at kBands, so a record claiming more bands than that emits no extra EqBand writes.
int Bands(const DeviceRecord& r, int side) {
  return static_cast<int>(std::min<std::uint32_t>(r.equalizer_band_count[static_cast<std::size_t>(side)],
                                                  kBands));
}

}  // namespace

int WriteAllBatchCount(const DeviceRecord& record) {
  return Count(record, kSideInput) + Count(record, kSideOutput);
}

std::vector<TimerRequestId> WriteAllBatchWrites(const DeviceRecord& r, int batch) {
  // Only the low byte of the address goes into the identifiers; for example, 0x1A2 yields 0xA2.
  const auto a = static_cast<std::uint8_t>(r.address & 0xFF);
  std::vector<TimerRequestId> ids;
  const int inputs = Count(r, kSideInput);
  // An out-of-range batch, including any batch of a record with no channels, gives no writes.
  if (batch < 0 || batch >= WriteAllBatchCount(r)) return {};
  if (batch < inputs) {
    const int c = batch;
    ids.push_back(TimerRequestId::Write(timer_code::kGains, a, kSideInput, c));
    ids.push_back(TimerRequestId::Write(timer_code::kPolarity, a, kSideInput, c));
    ids.push_back(TimerRequestId::Write(timer_code::kDelay, a, kSideInput, c));
    ids.push_back(TimerRequestId::Write(timer_code::kNoiseGate, a, kSideInput, c));
    ids.push_back(TimerRequestId::MatrixRow(a, c));
    for (int b = 0; b < Bands(r, kSideInput); ++b)
      ids.push_back(TimerRequestId::Write(timer_code::kEqBand, a, kSideInput, c, b));
  } else {
    const int c = batch - inputs;
    if (c == 0) {
      ids.push_back(TimerRequestId::Write(timer_code::kGains, a, kSideOutput, 0));
      ids.push_back(TimerRequestId::Write(timer_code::kPolarity, a, kSideOutput, 0));
      ids.push_back(TimerRequestId::Write(timer_code::kDelay, a, kSideOutput, 0));
    }
    ids.push_back(TimerRequestId::Write(timer_code::kCompressor, a, kSideOutput, c));
    ids.push_back(TimerRequestId::Write(timer_code::kLimiter, a, kSideOutput, c));
    ids.push_back(TimerRequestId::Write(timer_code::kFilter, a, kSideOutput, c, kHighPass));
    ids.push_back(TimerRequestId::Write(timer_code::kFilter, a, kSideOutput, c, kLowPass));
    for (int b = 0; b < Bands(r, kSideOutput); ++b)
      ids.push_back(TimerRequestId::Write(timer_code::kEqBand, a, kSideOutput, c, b));
  }
  return ids;
}

std::vector<Bytes> WriteAllBatch(const DeviceRecord& r, const ProgramSettings& s, int batch) {
  std::vector<Bytes> frames;
  for (const TimerRequestId& id : WriteAllBatchWrites(r, batch))
    if (auto frame = BuildDeferredWrite(id, r, s)) frames.push_back(std::move(*frame));
  return frames;
}

std::vector<Bytes> WriteAllBatchHeld(DeviceRecord& r, const ProgramSettings& s, int batch, int& held) {
  std::vector<Bytes> frames;
  for (const TimerRequestId& id : WriteAllBatchWrites(r, batch)) {
    auto frame = BuildDeferredWrite(id, r, s);
    if (!frame) continue;
    held += HoldWhatIsSent(id, r, s);
    frames.push_back(std::move(*frame));
  }
  return frames;
}

WriteAllJob::Answer WriteAllJob::TakeStatus(const DeviceRecord& record, LinkQueue& link) {
  const auto address = static_cast<std::uint8_t>(record.address & 0xFF);
  // Replies are consumed as they come; those with another opcode or address, or too short, are
  // dropped and not put back.
  while (auto reply = link.PopReply()) {
    const Bytes& r = *reply;
    if (r.size() < reply_len::kReadStatusMin || r[kOffOpcode] != op::kReadStatus ||
        r[kOffAddress] != address)
      continue;  // nothing else is asked for meanwhile
    // Bytes 5..10 all 0xFF: the link engine's reply for a device that said nothing.
    const bool made_up = std::all_of(r.begin() + 5, r.begin() + 11, [](std::uint8_t b) { return b == 0xFF; });
    return made_up ? Answer::kSilent : Answer::kAnswered;
  }
  return Answer::kNone;
}

void WriteAllJob::SplitBatch(DeviceRecord& record) {
  std::vector<Bytes> frames = WriteAllBatchHeld(record, settings_, batch_, fitted_values_);
  // The chunk count rounds up: 45 frames make 3 chunks. An empty batch still makes one empty
  // chunk, so the status read after it confirms the batch.
  const std::size_t count = std::max<std::size_t>(1, (frames.size() + kChunkFrames - 1) / kChunkFrames);
  for (std::size_t i = 0, begin = 0; i < count; ++i) {
    // Ends are spread evenly: for 45 frames in 3 chunks they fall at 15, 30 and 45, so no chunk
    // exceeds kChunkFrames.
    const std::size_t end = frames.size() * (i + 1) / count;
    chunks_.emplace_back(std::make_move_iterator(frames.begin() + static_cast<std::ptrdiff_t>(begin)),
                         std::make_move_iterator(frames.begin() + static_cast<std::ptrdiff_t>(end)));
    begin = end;
  }
}

void WriteAllJob::AskStatus(std::uint8_t address, LinkQueue& link) {
  // The counters are taken before the request is queued, so NoteSilence counts only the attempts
  // made after this point.
  failed_before_ = link.failed_attempts();
  garbled_before_ = link.garbled_attempts();
  link.Enqueue(ReadStatus(address));
  status_wait_.Start(pace());
}

void WriteAllJob::NoteSilence(LinkQueue& link) {
  const std::uint64_t failed = link.failed_attempts() - failed_before_;
  const std::uint64_t garbled = link.garbled_attempts() - garbled_before_;
  ++silences_;
  // Garbled only when at least two attempts failed and every one was garbled; 2 failed with 1
  // garbled counts as a plain silence.
  if (failed >= 2 && garbled == failed) ++garbled_silences_;
}

JobStatus WriteAllJob::Fail() {
  // An address conflict only when every silence so far was garbled; a single quiet one makes it a
  // device that stopped answering.
  failure_ = silences_ > 0 && garbled_silences_ == silences_ ? SequenceFailure::kAddressConflict
                                                              : SequenceFailure::kDeviceStoppedAnswering;
  return JobStatus::kFailed;
}

JobStatus WriteAllJob::Tick(DeviceRecord& record, LinkQueue& link) {
  total_ = WriteAllBatchCount(record);
  const auto address = static_cast<std::uint8_t>(record.address & 0xFF);
  // Fast mode paces nothing by ticks; after a fall-back the count starts afresh.
  ticks_since_batch_ = pace().fast ? 0 : ticks_since_batch_ + 1;

  // Waits for the status asked after a probe or a chunk; kNone while it may still come.
  bool timed_out = false;
  auto await = [&]() {
    Answer answer = TakeStatus(record, link);
    // Spent is called only on ticks where no status came, so only empty ticks count against
    // kStatusWaitTicks.
    if (answer == Answer::kNone && status_wait_.Spent(pace(), tick_ms())) {
      timed_out = true;
      answer = Answer::kSilent;
    }
    if (answer == Answer::kSilent) NoteSilence(link);
    return answer;
  };

  switch (state_) {
    case State::kProbe:
      AskStatus(address, link);
      state_ = State::kAwaitProbe;
      return JobStatus::kRunning;
    case State::kAwaitProbe: {
      const Answer answer = await();
      if (answer == Answer::kNone) return JobStatus::kRunning;
      if (answer == Answer::kSilent) {
        // Not even the link engine's made-up reply: the line carries nothing
        // (its port closed), so waiting longer cannot help.
        if (timed_out || --probes_left_ <= 0) return Fail();
        state_ = State::kProbe;
        return JobStatus::kRunning;
      }
      // The probe budget is refilled whenever the device answers, so each chunk miss gets a full
      // set of probes.
      probes_left_ = kProbeBudget;
      state_ = State::kNextChunk;
      break;  // the device is there: write at once
    }
    case State::kAwaitChunk: {
      const Answer answer = await();
      if (answer == Answer::kNone) return JobStatus::kRunning;
      if (answer == Answer::kSilent) {
        // The device may have gone at any point of the chunk: none of it counts.
        if (chunk_rewritten_) return Fail();
        // The chunk stays at the front of chunks_ and is sent again once a probe is answered,
        // since kAwaitProbe then moves to kNextChunk.
        chunk_rewritten_ = true;
        ++rewritten_chunks_;
        state_ = State::kProbe;
        return JobStatus::kRunning;
      }
      chunks_.pop_front();
      chunk_rewritten_ = false;
      // A batch counts as done only when its last chunk is confirmed.
      if (chunks_.empty()) ++batch_;
      state_ = State::kNextChunk;
      break;
    }
    case State::kNextChunk:
    case State::kDrain:
      break;
  }

  if (state_ == State::kNextChunk && chunks_.empty()) {
    if (batch_ >= total_) {
      state_ = State::kDrain;
    } else {
      // At design timing the next batch waits kBatchGapMs / 100 + 1 = 9 ticks after the last
      // split; batch 0 and fast mode start at once.
      if (!pace().fast && batch_ > 0 && ticks_since_batch_ < kBatchGapMs / 100 + 1) return JobStatus::kRunning;
      SplitBatch(record);
      ticks_since_batch_ = 0;
    }
  }
  if (state_ == State::kNextChunk) {
    for (const Bytes& frame : chunks_.front()) link.Enqueue(frame);
    AskStatus(address, link);
    state_ = State::kAwaitChunk;
    return JobStatus::kRunning;
  }
  // In kDrain the job succeeds once the link has nothing left to send.
  return link.IsSendQueueEmpty() ? JobStatus::kSucceeded : JobStatus::kRunning;
}

}  // namespace velmora::protocol
