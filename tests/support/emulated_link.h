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

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/link_queue.h"
#include "link/reply_window.h"
#include "sim/line.h"

namespace velmora::testing {

class EmulatedLink : public LinkQueue {
 public:
  // Milliseconds of the console's clock (protocol::TickScheduler::NowMs).
  using Clock = std::function<std::int64_t()>;

  EmulatedLink(std::vector<sim::DeviceSetup> devices, Clock clock, sim::LineOptions options = {});

  void Enqueue(ByteView frame) override;
  std::optional<Bytes> PopReply() override;
  bool IsSendQueueEmpty() override;
  LinkTiming timing() const override { return timing_; }
  void SetTiming(const LinkTiming& timing) override { timing_ = timing; }
  std::uint64_t failed_attempts() const override { return failed_attempts_; }
  std::uint64_t garbled_attempts() const override { return garbled_attempts_; }
  std::uint64_t requests_carried() const override { return requests_carried_; }
  std::uint64_t requests_missed() const override { return requests_missed_; }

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

  // Runs every transaction whose start the console's clock has reached.
  void CatchUp();
  void RunTransaction(const Bytes& frame);
  // One attempt; true when the frame is done (answered, or not to be read).
  bool Attempt(const Bytes& frame, bool first_attempt);
  void Write(const Bytes& frame);
  // Moves the line's clock to `t`, collecting what reaches the host.
  void AdvanceTo(sim::Micros t);
  Bytes TakeArrived();

  sim::Line line_;
  Clock clock_;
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
};

}  // namespace velmora::testing
