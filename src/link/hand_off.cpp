#include "link/hand_off.h"

#include <algorithm>

namespace velmora {

HandOff::~HandOff() {
  Node* node = head_.exchange(nullptr, std::memory_order_acquire);
  while (node) {
    Node* next = node->next;
    delete node;
    node = next;
  }
}

void HandOff::Link(Node* newest, Node* oldest) {
  oldest->next = head_.load(std::memory_order_relaxed);
  while (!head_.compare_exchange_weak(oldest->next, newest, std::memory_order_release,
                                      std::memory_order_relaxed)) {
  }
}

void HandOff::Push(Bytes bytes) {
  Node* node = new Node{std::move(bytes), nullptr};
  Link(node, node);
}

void HandOff::PushAll(std::vector<Bytes>& batch) {
  if (batch.empty()) return;
  Node* oldest = nullptr;
  Node* newest = nullptr;
  for (Bytes& bytes : batch) {
    Node* node = new Node{std::move(bytes), newest};
    if (!oldest) oldest = node;
    newest = node;
  }
  batch.clear();
  Link(newest, oldest);
}

// Taking the whole list at once is what keeps this safe without a lock: a node is
// never unlinked while another thread may be reading it.
std::vector<Bytes> HandOff::TakeAll() {
  Node* node = head_.exchange(nullptr, std::memory_order_acquire);
  std::vector<Bytes> taken;
  while (node) {
    taken.push_back(std::move(node->bytes));
    Node* next = node->next;
    delete node;
    node = next;
  }
  std::reverse(taken.begin(), taken.end());
  return taken;
}

}  // namespace velmora
