#include "link/uart.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>

#include "link/monitor_text.h"

namespace velmora {

namespace {
constexpr std::uint8_t kClassRequest = static_cast<std::uint8_t>(FrameClass::kRequest);
constexpr std::uint8_t kClassScan = static_cast<std::uint8_t>(FrameClass::kScan);
constexpr std::uint8_t kOpcodeStorePreset = 0x70;
constexpr std::uint8_t kOpcodeReadStatus = 0xD0;
constexpr std::uint8_t kOpcodeScanQuery = 0xE1;
constexpr std::size_t kTransactionRead = kMaxReplyRead;  // 256
constexpr std::size_t kMonitorRead = 512;
constexpr int kAttempts = 2;
// The monitor text waits for the monitor dialog; without one nobody takes it, so
// keep only the newest part rather than growing for the whole session.
constexpr std::size_t kMaxDebugLog = 1 << 20;

int ReplyWaitMs(std::uint8_t opcode) {
  if (opcode == 0x81 || opcode == 0xA1) return CUart::kReplyWaitLongMs;
  if (opcode == 0xD6) return CUart::kReplyWaitShortMs;
  return CUart::kReplyWaitMs;
}

}  // namespace

// Said on stderr and in the monitor, where a technician watching a misbehaving
// line looks. Takes the monitor lock: call it inside the line lock or alone.
void CUart::ReportException(const char* where, const std::exception& e) {
  const std::string line = std::string("Exception... (") + where + "): " + e.what() + "\n";
  std::fputs(line.c_str(), stderr);
  std::lock_guard lock(monitor_mutex_);
  debug_log_ += line;
}

// The upload thread's view of the port: each read and write under the line
// lock, sleeps cut short when the engine stops.
class CUart::UploadLine final : public YmodemLine {
 public:
  explicit UploadLine(CUart& uart) : uart_(uart) {}

  std::size_t Write(ByteView bytes) override {
    std::lock_guard lock(uart_.line_mutex_);
    if (!uart_.IsOpen()) return 0;
    return uart_.port_->Write(bytes);
  }
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    std::lock_guard lock(uart_.line_mutex_);
    return uart_.ReadPort(buffer);
  }
  bool Sleep(int milliseconds) override {
    return uart_.SleepFor(milliseconds, uart_.upload_running_);
  }

 private:
  CUart& uart_;
};

CUart::CUart(std::unique_ptr<Port> port) : port_(std::move(port)) {
  send_thread_ = std::thread(&CUart::SendLoop, this);
  monitor_thread_ = std::thread(&CUart::MonitorReader, this);
  upload_thread_ = std::thread(&CUart::UploadThread, this);
}

CUart::~CUart() {
  // An upload in progress gives up at its next wait, so closing is quick.
  Stop(upload_running_, upload_thread_);
  Stop(send_running_, send_thread_);
  Stop(monitor_running_, monitor_thread_);

  std::scoped_lock lock(line_mutex_, reply_mutex_);
  incoming_.TakeAll();
  replies_in_.TakeAll();
  send_queue_.clear();
  reply_queue_.clear();
  ymodem_.Reset();
  port_->Close();
}

void CUart::Stop(std::atomic<bool>& running, std::thread& thread) {
  {
    std::lock_guard lock(sleep_mutex_);
    running = false;
  }
  wake_.notify_all();
  WakeSendLoop();
  if (thread.joinable()) thread.join();
}

bool CUart::SleepFor(int milliseconds, const std::atomic<bool>& running) {
  return SleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds), running);
}

bool CUart::SleepUntil(std::chrono::steady_clock::time_point until, const std::atomic<bool>& running) {
  std::unique_lock lock(sleep_mutex_);
  return !wake_.wait_until(lock, until, [&running] { return !running.load(); });
}

OpenResult CUart::Open(const std::string& name, int baud) {
  if (IsOpen()) return {PortError::kAlreadyOpen, 0};
  if (name.empty()) return {PortError::kNoName, 0};
  std::lock_guard lock(line_mutex_);
  const OpenResult result = port_->Open(name, baud);
  if (result) {
    port_removed_ = false;
    if (baud > 0) baud_ = baud;
  }
  return result;
}

void CUart::SetTiming(const LinkTiming& timing) {
  gap_ms_ = std::max(0, timing.gap_ms);
  fast_ = timing.fast;
}

