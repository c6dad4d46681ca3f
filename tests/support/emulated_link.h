#pragma once
// The line of emulated devices in this process, in virtual time, behind the
// link queue the flows use: no pseudo-terminal, no thread, no real clock. The
// devices are the emulator's own core (velmora_sim_core), fed the console's
// bytes; the host side runs the link engine's transaction as it does on a
// port (one frame at a time: write, the reply window polled every 2 ms,
// matched replies, one retry after 25 ms, the made-up ScanCollision and
// no-answer status replies, the pause after each transaction), on the clock
// of the caller's tick scheduler. A frame goes out once the line is free and
// the ticks have reached its start; its replies can be popped once the ticks
// have reached the end of its transaction.
//
// A YMODEM upload runs the link's own sender (Ymodem) against the devices'
// receivers, in the same virtual time: the sender runs on a thread of its own,
// but the two sides take turns, never both at once. Each of the sender's sleeps
// hands the turn back until the console's clock has passed the sleep's end, so
// the upload ends only when the console's clock has reached its end, and a
// cancel or a fault given at a virtual instant takes effect there. The queue
// waits while the upload owns the line.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "link/reply_window.h"
#include "link/ymodem.h"
#include "sim/line.h"

namespace velmora::testing {

class EmulatedLink : public DeviceLink {
 public:
  // Milliseconds of the console's clock (protocol::TickScheduler::NowMs).
  using Clock = std::function<std::int64_t()>;

  EmulatedLink(std::vector<sim::DeviceSetup> devices, Clock clock, sim::LineOptions options = {});
  // An upload still running gives up at its next wait.
  ~EmulatedLink() override;
  EmulatedLink(const EmulatedLink&) = delete;
  EmulatedLink& operator=(const EmulatedLink&) = delete;

  void Enqueue(ByteView frame) override;
  std::optional<Bytes> PopReply() override;
  bool IsSendQueueEmpty() override;
  LinkTiming timing() const override { return timing_; }
  void SetTiming(const LinkTiming& timing) override { timing_ = timing; }
  std::uint64_t failed_attempts() const override { return failed_attempts_; }
  std::uint64_t garbled_attempts() const override { return garbled_attempts_; }
  std::uint64_t requests_carried() const override { return requests_carried_; }
  std::uint64_t requests_missed() const override { return requests_missed_; }

  // The port: open until the test takes it away (RemovePort), as an unplugged
  // adapter; Open brings it back.
  OpenResult Open(const std::string& name, int baud) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool TakePortRemoved() override { return std::exchange(port_removed_, false); }
  void RemovePort() {
    open_ = false;
    port_removed_ = true;
  }

  // The serial monitor, fed as the engine feeds it.
  void SetHexMonitor(bool hex) override { hex_monitor_ = hex; }
  bool hex_monitor() const override { return hex_monitor_; }
  std::string TakeMonitorText() override { return std::exchange(monitor_text_, {}); }
  MonitorFeed& frame_feed() override { return frame_feed_; }

  // The upload, as CUart offers it. Asking whether it still runs lets it run up
  // to the console's present, as every other question to the line does.
  bool StartUpload(const std::string& path, std::uint8_t address, UploadKind kind) override;
  bool IsUploading() const override;
  void CancelUpload() override;
  int upload_result() const override { return upload_result_; }
  int UploadPercent() const override;
  std::uint32_t upload_blocks_sent() const override { return ymodem_.blocks_sent(); }
  std::uint32_t upload_file_size() const override { return ymodem_.file_size(); }
  // What the devices received by YMODEM (complete or cancelled), in order,
  // with the number of the device that received each.
  struct DeliveredUpload {
    int device = 0;
    sim::ReceivedUpload upload;
  };
  const std::vector<DeliveredUpload>& delivered_uploads() const { return delivered_uploads_; }

  // The devices, to read their stores or give them faults between ticks.
  sim::Line& line() { return line_; }
  sim::Device& device(int number) { return *line_.device(number); }
  // A command of the emulator's control language ("unplug 2") at the
  // console's present; returns its reply ("ok").
  std::string Control(std::string_view command);
  // Every frame written to the line so far (retries included), in order.
  const std::vector<Bytes>& written() const { return written_; }

 private:
  struct Queued {
    Bytes frame;
    std::int64_t queued_at_ms = 0;
  };
  struct Reply {
    Bytes bytes;
    sim::Micros ready_at = 0;
  };

  // Runs the upload and every transaction whose start the console's clock has reached.
  void CatchUp();
  // The sender's side of the line (emulated_upload.cpp).
  class UploadLine;
  enum class UploadTurn { kIdle, kSender, kSleeping, kDone };
  // Gives the sender its turns until it sleeps past `until` or ends; joins it
  // once it has ended. Console side; true while the upload owns the line.
  bool RunUploadUntil(sim::Micros until);
  // The sender's thread: one upload, then the turn goes back for good.
  void UploadThread(std::uint8_t address, UploadKind kind);
  // The sender's sleep: hands the turn over until the console's clock passes
  // `wake`; false when the link is going away.
  bool SleepUntil(sim::Micros wake);
  void RunTransaction(const Bytes& frame);
  // One attempt; true when the frame is done (answered, or not to be read).
  bool Attempt(const Bytes& frame, bool first_attempt);
  void Write(const Bytes& frame);
  // Moves the line's clock to `t`, collecting what reaches the host.
  void AdvanceTo(sim::Micros t);
  Bytes TakeArrived();

  sim::Line line_;
  Clock clock_;
  bool open_ = true;
  bool port_removed_ = false;
  bool hex_monitor_ = false;
  std::string monitor_text_;
  MonitorFeed frame_feed_;
  int upload_result_ = upload_result::kSent;
  LinkTiming timing_;
  sim::Micros now_ = 0;       // the line's clock: the end of the last thing it did
  sim::Micros busy_until_ = 0;  // the end of the last transaction: in flight until then
  sim::Micros free_at_ = 0;   // when the next transaction may start (after the pause)
  bool waited_for_reply_ = false;  // the running transaction waited for an answer
  int baud_;
  std::deque<Queued> send_queue_;
  std::deque<Reply> replies_;
  std::vector<Bytes> transaction_replies_;
  std::vector<Bytes> written_;
  Bytes arrived_;
  std::uint64_t failed_attempts_ = 0;
  std::uint64_t garbled_attempts_ = 0;
  std::uint64_t requests_carried_ = 0;
  std::uint64_t requests_missed_ = 0;
  sim::Micros first_written_ = 0;  // the running transaction's first write
  ReplyWindow reply_window_;
  bool heard_bytes_ = false;  // the running attempt read something

  // The upload. The turn is handed over under the mutex; whoever does not
  // hold it waits, so the line's state needs no lock of its own.
  Ymodem ymodem_;
  std::thread upload_thread_;
  std::mutex upload_mutex_;
  std::condition_variable upload_turn_changed_;
  UploadTurn upload_turn_ = UploadTurn::kIdle;
  sim::Micros upload_wake_ = 0;  // when the sleeping sender wakes
  bool upload_stopping_ = false;
  Bytes upload_inbound_;  // arrived, not yet read by the sender
  std::vector<DeliveredUpload> delivered_uploads_;
};

}  // namespace velmora::testing
