/*
 * Carries the console's frames over an emulated line in virtual time. Enqueue, PopReply,
 * IsSendQueueEmpty and Control each call CatchUp first, which runs the upload up to the console's
 * present and then every queued frame whose start time has come. RunTransaction makes up to two
 * attempts, writing the frame and advancing the line's clock while collecting its bytes. Matched
 * replies carry the transaction's end time, and PopReply releases them only once the console's
 * clock (milliseconds, scaled by kMillis) has reached it.
 */
#include "emulated_link.h"

#include <algorithm>
#include <utility>

#include "link/uart.h"
#include "sim/control_commands.h"

namespace velmora::testing {

namespace {

// The link engine's own rules for which frames wait for an answer.
constexpr std::uint8_t kClassRequest = static_cast<std::uint8_t>(FrameClass::kRequest);
constexpr std::uint8_t kClassScan = static_cast<std::uint8_t>(FrameClass::kScan);
constexpr std::uint8_t kOpcodeStorePreset = 0x70;
constexpr std::uint8_t kOpcodeReadStatus = 0xD0;
constexpr std::uint8_t kOpcodeScanQuery = 0xE1;
constexpr int kAttempts = 2;

sim::Micros ReplyWait(std::uint8_t opcode) {
  if (opcode == 0x81 || opcode == 0xA1) return CUart::kReplyWaitLongMs * sim::kMillis;
  if (opcode == 0xD6) return CUart::kReplyWaitShortMs * sim::kMillis;
  return CUart::kReplyWaitMs * sim::kMillis;
}

}  // namespace

EmulatedLink::EmulatedLink(std::vector<sim::DeviceSetup> devices, Clock clock, sim::LineOptions options)
    : line_(std::move(devices), options), clock_(std::move(clock)), baud_(options.baud) {
  // Each upload a device finishes or cancels is recorded with that device's number.
  line_.set_upload_sink([this](const sim::Device& device, const sim::ReceivedUpload& upload, sim::Micros) {
    delivered_uploads_.push_back({device.number(), upload});
  });
}

void EmulatedLink::Enqueue(ByteView frame) {
  CatchUp();  // what the line has sent by now no longer waits
  // Frames shorter than 2 bytes, or with a length byte of zero or past the buffer, are dropped;
  // otherwise the frame is cut to its length byte, and an identical frame still in the queue is
  // not queued twice.
  if (frame.size() < 2 || frame[kOffLength] == 0 || frame[kOffLength] > frame.size()) return;
  const ByteView exact = frame.first(frame[kOffLength]);
  const bool waiting = std::any_of(send_queue_.begin(), send_queue_.end(), [&](const Queued& q) {
    return std::equal(q.frame.begin(), q.frame.end(), exact.begin(), exact.end());
  });
  if (!waiting) send_queue_.push_back({Bytes(exact.begin(), exact.end()), clock_()});
}

std::optional<Bytes> EmulatedLink::PopReply() {
  CatchUp();
  // Replies leave in order, so one that is not yet due also holds back every later one.
  if (replies_.empty() || replies_.front().ready_at > clock_() * sim::kMillis) return std::nullopt;
  Bytes reply = std::move(replies_.front().bytes);
  replies_.pop_front();
  return reply;
}

std::string EmulatedLink::Control(std::string_view command) {
  CatchUp();
  return sim::ExecuteControl(line_, command).text;
}

bool EmulatedLink::IsSendQueueEmpty() {
  CatchUp();
  // An empty queue is not enough: the last transaction must also have ended.
  return send_queue_.empty() && busy_until_ <= clock_() * sim::kMillis;
}

void EmulatedLink::CatchUp() {
  const sim::Micros console_now = clock_() * sim::kMillis;
  if (RunUploadUntil(console_now)) return;  // the queue waits while the upload owns the line
  while (!send_queue_.empty()) {
    // A frame starts at the later of the line's free time and the moment it was queued; stopping
    // at the first frame not yet due keeps the queue in order.
    const sim::Micros start = std::max(free_at_, send_queue_.front().queued_at_ms * sim::kMillis);
    if (start > console_now) break;
    Bytes frame = std::move(send_queue_.front().frame);
    send_queue_.pop_front();
    AdvanceTo(start);
    // Without a port the engine drops what it takes from the queue: nothing
    // goes out and nothing answers.
    if (open_) RunTransaction(frame);
  }
}

void EmulatedLink::RunTransaction(const Bytes& frame) {
  TakeArrived();  // stale bytes: nothing before this frame answers it
  waited_for_reply_ = false;
  bool done = false, missed = false;
  for (int attempt = 0; attempt < kAttempts && !done; ++attempt) {
    if (attempt > 0) AdvanceTo(now_ + CUart::kRetryPauseMs * sim::kMillis);
    heard_bytes_ = false;
    done = Attempt(frame, attempt == 0);
    if (!done) {
      missed = true;
      ++failed_attempts_;
      if (heard_bytes_) ++garbled_attempts_;
    }
  }
  // A status read that got no answer still yields a made-up no-answer reply.
  if (!done && frame[kOffOpcode] == kOpcodeReadStatus)
    transaction_replies_.push_back(MakeNoAnswerStatusReply(frame[kOffAddress]));
  // Only frames that waited for an answer count as carried or missed.
  if (waited_for_reply_) {
    ++requests_carried_;
    if (missed) ++requests_missed_;
  }
  busy_until_ = now_;
  for (Bytes& reply : transaction_replies_) replies_.push_back({std::move(reply), now_});
  transaction_replies_.clear();
  // After a missed attempt, the pause also leaves room for a late answer, as the reply window
  // estimates.
  const std::chrono::microseconds late = missed ? reply_window_.LateAnswerWait() : std::chrono::microseconds(0);
  free_at_ = now_ + CUart::PauseAfter(timing_, frame.size(), waited_for_reply_, late, baud_).count();
}

bool EmulatedLink::Attempt(const Bytes& frame, bool first_attempt) {
  Write(frame);
  if (frame.size() < kMinFrameLength) return true;  // too short to carry a class: never answered
  const std::uint8_t cls = frame[kOffClass];
  const std::uint8_t opcode = frame[kOffOpcode];
  // Only request and scan frames wait for an answer, and a store-preset request does not.
  if (cls != kClassRequest && cls != kClassScan) return true;
  if (opcode == kOpcodeStorePreset) return true;

  waited_for_reply_ = true;
  Bytes read;
  if (cls == kClassRequest) {
    // Polled as it arrives; the reply ends the wait as soon as it is complete,
    // and at fast timing a garbled one once it is complete, and a first
    // attempt waits for the first byte only as the reply window says.
    const sim::Micros written = now_;
    // A retry's late answer is timed from this first write.
    if (first_attempt) first_written_ = written;
    const std::chrono::microseconds whole(ReplyWait(opcode));
    const sim::Micros deadline = written + whole.count();
    const sim::Micros first_byte_deadline =
        written + (timing_.fast && first_attempt ? reply_window_.FirstByteWait(whole) : whole).count();
    const sim::Micros poll = timing_.fast ? CUart::kFastReplyPollUs : CUart::kReplyPollMs * sim::kMillis;
    for (bool first_look = true;; first_look = false) {
      // The first-byte deadline applies while nothing has been read; after the first byte, the
      // whole window does.
      const sim::Micros until = read.empty() ? first_byte_deadline : deadline;
      const bool last = now_ >= until;
      // Steps one poll interval but never past the deadline; once it is reached, one more look is
      // taken without moving the clock.
      if (!last) AdvanceTo(std::min(now_ + poll, until));
      const bool before_empty = read.empty();
      const Bytes got = TakeArrived();
      if (!got.empty()) {
        heard_bytes_ = true;
        // Found at a repeated attempt's first look: a late answer to the first.
        if (before_empty)
          reply_window_.Answered(
              std::chrono::microseconds(now_ - (!first_attempt && first_look ? first_written_ : written)));
      }
      read.insert(read.end(), got.begin(), got.end());
      if (read.size() >= kMinFrameLength) {
        if (std::optional<Bytes> reply = ExtractMatchingReply(frame, read)) {
          transaction_replies_.push_back(std::move(*reply));
          return true;
        }
        if (timing_.fast && ReplySearchIsOver(frame, read)) return false;
      }
      // If the first bytes arrive at the last look for a first byte, the loop goes on until the
      // full deadline.
      if (last && !(before_empty && !read.empty())) return false;
    }
  }

  // Scan frames are not polled: the whole window passes and then everything that arrived is read
  // at once.
  AdvanceTo(now_ + ReplyWait(opcode));
  read = TakeArrived();
  if (read.empty()) return false;
  heard_bytes_ = true;
  if (read.size() >= kMinFrameLength) {
    if (std::optional<Bytes> reply = ExtractMatchingReply(frame, read)) {
      transaction_replies_.push_back(std::move(*reply));
      return true;
    }
  }
  // Bytes with no matching reply to a scan query are reported as a collision, and the attempt
  // still counts as failed.
  if (opcode == kOpcodeScanQuery) transaction_replies_.push_back(MakeScanCollisionReply());
  return false;
}

OpenResult EmulatedLink::Open(const std::string&, int) {
  open_ = true;
  port_removed_ = false;
  return {};
}

void EmulatedLink::Write(const Bytes& frame) {
  written_.push_back(frame);
  frame_feed_.Record(MonitorDirection::kSent, frame);
  // Each write, retries included, is recorded and monitored, and reaches the line at the line's
  // current time.
  line_.Receive(frame, now_);
}

void EmulatedLink::AdvanceTo(sim::Micros t) {
  // Sends at each line deadline up to t, so bytes are collected in the order the line gives them.
  while (std::optional<sim::Micros> next = line_.NextDeadline()) {
    if (*next > t) break;
    now_ = std::max(now_, *next);
    const Bytes out = line_.Transmit(now_);
    arrived_.insert(arrived_.end(), out.begin(), out.end());
  }
  now_ = std::max(now_, t);
  const Bytes out = line_.Transmit(now_);
  arrived_.insert(arrived_.end(), out.begin(), out.end());
}

Bytes EmulatedLink::TakeArrived() {
  // Collects anything due at the current instant before taking the bytes.
  AdvanceTo(now_);
  Bytes arrived = std::exchange(arrived_, {});
  if (!arrived.empty()) {
    frame_feed_.Record(MonitorDirection::kReceived, arrived);
    monitor_text_ += FormatMonitorText(arrived, hex_monitor_);
  }
  return arrived;
}

}  // namespace velmora::testing
