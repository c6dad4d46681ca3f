#pragma once
// How the link engine paces the line. Design timing is what the devices were
// built against: 50 ms between transactions. Fast mode keeps every frame,
// retry and made-up reply, but lets the next transaction follow after a short
// gap, counted from the moment an unanswered frame has left the wire (a write
// returns as soon as the driver holds its bytes).

namespace velmora {

struct LinkTiming {
  static constexpr int kDesignGapMs = 50;
  static constexpr int kFastGapMs = 1;

  bool fast = false;
  int gap_ms = kDesignGapMs;  // pause after a transaction

  static LinkTiming Design(int gap_ms = kDesignGapMs) { return {false, gap_ms}; }
  static LinkTiming Fast(int gap_ms = kFastGapMs) { return {true, gap_ms}; }
  bool operator==(const LinkTiming&) const = default;
};

}  // namespace velmora
