#pragma once
// One request of a job that waits for its reply (a read item, an effects
// block), asked again when the line lost its answer. The link engine tries
// each request twice; when its transaction is over and no valid reply came,
// the answer was lost or garbled on the way, and the request goes out again,
// up to kAsks times in all. The job keeps its own wait budget from the first
// ask, so re-asks never make a job wait longer than before.
//
// Every attempt of every ask heard bytes and none was a valid reply: two
// devices answer this address at once (their answers overlap on the wire),
// which line noise does not do request after request. The job then ends
// with an address conflict at once instead of waiting out its budget.

#include <cstdint>

#include "link/frame.h"
#include "link/link_queue.h"

namespace velmora::protocol {

class RequestAsker {
 public:
  static constexpr int kAsks = 4;  // the request and three re-asks

  enum class Verdict {
    kWaiting,     // the transaction still runs, or its reply waits in the queue
    kAskedAgain,  // the answer was lost: the request went out once more
    kGaveUp,      // asked kAsks times, no answer: the job waits out its budget
    kConflict,    // every attempt garbled: two devices answer the address
  };

  // The first ask.
  void Ask(LinkQueue& link, const Bytes& request);
  // A tick without the reply. `line_idle`: the send queue was empty (nothing
  // waiting, nothing in flight) before the job took its replies; `drained`:
  // the reply queue held nothing more.
  Verdict Missed(LinkQueue& link, bool line_idle, bool drained);

  int asks() const { return asks_; }

 private:
  void Send(LinkQueue& link);

  Bytes request_;
  int asks_ = 0;
  int garbled_asks_ = 0;
  bool settled_ = true;  // the last ask's transaction has been judged
  std::uint64_t failed_before_ = 0;
  std::uint64_t garbled_before_ = 0;
};

}  // namespace velmora::protocol
