#pragma once
// Which bytes of a reply repeat the index bytes of the read request it answers
// (channel, first band, filter, preset slot, effects block). A late reply to an
// earlier request of the same opcode carries another index; taking it would put
// one channel's values, or one band block's, in the place of another's.

#include "link/frame.h"

namespace velmora {

// True when every index byte the reply should repeat equals the request's;
// also true for requests that carry no index (ReadOutputGains, ReadStatus).
bool ReplyIndexMatches(ByteView request, ByteView reply);

}  // namespace velmora
