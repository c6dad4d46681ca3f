/*
 * Copies one device record's processing parameters onto others and plans such a copy. PlanCopy
 * checks the device list, the source and its sync state, then returns the deduplicated
 * destinations that have a record and flags those not yet read. CopyParameters does the copy for
 * one record, and CopyRefusalText turns a refusal into a message in the chosen language.
 */
#include "model/copy_parameters.h"

#include <algorithm>

#include "model/texts.h"

namespace velmora {

namespace {

// Takes the larger of the two records' counts for one side, capped at kChannels. So a destination
// with 4 outputs copied from a source with 8 gets channels 0..7 written, including the four above
// its own count.
std::size_t CopiedChannels(const DeviceRecord& a, const DeviceRecord& b, int side) {
  const auto s = static_cast<std::size_t>(side);
  return std::min<std::size_t>(std::max(a.channel_count[s], b.channel_count[s]), kChannels);
}

}  // namespace

void CopyParameters(DeviceRecord& d, const DeviceRecord& s) {
  if (&d == &s) return;
  for (int side : {kSideInput, kSideOutput}) {
    const auto si = static_cast<std::size_t>(side);
    for (std::size_t c = 0; c < CopiedChannels(d, s, side); ++c) {
      d.gain[si][c] = s.gain[si][c];
      d.mute[si][c] = s.mute[si][c];
      d.delay[si][c] = s.delay[si][c];
      d.delay_enable[si][c] = s.delay_enable[si][c];
      d.polarity[si][c] = s.polarity[si][c];
      d.equalizer_enable[si][c] = s.equalizer_enable[si][c];
      d.equalizer_frequence[si][c] = s.equalizer_frequence[si][c];
      d.equalizer_gain[si][c] = s.equalizer_gain[si][c];
      d.equalizer_q[si][c] = s.equalizer_q[si][c];
      d.equalizer_type[si][c] = s.equalizer_type[si][c];
      // Compressor, limiter and filter members are copied only on the output pass, and the filter
      // tables are indexed with that side, so input-side filters keep their values.
      if (side == kSideOutput) {
        d.compressor_enable[c] = s.compressor_enable[c];
        d.compressor_ratio[c] = s.compressor_ratio[c];
        d.compressor_release_time[c] = s.compressor_release_time[c];
        d.compressor_start_gate[c] = s.compressor_start_gate[c];
        d.compressor_start_time[c] = s.compressor_start_time[c];
        d.limit_enable[c] = s.limit_enable[c];
        d.limit_release_time[c] = s.limit_release_time[c];
        d.limit_start_gate[c] = s.limit_start_gate[c];
        d.filter_enable[si][c] = s.filter_enable[si][c];
        d.filter_frequence[si][c] = s.filter_frequence[si][c];
        d.filter_slope[si][c] = s.filter_slope[si][c];
        d.filter_type[si][c] = s.filter_type[si][c];
      } else {
        // The noise gate tables have no side index and are filled only on the input pass.
        d.noise_gate_enable[c] = s.noise_gate_enable[c];
        d.noise_gate_release_gate[c] = s.noise_gate_release_gate[c];
        d.noise_gate_release_time[c] = s.noise_gate_release_time[c];
        d.noise_gate_start_gate[c] = s.noise_gate_start_gate[c];
        d.noise_gate_start_time[c] = s.noise_gate_start_time[c];
      }
    }
  }
}

CopyPlan PlanCopy(const DeviceList& devices, std::uint32_t source,
                  const std::vector<std::uint32_t>& destinations) {
  CopyPlan plan;
  if (devices.empty()) {
    plan.refusal = CopyRefusal::kNoDevice;
    return plan;
  }
  const DeviceRecord* from = FindDevice(devices, source);
  if (!from) {
    plan.refusal = CopyRefusal::kInvalidSource;
    return plan;
  }
  std::vector<std::uint32_t> wanted = destinations;
  // The source is removed before the empty check, so a list naming only the source is refused with
  // kNoValidTarget.
  std::erase(wanted, source);
  if (wanted.empty()) {
    plan.refusal = CopyRefusal::kNoValidTarget;
    return plan;
  }
  if (!IsInSync(from->sync)) {
    plan.refusal = CopyRefusal::kSourceNotSynchronized;
    return plan;
  }
  // Sorted and deduplicated, so {5, 3, 5} becomes {3, 5}. Addresses without a record are skipped
  // only after every refusal check, so a list of unknown addresses yields kNone with no
  // destinations.
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  for (std::uint32_t address : wanted) {
    const DeviceRecord* to = FindDevice(devices, address);
    if (!to) continue;
    plan.destinations.push_back(address);
    if (!IsInSync(to->sync)) plan.unread_destinations.push_back(address);
  }
  return plan;
}

std::string CopyRefusalText(CopyRefusal refusal, std::int32_t language) {
  switch (refusal) {
    case CopyRefusal::kNone: return "";
    case CopyRefusal::kNoDevice: return Text(language, texts::kNoDevice);
    case CopyRefusal::kInvalidSource: return Text(language, texts::kInvalidSource);
    case CopyRefusal::kNoValidTarget: return Text(language, texts::kNoValidTarget);
    case CopyRefusal::kSourceNotSynchronized: return Text(language, texts::kSynchronizeSourceFirst);
  }
  // Reached only for a value outside the enumerators.
  return "";
}

}  // namespace velmora
