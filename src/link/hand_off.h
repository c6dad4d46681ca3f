#pragma once
// A list of byte buffers handed from one thread to another without a lock: any
// thread pushes, one taker empties it whole. Each push and each take is a single
// atomic operation, so a thread that is descheduled halfway never makes another
// wait: the user-interface thread hands frames to the send loop and takes its
// replies this way, whatever the machine's load.
//
// Buffers pushed together (PushAll) become visible together, in their order.
// TakeAll returns everything pushed so far, oldest first.

#include <atomic>
#include <vector>

#include "link/frame.h"

namespace velmora {

class HandOff {
 public:
  HandOff() = default;
  ~HandOff();
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;

  void Push(Bytes bytes);
  // All of `batch` at once, in its order; `batch` is left empty.
  void PushAll(std::vector<Bytes>& batch);
  // Everything pushed so far, oldest first; the list is then empty.
  std::vector<Bytes> TakeAll();
  bool empty() const { return head_.load(std::memory_order_acquire) == nullptr; }

 private:
  struct Node {
    Bytes bytes;
    Node* next = nullptr;
  };
  // Links the chain first..last (last the newest) in front of the head.
  void Link(Node* newest, Node* oldest);

  std::atomic<Node*> head_{nullptr};  // the newest; each node points to the one pushed before it
};

}  // namespace velmora
