#include "link/monitor_text.h"

#include <algorithm>

namespace velmora {

std::string FormatMonitorText(ByteView bytes, bool hex) {
  if (!hex) {
    // Text only when it is text: the frames are binary, and bytes that are no
    // characters would show as replacement marks; such a read shows as hex.
    const bool text = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) {
      return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\r' || b == '\n';
    });
    if (text) return std::string(bytes.begin(), bytes.end());
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3 + 8);
  bool line_open = false;
  auto put = [&](std::uint8_t b) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
    text.push_back(' ');
    line_open = true;
  };
  auto end_line = [&] {
    if (line_open) text.push_back('\n');
    line_open = false;
  };
  // One frame per line, so that a read holding a reply and what followed it stays
  // readable; bytes that are not a whole frame share a line of their own.
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    if (bytes[i] == kFrameHeader && length >= 2 && i + length <= bytes.size()) {
      end_line();
      for (std::size_t k = 0; k < length; ++k) put(bytes[i + k]);
      end_line();
      i += length;
    } else {
      put(bytes[i++]);
    }
  }
  if (line_open || text.empty()) text.push_back('\n');
  return text;
}

}  // namespace velmora

namespace velmora {

MonitorFeed::MonitorFeed(std::size_t kept_chunks) : cap_(kept_chunks > 0 ? kept_chunks : 1) {}

void MonitorFeed::Record(MonitorDirection direction, ByteView bytes) {
  if (bytes.empty()) return;
  MonitorChunk chunk{std::chrono::system_clock::now(), direction, Bytes(bytes.begin(), bytes.end())};
  std::lock_guard lock(mutex_);
  chunks_.push_back(std::move(chunk));
  while (chunks_.size() > cap_) {
    chunks_.pop_front();
    ++dropped_;
  }
}

std::vector<MonitorChunk> MonitorFeed::Take() {
  std::deque<MonitorChunk> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(chunks_);
  }
  return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

std::uint64_t MonitorFeed::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace velmora
