#pragma once
// The link engine. The user-interface thread never touches the port: it queues
// frames with Enqueue and takes replies with PopReply. Three worker threads live
// exactly as long as the object:
//   send loop       one transaction per cycle (write, wait, read, match, retry once);
//   monitor reader  collects bytes that arrive between transactions;
//   upload thread   runs a YMODEM upload while the pause flag is set.
//
// Threads and locks:
//   line_mutex_     guards every call on port_: the send loop holds it for a whole
//                   transaction, sleeps included; the monitor reader for one
//                   non-blocking read; the upload thread for each single read or
//                   write; Open and Close (user-interface thread) while they change
//                   the port. So the monitor reader never reads in the middle of a
//                   transaction. The port selection opens and closes it through Open
//                   and Close too, so there is one path.
//   No lock between the user-interface thread and the workers: frames reach the
//                   send loop through incoming_ and replies come back through
//                   replies_in_, each a lock-free hand-off (one atomic operation a
//                   push or a take), and outstanding_ counts the frames queued and
//                   not yet done. So Enqueue, PopReply and IsSendQueueEmpty never
//                   wait for a worker, even one descheduled in the middle of its
//                   work on a loaded machine. send_queue_ belongs to the send loop
//                   alone; reply_mutex_ guards reply_queue_ between the threads
//                   that take replies (never a worker). The send queue counts as
//                   empty only when nothing is queued or in flight.
//   monitor_mutex_  guards debug_log_. Worker threads take it inside line_mutex_;
//                   the user-interface thread takes it alone.
//   Order: line_mutex_, then monitor_mutex_.
//   frame_feed_     its own lock, taken by the workers inside line_mutex_ to
//                   record a frame sent, bytes received or a reply made up, and
//                   by the decoded monitor alone to take them.
//   sleep_mutex_    only pairs with wake_ so that the destructor can cut the
//                   workers' sleeps short; never held while taking another lock,
//                   never taken by the user-interface thread but to stop them.
//                   An idle send loop waits on work_signal_, which Enqueue bumps.
//   Atomics, read without a lock: the running flags, the pause flag, the hex flag,
//   the timing (fast flag, gap), the baud rate of the open port, the failed attempts,
//   the removal flag, the upload's address, kind and result. Whether the port is
//   open is the port's own atomic flag.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>
#include <optional>
#include <string>
#include <thread>

#include "link/device_link.h"
#include "link/frame.h"
#include "link/hand_off.h"
#include "link/link_queue.h"
#include "link/monitor_text.h"
#include "link/reply_window.h"
#include "link/ymodem.h"
#include "platform/serial/port.h"

namespace velmora {

class CUart : public DeviceLink {
 public:
  // Sleeps of the transaction cycle, in milliseconds.
  static constexpr int kReplyWaitMs = 100;
  static constexpr int kReplyWaitLongMs = 120;     // opcodes 0x81 and 0xA1
  static constexpr int kReplyWaitShortMs = 60;     // opcode 0xD6
  static constexpr int kRetryPauseMs = 25;
  static constexpr int kReplyPollMs = 2;           // how often a request's reply is looked for
  static constexpr int kPauseAfterFrameMs = LinkTiming::kDesignGapMs;  // design timing's gap
  // In fast mode the next request waits for the reply to be seen: a reply looked
  // for every millisecond is seen half a millisecond late on average, as long as
  // the gap itself.
  static constexpr int kFastReplyPollUs = 200;
  static constexpr int kPauseWhenIdleMs = 100;
  static constexpr int kMonitorPollMs = 100;
  static constexpr int kUploadPollMs = 50;

  // Starts the send loop, the monitor reader and the upload thread, in that order.
  explicit CUart(std::unique_ptr<Port> port);
  // Stops the upload thread, then the send loop, then the monitor reader.
  ~CUart() override;
  CUart(const CUart&) = delete;
  CUart& operator=(const CUart&) = delete;

  // Port state (user-interface thread). Open refuses while a port is open.
  OpenResult Open(const std::string& name, int baud) override;
  void Close() override;
  bool IsOpen() const override { return port_->IsOpen(); }
  // True once after the adapter went away; the engine has closed the port by then.
  // The owner reacts (Close, a message, a switch to another port).
  bool TakePortRemoved() override { return port_removed_.exchange(false); }

  // LinkQueue.
  void Enqueue(ByteView frame) override;
  std::optional<Bytes> PopReply() override;
  bool IsSendQueueEmpty() override;
  // The pause after each transaction (any thread; the next pause uses it).
  LinkTiming timing() const override { return {fast_.load(), gap_ms_.load()}; }
  void SetTiming(const LinkTiming& timing) override;
  std::uint64_t failed_attempts() const override { return failed_attempts_.load(); }
  std::uint64_t garbled_attempts() const override { return garbled_attempts_.load(); }
  std::uint64_t requests_carried() const override { return requests_carried_.load(); }
  std::uint64_t requests_missed() const override { return requests_missed_.load(); }
  // The pause after a transaction of `frame`, counted from its end (a frame
  // written, a reply complete): the gap, and in fast mode the time the frame
  // still needs on the wire unless its reply was waited for, to the microsecond
  // (whole milliseconds would add half a millisecond to every frame of a
  // write-all). After a missed attempt fast mode leaves at least `late_answer`
  // (ReplyWindow::LateAnswerWait, zero when no attempt missed), so that a late
  // answer (to the first attempt or the retry) is off the line before the next
  // frame: a device answering on top of it would garble both.
  static std::chrono::microseconds PauseAfter(const LinkTiming& timing, std::size_t frame_bytes,
                                              bool waited_for_reply, std::chrono::microseconds late_answer,
                                              int baud);
  // The same rounded up to whole milliseconds, for clocks that count them.
  static int PauseAfterMs(const LinkTiming& timing, std::size_t frame_bytes, bool waited_for_reply,
                          std::chrono::microseconds late_answer, int baud);

