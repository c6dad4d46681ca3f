/*
 * Turns a fired write timer's identifier into the frame for one parameter, and fits the record's
 * values for that parameter to their wire fields. The packed-identifier overload unpacks the
 * identifier, refuses non-write codes, finds the device and builds the frame. It fits the record
 * only after a frame exists, so a refused write leaves the record as it was. HoldWhatIsSent
 * follows the same side and sub-index choices as the builder, so it fits exactly the members the
 * chosen frame carries.
 */
#include "protocol/deferred_writes.h"

#include "protocol/catalogue_scan.h"
#include "protocol/catalogue_write.h"
#include "protocol/wire_fields.h"
#include "model/table_access.h"

namespace velmora::protocol {

namespace {

// An input channel must lie below the device's own input count, not merely inside the tables.
bool IsInput(const DeviceRecord& r, int channel) {
  return channel >= 0 && static_cast<std::uint32_t>(channel) < r.channel_count[kSideInput];
}

// Fits one member; counts a change.
template <typename T>
void Hold(T& member, WireField field, const ProgramSettings& settings, int& changed) {
  // Only a member that SentValue alters is written and counted, so a value already within its
  // field adds nothing to the count.
  const std::int32_t sent = SentValue(field, member, settings);
  if (sent != member) {
    member = sent;
    ++changed;
  }
}

}  // namespace

int HoldWhatIsSent(const TimerRequestId& id, DeviceRecord& r, const ProgramSettings& s) {
  const int c = id.channel;
  // The arrays below are indexed by `ch` directly, so a channel outside the tables fits nothing
  // and returns 0.
  if (c < 0 || c >= static_cast<int>(kChannels)) return 0;
  const auto ch = static_cast<std::size_t>(c);
  // The output count is limited to the table slots, so the loops below never index past the
  // tables.
  const int outputs = static_cast<int>(ChannelsInTables(r, kSideOutput));
  int changed = 0;
  // The all-outputs forms carry every output; the input forms one input.
  auto each_output = [&](auto fn) {
    for (int o = 0; o < outputs; ++o) fn(static_cast<std::size_t>(o));
  };
  switch (id.code) {
    case timer_code::kDelay:
      // With side 1 the channel is ignored and every output is fitted, matching the all-outputs
      // frame.
      if (id.side) each_output([&](std::size_t o) { Hold(r.delay[kSideOutput][o], WireField::kDelay, s, changed); });
      else Hold(r.delay[kSideInput][ch], WireField::kDelay, s, changed);
      break;
    case timer_code::kGains:
      if (id.side) each_output([&](std::size_t o) { Hold(r.gain[kSideOutput][o], WireField::kGain, s, changed); });
      else Hold(r.gain[kSideInput][ch], WireField::kGain, s, changed);
      break;
    case timer_code::kCompressor:
      // The compressor, filter and limiter writes exist only for outputs. Without the side bit the
      // builder returns nothing, so nothing is fitted either.
      if (!id.side) break;
      Hold(r.compressor_start_time[ch], WireField::kCompressorAttack, s, changed);
      Hold(r.compressor_release_time[ch], WireField::kCompressorRelease, s, changed);
      Hold(r.compressor_start_gate[ch], WireField::kCompressorThreshold, s, changed);
      Hold(r.compressor_ratio[ch], WireField::kCompressorRatio, s, changed);
      break;
    case timer_code::kEqBand: {
      const int side = id.side ? kSideOutput : kSideInput;
      const int band = id.sub_index;
      // A band outside the tables fits nothing, just as the builder then sends nothing.
      if (band < 0 || band >= static_cast<int>(kBands)) break;
      const auto b = static_cast<std::size_t>(band);
      const auto sd = static_cast<std::size_t>(side);
      // Type 2 travels with a fixed gain; its stored gain is not sent.
      if (r.equalizer_type[sd][ch][b] != 2) Hold(r.equalizer_gain[sd][ch][b], WireField::kEqGain, s, changed);
      Hold(r.equalizer_frequence[sd][ch][b], WireField::kEqFrequency, s, changed);
      Hold(r.equalizer_q[sd][ch][b], WireField::kEqQ, s, changed);
      // The type is fitted last, so the gain decision above uses the stored type. A stored type
      // that only becomes 2 after fitting still has its gain fitted.
      Hold(r.equalizer_type[sd][ch][b], WireField::kEqType, s, changed);
      break;
    }
    case timer_code::kFilter: {
      if (!id.side) break;
      // Any sub-index other than kLowPass selects the high-pass slot, the same choice the builder
      // makes.
      const auto f = static_cast<std::size_t>(id.sub_index == kLowPass ? kLowPass : kHighPass);
      Hold(r.filter_frequence[kSideOutput][ch][f], WireField::kFilterFrequency, s, changed);
      Hold(r.filter_type[kSideOutput][ch][f], WireField::kFilterType, s, changed);
      Hold(r.filter_slope[kSideOutput][ch][f], WireField::kFilterSlope, s, changed);
      break;
    }
    case timer_code::kLimiter:
      if (!id.side) break;
      Hold(r.limit_start_gate[ch], WireField::kLimiterThreshold, s, changed);
      Hold(r.limit_release_time[ch], WireField::kLimiterRelease, s, changed);
      break;
    case timer_code::kNoiseGate:
      if (id.side) break;
      Hold(r.noise_gate_start_gate[ch], WireField::kNoiseGateThreshold, s, changed);
      Hold(r.noise_gate_release_gate[ch], WireField::kNoiseGateThreshold, s, changed);
      break;
    case timer_code::kMatrixRow:
      // The channel indexes the row as an input, and the columns run over the outputs in the
      // tables.
      each_output([&](std::size_t o) {
        if (r.router_enable[ch][o]) Hold(r.router[ch][o], WireField::kRouteLevel, s, changed);
      });
      break;
    default:
      break;
  }
  return changed;
}

bool IsWriteCode(std::uint8_t code) {
  // Both ends of the range are inclusive.
  return code >= timer_code::kDelay && code <= timer_code::kDeviceName && code != 134;
}

std::optional<Bytes> BuildDeferredWrite(const TimerRequestId& id, const DeviceRecord& r,
                                        const ProgramSettings& settings) {
  const int channel = id.channel;
  // Only the equaliser write uses this mapped side; the other cases test the side bit themselves.
  const int side = id.side ? kSideOutput : kSideInput;
  switch (id.code) {
    case timer_code::kDelay:
      // The all-outputs forms need no channel check and always yield a frame.
      if (id.side) return WriteDelayAllOutputs(r);
      if (!IsInput(r, channel)) return std::nullopt;
      return WriteDelayOneInput(r, channel);
    case timer_code::kGains:
      if (id.side) return WriteGainsAllOutputs(r);
      if (!IsInput(r, channel)) return std::nullopt;
      return WriteGainsOneInput(r, channel);
    case timer_code::kPolarity:
      if (id.side) return WritePolarityAllOutputs(r);
      if (!IsInput(r, channel)) return std::nullopt;
      return WritePolarityOneInput(r, channel);
    case timer_code::kCompressor:
      if (!id.side) return std::nullopt;
      return WriteCompressor(r, channel, settings);
    case timer_code::kEqBand:
      return WriteEqBand(r, side, channel, id.sub_index);  // nothing outside the tables
    case timer_code::kPinkNoise:
      // Here the side bit carries play or stop, not a side, and PinkNoise itself rejects an input
      // outside the tables.
      return PinkNoise(static_cast<std::uint8_t>(r.address), channel, id.side, settings);
    case timer_code::kFilter:
      if (!id.side) return std::nullopt;
      // This matches the slot choice HoldWhatIsSent makes for the filter.
      return id.sub_index == kLowPass ? WriteLowPass(r, channel) : WriteHighPass(r, channel);
    case timer_code::kLimiter:
      if (!id.side) return std::nullopt;
      return WriteLimiter(r, channel, settings);
    case timer_code::kNoiseGate:
      if (id.side) return std::nullopt;
      return WriteNoiseGate(r, channel, settings);
    case timer_code::kMatrixRow:
      if (!IsInput(r, channel)) return std::nullopt;
      return WriteMatrixRow(r, channel);
    case timer_code::kDeviceName:
      // The name write ignores the channel, the side and the sub-index.
      return WriteDeviceName(static_cast<std::uint8_t>(r.address), r.name);
    default:
      return std::nullopt;
  }
}

std::optional<Bytes> BuildDeferredWrite(std::uint32_t id, DeviceList& devices,
                                        const ProgramSettings& settings) {
  const TimerRequestId request = TimerRequestId::Unpack(id);
  // Codes that are not writes are refused before any device lookup.
  if (!IsWriteCode(request.code)) return std::nullopt;
  DeviceRecord* record = FindDevice(devices, request.address);
  if (!record) return std::nullopt;
  std::optional<Bytes> frame = BuildDeferredWrite(request, *record, settings);
  // The builders fit each value on the way out, so fitting the record afterwards leaves it holding
  // the numbers just sent. The count of changed values is not used here.
  if (frame) HoldWhatIsSent(request, *record, settings);
  return frame;
}

}  // namespace velmora::protocol
