#pragma once
// How the line's traffic reaches the serial monitor: received bytes as text or
// hexadecimal (FormatMonitorText), and every frame sent, every piece received and
// every reply the engine makes up, each with its time (MonitorFeed), for the
// decoded monitor.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "link/frame.h"

namespace velmora {

// hex: every byte as two uppercase hexadecimal digits and a space; one line per
// frame (by its header and length byte), other bytes on lines of their own.
// text: the bytes as they are when every one is a printable ASCII character,
// tab or line end; any other read (a frame, a zero byte, a byte of a code page)
// as hex, never as replacement marks.
std::string FormatMonitorText(ByteView bytes, bool hex);

enum class MonitorDirection : std::uint8_t {
  kSent,      // a frame the engine wrote, whole
  kReceived,  // bytes as they were read: a frame may come in pieces, or two in one
  kMadeUp,    // a reply the engine made up for a device that did not answer properly
};

struct MonitorChunk {
  std::chrono::system_clock::time_point time;
  MonitorDirection direction = MonitorDirection::kReceived;
  Bytes bytes;
};

// The traffic waiting for the decoded monitor. The engine's threads record
// (inside the line lock); the monitor takes. Its own lock, held only to copy in
// or swap out, never while taking another. Nobody may take for a while (no
// monitor open): the oldest pieces go past the cap, counted in dropped().
class MonitorFeed {
 public:
  static constexpr std::size_t kDefaultKeptChunks = 16384;
  explicit MonitorFeed(std::size_t kept_chunks = kDefaultKeptChunks);

  void Record(MonitorDirection direction, ByteView bytes);
  std::vector<MonitorChunk> Take();
  // Pieces dropped past the cap since the start.
  std::uint64_t dropped() const;

 private:
  std::size_t cap_;
  mutable std::mutex mutex_;
  std::deque<MonitorChunk> chunks_;
  std::uint64_t dropped_ = 0;
};

}  // namespace velmora