  // Serial monitor.
  void SetHexMonitor(bool hex) override { hex_monitor_ = hex; }
  bool hex_monitor() const override { return hex_monitor_.load(); }
  std::string TakeMonitorText() override;
  // What the decoded monitor reads: frames sent, bytes received, replies made up.
  MonitorFeed& frame_feed() override { return frame_feed_; }

  // Upload (user-interface thread). StartUpload opens the file and sets the pause
  // flag; false (result kFileNotOpened) when the file does not open or an upload
  // is already running. Poll IsUploading, then read upload_result.
  bool StartUpload(const std::string& path, std::uint8_t address, UploadKind kind) override;
  bool IsUploading() const override { return paused_.load(); }
  // Any thread: the running upload stops between blocks and tells the
  // receiver (Ymodem::RequestCancel); it then ends with kCancelled, unless its
  // EOT was already out. Without a running upload it does nothing.
  void CancelUpload() override {
    if (paused_) ymodem_.RequestCancel();
  }
  int upload_result() const override { return upload_result_.load(); }
  // Blocks sent × 1024 × 100 / file size, at most 100.
  int UploadPercent() const override;
  // The running upload's 1024-byte blocks sent so far and its image's size.
  std::uint32_t upload_blocks_sent() const override { return ymodem_.blocks_sent(); }
  std::uint32_t upload_file_size() const override { return ymodem_.file_size(); }

 private:
  class UploadLine;

  void SendLoop();
  void MonitorReader();
  void UploadThread();
  void RunTransactionCycle();
  // One attempt of a transaction; true when Q is done (answered or not to be read).
  bool Attempt(const Bytes& frame, bool first_attempt);
  using TimePoint = std::chrono::steady_clock::time_point;
  TimePoint first_written_{};  // the running transaction's first write (line_mutex_)
  // A request's reply, read as it arrives until it is complete or the window
  // ends (at fast timing a first attempt's window for the first byte is
  // reply_window_'s).
  bool AwaitReply(const Bytes& frame, bool first_attempt);
  void DiscardStaleBytes();
  void RecordReceived(ByteView bytes);
  void PushReply(Bytes reply);
  void PushMadeUpReply(Bytes reply);
  // Writes the frame and records what was written for the decoded monitor.
  std::size_t WriteFrame(const Bytes& frame);
  // Moves the frames handed over by Enqueue onto send_queue_, dropping each that
  // is the same as a frame still waiting (send loop only).
  void AdmitIncoming();
  void FrameDone() { outstanding_.fetch_sub(1, std::memory_order_acq_rel); }
  void WakeSendLoop();
  void ReportException(const char* where, const std::exception& e);
  std::size_t ReadPort(std::span<std::uint8_t> buffer);
  // Interruptible sleeps: false when `running` was cleared meanwhile.
  bool SleepFor(int milliseconds, const std::atomic<bool>& running);
  bool SleepUntil(std::chrono::steady_clock::time_point until, const std::atomic<bool>& running);
  void Stop(std::atomic<bool>& running, std::thread& thread);

  std::atomic<bool> hex_monitor_{false};
  std::mutex line_mutex_;
  HandOff incoming_;                       // Enqueue -> send loop
  std::atomic<std::size_t> outstanding_{0};  // queued or in flight, not yet done
  std::vector<Bytes> transaction_replies_;  // the running transaction's (line_mutex_)
  bool waited_for_reply_ = false;  // the running transaction read an answer (line_mutex_)
  bool heard_bytes_ = false;       // the running attempt read something (line_mutex_)
  std::atomic<bool> port_removed_{false};
  std::atomic<bool> fast_{false};
  std::atomic<int> gap_ms_{kPauseAfterFrameMs};
  std::atomic<int> baud_{115200};
  std::atomic<std::uint64_t> failed_attempts_{0};
  std::atomic<std::uint64_t> garbled_attempts_{0};
  std::atomic<std::uint64_t> requests_carried_{0};
  std::atomic<std::uint64_t> requests_missed_{0};
  ReplyWindow reply_window_;  // the send loop's (line_mutex_)
  std::string debug_log_;
  std::mutex monitor_mutex_;
  MonitorFeed frame_feed_;
  HandOff replies_in_;          // send loop -> PopReply, a transaction's replies at once
  std::mutex reply_mutex_;      // the takers of replies only
  std::deque<Bytes> reply_queue_;
  std::deque<Bytes> send_queue_;  // the send loop's own
  std::unique_ptr<Port> port_;

  std::atomic<bool> paused_{false};
  std::atomic<std::uint8_t> upload_address_{0};
  std::atomic<UploadKind> upload_kind_{UploadKind::kFirmware};
  std::atomic<int> upload_result_{0};
  Ymodem ymodem_;

  std::mutex sleep_mutex_;
  std::condition_variable wake_;
  std::atomic<std::uint32_t> work_signal_{0};  // bumped by Enqueue and by the stop

  std::atomic<bool> send_running_{true};
  std::atomic<bool> monitor_running_{true};
  std::atomic<bool> upload_running_{true};
  std::thread send_thread_;
  std::thread monitor_thread_;
  std::thread upload_thread_;
};

}  // namespace velmora