std::chrono::microseconds CUart::PauseAfter(const LinkTiming& timing, std::size_t frame_bytes,
                                            bool waited_for_reply, std::chrono::microseconds late_answer, int baud) {
  using std::chrono::microseconds, std::chrono::milliseconds;
  const microseconds gap = milliseconds(std::max(0, timing.gap_ms));
  if (!timing.fast) return gap;
  if (late_answer > microseconds(0)) return std::max(gap, late_answer);
  if (waited_for_reply || baud <= 0) return gap;
  // Ten bits a byte (start, eight data, stop), rounded up to whole microseconds.
  const long long bits = static_cast<long long>(frame_bytes) * 10 * 1'000'000;
  return gap + microseconds((bits + baud - 1) / baud);
}

int CUart::PauseAfterMs(const LinkTiming& timing, std::size_t frame_bytes, bool waited_for_reply,
                        std::chrono::microseconds late_answer, int baud) {
  const auto pause = PauseAfter(timing, frame_bytes, waited_for_reply, late_answer, baud);
  return static_cast<int>((pause.count() + 999) / 1000);
}

void CUart::Close() {
  std::lock_guard lock(line_mutex_);
  port_->Close();
}

void CUart::Enqueue(ByteView frame) {
  // A buffer shorter than its own length byte is malformed; copying `length`
  // bytes from it would read past its end.
  if (frame.size() < 2 || frame[kOffLength] == 0 || frame[kOffLength] > frame.size()) return;
  const ByteView exact = frame.first(frame[kOffLength]);
  // Counted before it is handed over, so that the queue never reads as empty
  // while the frame is on its way. A duplicate of a waiting frame is dropped by
  // the send loop when it takes the frame in (AdmitIncoming).
  outstanding_.fetch_add(1, std::memory_order_acq_rel);
  incoming_.Push(Bytes(exact.begin(), exact.end()));
  WakeSendLoop();
}

// An idle send loop starts on a new frame at once, so that an edit reaches the
// line about 100 ms after the hand stops. No lock: the loop waits on the value.
void CUart::WakeSendLoop() {
  work_signal_.fetch_add(1, std::memory_order_release);
  work_signal_.notify_all();
}

void CUart::AdmitIncoming() {
  for (Bytes& frame : incoming_.TakeAll()) {
    const bool waiting = std::any_of(send_queue_.begin(), send_queue_.end(),
                                     [&](const Bytes& q) { return q == frame; });
    if (waiting)
      FrameDone();
    else
      send_queue_.push_back(std::move(frame));
  }
}

std::optional<Bytes> CUart::PopReply() {
  std::lock_guard lock(reply_mutex_);
  if (reply_queue_.empty())
    for (Bytes& reply : replies_in_.TakeAll()) reply_queue_.push_back(std::move(reply));
  if (reply_queue_.empty()) return std::nullopt;
  Bytes reply = std::move(reply_queue_.front());
  reply_queue_.pop_front();
  return reply;
}

bool CUart::IsSendQueueEmpty() { return outstanding_.load(std::memory_order_acquire) == 0; }

// Called with line_mutex_ held. The transaction's replies reach the reply queue
// together when it ends, so that a reply seen means its transaction is over.
void CUart::PushReply(Bytes reply) { transaction_replies_.push_back(std::move(reply)); }

void CUart::PushMadeUpReply(Bytes reply) {
  frame_feed_.Record(MonitorDirection::kMadeUp, reply);
  PushReply(std::move(reply));
}

// Called with line_mutex_ held.
std::size_t CUart::WriteFrame(const Bytes& frame) {
  const std::size_t written = port_->Write(frame);
  frame_feed_.Record(MonitorDirection::kSent, ByteView(frame).first(std::min(written, frame.size())));
  return written;
}

std::string CUart::TakeMonitorText() {
  std::lock_guard lock(monitor_mutex_);
  std::string text;
  text.swap(debug_log_);
  return text;
}

bool CUart::StartUpload(const std::string& path, std::uint8_t address, UploadKind kind) {
  if (paused_) return false;
  if (!ymodem_.Load(path)) {
    upload_result_ = upload_result::kFileNotOpened;
    return false;
  }
  upload_address_ = address;
  upload_kind_ = kind;
  paused_ = true;  // last: hands the file and the port to the upload thread
  return true;
}

int CUart::UploadPercent() const { return ymodem_.Percent(); }

// Called with line_mutex_ held.
std::size_t CUart::ReadPort(std::span<std::uint8_t> buffer) {
  if (!IsOpen()) return 0;
  const ReadResult result = port_->Read(buffer);
  if (result.removed) port_removed_ = true;
  return std::min(result.count, buffer.size());
}

// Called with line_mutex_ held; takes the monitor lock inside it.
void CUart::RecordReceived(ByteView bytes) {
  std::string text = FormatMonitorText(bytes, hex_monitor_);
  frame_feed_.Record(MonitorDirection::kReceived, bytes);
  std::lock_guard lock(monitor_mutex_);
  debug_log_ += text;
  if (debug_log_.size() > kMaxDebugLog) debug_log_.erase(0, debug_log_.size() - kMaxDebugLog);
}

