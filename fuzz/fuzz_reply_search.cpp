// The reply search over bytes read from the line: whatever arrives, the search
// never reads outside them, and what it delivers is a whole, valid frame that
// answers the request.
#include <algorithm>
#include <cstdlib>

#include "link/frame.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte says how long the request is (6..13 bytes taken from the
  // input); the rest is what was read.
  const std::size_t request_size = std::min<std::size_t>(6 + data[0] % 8, size - 1);
  Bytes request(data + 1, data + 1 + request_size);
  if (request.size() >= 2) {
    request[0] = kFrameHeader;
    request[kOffLength] = static_cast<std::uint8_t>(request.size());
  }
  const ByteView read(data + 1 + request_size, size - 1 - request_size);

  if (const auto at = FindReply(read)) {
    if (*at >= read.size() || *at + read[*at + kOffLength] > read.size()) std::abort();
  }
  if (const auto reply = ExtractReply(read)) {
    if (reply->size() < kMinFrameLength || reply->size() != (*reply)[kOffLength]) std::abort();
    if (FrameChecksum(*reply) != reply->back()) std::abort();
  }
  if (const auto reply = ExtractMatchingReply(request, read)) {
    if (!ReplyMatches(request, *reply)) std::abort();
    if (reply->size() != (*reply)[kOffLength] || FrameChecksum(*reply) != reply->back()) std::abort();
  }
  return 0;
}
