// The lock-free hand-off between the user-interface thread and the send loop.
#include "link/hand_off.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace velmora {
namespace {

Bytes B(std::uint8_t a, std::uint8_t b = 0) { return {a, b}; }

TEST(HandOff, TakesEverythingPushedOldestFirstWithBatchesInTheirOrder) {
  HandOff list;
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.TakeAll().empty());
  list.Push(B(1));
  std::vector<Bytes> batch = {B(2), B(3), B(4)};
  list.PushAll(batch);
  EXPECT_TRUE(batch.empty());
  list.Push(B(5));
  EXPECT_FALSE(list.empty());
  EXPECT_EQ(list.TakeAll(), (std::vector<Bytes>{B(1), B(2), B(3), B(4), B(5)}));
  EXPECT_TRUE(list.empty());
  std::vector<Bytes> none;
  list.PushAll(none);
  EXPECT_TRUE(list.empty());
  list.Push(B(6));
  EXPECT_EQ(list.TakeAll(), (std::vector<Bytes>{B(6)}));
}

// Several threads push while one takes: nothing is lost or doubled, each
// thread's buffers come out in the order it pushed them, and a batch is never
// split by a take. (Run under ThreadSanitizer too.)
TEST(HandOff, ManyPushersAndOneTakerLoseNothingAndKeepEachThreadsOrder) {
  HandOff list;
  constexpr int kThreads = 4, kPerThread = 2000;
  std::atomic<int> started{0};
  std::vector<std::thread> pushers;
  for (int t = 0; t < kThreads; ++t)
    pushers.emplace_back([&, t] {
      ++started;
      for (int i = 0; i < kPerThread; i += 2) {
        if (i % 4 == 0) {
          std::vector<Bytes> pair = {B(static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i % 256)),
                                     B(static_cast<std::uint8_t>(t), static_cast<std::uint8_t>((i + 1) % 256))};
          list.PushAll(pair);
        } else {
          list.Push(B(static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i % 256)));
          list.Push(B(static_cast<std::uint8_t>(t), static_cast<std::uint8_t>((i + 1) % 256)));
        }
      }
    });
  std::vector<Bytes> taken;
  while (static_cast<int>(taken.size()) < kThreads * kPerThread) {
    const std::vector<Bytes> part = list.TakeAll();
    taken.insert(taken.end(), part.begin(), part.end());
  }
  for (auto& p : pushers) p.join();
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(kThreads * kPerThread));
  std::vector<int> next(kThreads, 0);
  for (const Bytes& b : taken) {
    ASSERT_LT(b[0], kThreads);
    EXPECT_EQ(b[1], next[b[0]] % 256) << "thread " << int(b[0]);
    ++next[b[0]];
  }
}

}  // namespace
}  // namespace velmora
