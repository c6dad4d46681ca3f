#include "link/reply_index.h"

#include <array>
#include <initializer_list>

namespace velmora {

namespace {

// reply[reply_at] must equal request[request_at].
struct Echo {
  std::size_t reply_at;
  std::size_t request_at;
};

struct IndexRule {
  std::uint8_t opcode;
  std::initializer_list<Echo> echoes;
};

// Requests carry their index at [5] (and [6], the same value); the replies
// repeat it at [5], except where noted.
const IndexRule kRules[] = {
    {0x80, {{5, 5}}},          // ReadInputGain: input
    {0x81, {{5, 5}, {6, 7}}},  // ReadInputEq: the first record's channel and band
    {0xA1, {{5, 5}, {6, 7}}},  // ReadOutputEq
    {0x83, {{5, 5}}},          // ReadNoiseGate
    {0x84, {{5, 5}}},          // ReadInputDelay
    {0xA3, {{5, 5}}},          // ReadOutputDelay
    {0x85, {{5, 5}}},          // ReadInputPolarity
    {0xA4, {{5, 5}}},          // ReadOutputPolarity
    {0x90, {{5, 5}}},          // ReadMatrixRow
    {0xA2, {{6, 5}, {5, 7}}},  // ReadOutputFilter: output at [6], filter at [5]
    {0xA6, {{5, 5}}},          // ReadLimiter
    {0xA9, {{5, 5}}},          // ReadCompressor
    {0xD7, {{5, 5}}},          // ReadPresetName: slot
    {0xD6, {{5, 5}, {6, 6}}},  // ReadEffectsBlock: block number
};

}  // namespace

bool ReplyIndexMatches(ByteView request, ByteView reply) {
  if (request.size() <= kOffOpcode) return true;
  for (const IndexRule& rule : kRules) {
    if (rule.opcode != request[kOffOpcode]) continue;
    for (const Echo& e : rule.echoes) {
      // A request too short to hold the index asks for nothing in particular;
      // a reply too short to repeat it is not the answer. The last byte is the
      // checksum, never an index.
      if (e.request_at + 1 >= request.size()) continue;
      if (e.reply_at + 1 >= reply.size()) return false;
      if (reply[e.reply_at] != request[e.request_at]) return false;
    }
    return true;
  }
  return true;
}

}  // namespace velmora
