/*
 * Chooses the link timing preset from the settings, optionally overriding its cycle gap, and
 * builds the localized text about falling back from fast mode.
 */
#include "protocol/fast_mode.h"

#include "model/texts.h"

namespace velmora::protocol {

LinkTiming LinkTimingFor(const ProgramSettings& settings) {
  LinkTiming timing = settings.fast_mode ? LinkTiming::Fast() : LinkTiming::Design();
  // A negative gap keeps the preset's own gap; zero or more replaces it, so 0 means no gap.
  if (settings.cycle_gap_ms >= 0) timing.gap_ms = settings.cycle_gap_ms;
  return timing;
}

std::string FastModeFallbackText(std::int32_t language, SequenceKind kind, const std::string& device_name) {
  // Any kind other than kWriteAll gets the read text.
  const bool write = kind == SequenceKind::kWriteAll;
  return Fill(Text(language, write ? texts::kFastModeFallbackWrite : texts::kFastModeFallbackRead), {device_name});
}

}  // namespace velmora::protocol