void CUart::SendLoop() {
  while (send_running_) {
    if (paused_) {
      SleepFor(kPauseWhenIdleMs, send_running_);
      continue;
    }
    RunTransactionCycle();
  }
}

void CUart::RunTransactionCycle() {
  using Clock = std::chrono::steady_clock;
  bool had_frame = false;
  bool nothing_waiting = false;
  Clock::time_point pause_until{};
  // Before the look, so that a frame handed over after it ends the idle wait.
  const std::uint32_t signal_seen = work_signal_.load(std::memory_order_acquire);
  {
    // The line for the whole transaction; the user-interface thread shares no
    // lock with it (frames and replies cross through the hand-offs).
    std::lock_guard line(line_mutex_);
    try {
      // The pause flag is tested again under the line lock, so that an upload that
      // has just started never shares the line with a transaction.
      Bytes frame;
      AdmitIncoming();
      if (!paused_ && !send_queue_.empty()) {
        had_frame = true;
        frame = std::move(send_queue_.front());
        send_queue_.pop_front();
      }
      nothing_waiting = send_queue_.empty() && !had_frame;
      waited_for_reply_ = false;
      if (had_frame) pause_until = Clock::now() + PauseAfter(timing(), frame.size(), false, {}, baud_);
      if (had_frame && IsOpen()) {
        DiscardStaleBytes();
        bool done = false;
        bool missed = false;
        for (int attempt = 0; attempt < kAttempts && !done; ++attempt) {
          if (attempt > 0) SleepFor(kRetryPauseMs, send_running_);
          heard_bytes_ = false;
          done = Attempt(frame, attempt == 0);
          if (!done) {
            missed = true;
            if (heard_bytes_) ++garbled_attempts_;
            ++failed_attempts_;  // after the garbled count: a reader never sees more garbled than failed
          }
        }
        if (!done && frame[kOffOpcode] == kOpcodeReadStatus)
          PushMadeUpReply(MakeNoAnswerStatusReply(frame[kOffAddress]));
        if (waited_for_reply_) {
          // The missed count first: a reader never sees more missed than carried.
          if (missed) ++requests_missed_;
          ++requests_carried_;
        }
        // From the end of the transaction: what follows here is no line time.
        const std::chrono::microseconds late = missed ? reply_window_.LateAnswerWait() : std::chrono::microseconds(0);
        pause_until = Clock::now() + PauseAfter(timing(), frame.size(), waited_for_reply_, late, baud_);
      }
    } catch (const std::exception& e) {
      ReportException("send loop", e);
    }
    // The replies first, then the frame counts as done: an empty queue means its
    // replies are there to be taken.
    replies_in_.PushAll(transaction_replies_);
    if (had_frame) FrameDone();
  }
  if (had_frame)
    SleepUntil(pause_until, send_running_);
  else if (!nothing_waiting)  // frames held back by an upload that has just started
    SleepFor(kPauseWhenIdleMs, send_running_);
  else if (send_running_)
    work_signal_.wait(signal_seen, std::memory_order_acquire);
}

// Called with line_mutex_ held. Bytes that arrived since the last transaction
// (a reply that came after its window closed) belong to no request: the monitor
// shows them, and the next request never takes them for its reply.
void CUart::DiscardStaleBytes() {
  std::array<std::uint8_t, kMonitorRead> buffer{};
  for (int i = 0; i < 4; ++i) {  // a few reads empty what can arrive at 115200 baud
    const std::size_t n = ReadPort(buffer);
    if (n == 0) return;
    RecordReceived(ByteView(buffer.data(), n));
  }
}

bool CUart::Attempt(const Bytes& frame, bool first_attempt) {
  if (frame.size() < kMinFrameLength) {
    // Too short to carry a class and an opcode: written, never answered.
    return WriteFrame(frame) == frame.size();
  }
  if (!IsOpen() || WriteFrame(frame) < frame.size()) return false;

  const std::uint8_t cls = frame[kOffClass];
  const std::uint8_t opcode = frame[kOffOpcode];
  if (cls != kClassRequest && cls != kClassScan) return true;
  if (opcode == kOpcodeStorePreset) return true;

  waited_for_reply_ = true;  // a request or scan frame: its answer was waited for
  if (cls == kClassRequest) return AwaitReply(frame, first_attempt);

  SleepFor(ReplyWaitMs(opcode), send_running_);
  // A full buffer may hold a late reply before the awaited one (two EQ replies
  // are 332 bytes): then what follows is read too, so that both can be seen.
  std::array<std::uint8_t, 2 * kTransactionRead> buffer{};
  std::size_t n = ReadPort(std::span(buffer).first(kTransactionRead));
  if (n == kTransactionRead) n += ReadPort(std::span(buffer).subspan(kTransactionRead));
  const ByteView read(buffer.data(), n);
  if (n > 0) {
    heard_bytes_ = true;
    RecordReceived(read);
  }

  const bool scan_query = cls == kClassScan && opcode == kOpcodeScanQuery;
  if (n == 0) return false;
  if (n >= kMinFrameLength) {
    std::optional<Bytes> reply = ExtractMatchingReply(frame, read);
    if (reply) {
      PushReply(std::move(*reply));
      return true;
    }
  }
  if (scan_query) PushMadeUpReply(MakeScanCollisionReply());
  return false;
}

