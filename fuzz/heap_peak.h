#pragma once
// The most heap one input made the code under test hold at once, through the
// sanitizer's allocation hooks: a reader that lets a few bytes ask for
// gigabytes (sizes taken on trust, expansions without a bound) shows here long
// before it runs out of memory, and on inputs far smaller than ones that would.

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace velmora::fuzz {

class HeapPeak {
 public:
  HeapPeak() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    (void)installed;
    live() = 0;
    peak() = 0;
    counting() = true;
  }
  ~HeapPeak() { counting() = false; }
  std::size_t bytes() const { return static_cast<std::size_t>(peak().load()); }

 private:
  static std::atomic<bool>& counting() {
    static std::atomic<bool> flag{false};
    return flag;
  }
  static std::atomic<std::ptrdiff_t>& live() {
    static std::atomic<std::ptrdiff_t> bytes{0};
    return bytes;
  }
  static std::atomic<std::ptrdiff_t>& peak() {
    static std::atomic<std::ptrdiff_t> bytes{0};
    return bytes;
  }
  static void OnMalloc(const volatile void*, std::size_t size) {
    if (!counting()) return;
    const std::ptrdiff_t now = live() += static_cast<std::ptrdiff_t>(size);
    std::ptrdiff_t seen = peak();
    while (now > seen && !peak().compare_exchange_weak(seen, now)) {
    }
  }
  static void OnFree(const volatile void* p) {
    if (counting() && p) live() -= static_cast<std::ptrdiff_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
  }
};

}  // namespace velmora::fuzz
