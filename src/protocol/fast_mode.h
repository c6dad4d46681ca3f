#pragma once
// Fast synchronisation: the same requests in the same order, the same retries
// and made-up replies, but the transfer sequence and the meter poll move on as
// soon as the reply they wait for has arrived, and the link engine leaves only
// a short gap between transactions. Every miss limit keeps its time budget.
// A reply lost on the line is asked again at fast timing; a device that misses
// most of its first attempts (too slow for fast mode) gets design timing for
// the rest of that sequence, and the owner says so once.

#include <cstdint>
#include <string>

#include "link/link_timing.h"
#include "model/program_settings.h"
#include "protocol/flow_owner.h"

namespace velmora::protocol {

// How often a fast sequence looks for its reply; the meter poll's fast tick,
// which also caps it at 50 readings a second.
inline constexpr int kFastSequenceTickMs = 2;
inline constexpr int kFastMeterTickMs = 20;

// The link timing the settings ask for.
LinkTiming LinkTimingFor(const ProgramSettings& settings);

// What the owner says when a device fell back, in the settings' language:
// "DSP-1 missed replies in fast mode: the rest of this read runs at design
// timing. ..."
std::string FastModeFallbackText(std::int32_t language, SequenceKind kind, const std::string& device_name);

}  // namespace velmora::protocol