// A request's reply is read as it arrives and ends the wait as soon as it is
// complete, instead of after the whole reply window: a meter read then holds the
// line for a few milliseconds rather than 100, and an edit queued behind it goes
// out that much sooner. What arrives is matched as a whole (a late reply may come
// first), and nothing that comes after the window counts. At fast timing a
// garbled answer ends the attempt once it is complete (nothing after it can
// answer), and a first attempt waits for its answer to begin only as long as
// the line has shown the devices to need (ReplyWindow).
bool CUart::AwaitReply(const Bytes& frame, bool first_attempt) {
  using Clock = std::chrono::steady_clock;
  const bool fast = fast_;
  const auto written = Clock::now();
  if (first_attempt) first_written_ = written;
  const std::chrono::microseconds whole = std::chrono::milliseconds(ReplyWaitMs(frame[kOffOpcode]));
  const auto deadline = written + whole;
  const auto first_byte_deadline = written + (fast && first_attempt ? reply_window_.FirstByteWait(whole) : whole);
  const auto poll = fast ? std::chrono::microseconds(kFastReplyPollUs) : std::chrono::milliseconds(kReplyPollMs);
  std::array<std::uint8_t, 2 * kTransactionRead> buffer{};
  std::size_t n = 0;
  for (bool first_look = true; n < buffer.size(); first_look = false) {
    const auto now = Clock::now();
    const auto until = n == 0 ? first_byte_deadline : deadline;
    const bool last = now >= until;
    if (!last && !SleepUntil(std::min(now + poll, until), send_running_)) return false;
    const std::size_t before = n;
    const std::size_t got = ReadPort(std::span(buffer).subspan(n));
    if (got > 0) {
      // Bytes a repeated attempt finds at its first look came in the retry
      // pause: a late answer to the first attempt, timed from that one.
      if (before == 0)
        reply_window_.Answered(std::chrono::duration_cast<std::chrono::microseconds>(
            Clock::now() - (!first_attempt && first_look ? first_written_ : written)));
      heard_bytes_ = true;
      RecordReceived(ByteView(buffer.data() + n, got));
      n += got;
      if (n >= kMinFrameLength) {
        const ByteView read(buffer.data(), n);
        if (std::optional<Bytes> reply = ExtractMatchingReply(frame, read)) {
          PushReply(std::move(*reply));
          return true;
        }
        if (fast && ReplySearchIsOver(frame, read)) return false;
      }
    }
    // An answer that began just as its first byte's wait ended gets the whole window.
    if (last && !(before == 0 && n > 0)) break;
  }
  return false;
}

void CUart::MonitorReader() {
  std::array<std::uint8_t, kMonitorRead> buffer;
  while (monitor_running_) {
    if (IsOpen() && !paused_) {
      std::lock_guard lock(line_mutex_);
      try {
        if (IsOpen() && !paused_) {
          const std::size_t n = ReadPort(buffer);
          if (n > 0) RecordReceived(ByteView(buffer.data(), n));
        }
      } catch (const std::exception& e) {
        ReportException("monitor reader", e);
      }
    }
    SleepFor(kMonitorPollMs, monitor_running_);
  }
}

void CUart::UploadThread() {
  UploadLine line(*this);
  while (upload_running_) {
    // An upload requested while no port is open still runs: its first write
    // fails and the caller gets -1 instead of waiting for ever.
    if (paused_) {
      int result = upload_result::kModeCommandFailed;
      try {
        result = ymodem_.Upload(line, upload_address_, upload_kind_);
      } catch (const std::exception& e) {
        ReportException("upload", e);
        ymodem_.Reset();
      }
      upload_result_ = result;
      paused_ = false;
      WakeSendLoop();  // frames queued during the upload go out now
    } else {
      SleepFor(kUploadPollMs, upload_running_);
    }
  }
}

}  // namespace velmora
