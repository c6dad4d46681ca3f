/*
 * Builds the write frames that send a device record's settings. Each builder checks the channel,
 * fits each value to its wire field, appends the bytes in the order the bracketed offsets show,
 * and finishes at the fixed length; an out-of-range channel or band gives nullopt instead. Gains,
 * delay and polarity send every output in one frame but the inputs one at a time, and WriteGains,
 * WriteDelay and WritePolarity choose between the two by side. Output slots past the device's own
 * output count go out as zero. Thresholds take their offsets from ProgramSettings.
 */
#include "protocol/catalogue_write.h"

#include <algorithm>

#include "model/table_access.h"
#include "protocol/catalogue_frame.h"
#include "protocol/catalogue_opcodes.h"
#include "protocol/wire_fields.h"

namespace velmora::protocol {

namespace {

// Appears in every frame here that carries outputs: the all-output gains, delay and polarity
// frames, and the filter, limiter and compressor frames.
constexpr std::uint8_t kAllOutputs = 0x0A;
constexpr std::uint8_t kInverted = 0xB4;  // 180 degrees
constexpr std::uint16_t kUnusedInputGain = 0x0550;

// Checks against the tables' capacity, not against the device's channel count, so a channel the
// tables hold but the device lacks is still written.
bool InTables(int channel) { return channel >= 0 && channel < static_cast<int>(kChannels); }
int Inputs(const DeviceRecord& r) { return static_cast<int>(ChannelsInTables(r, kSideInput)); }
int Outputs(const DeviceRecord& r) { return static_cast<int>(ChannelsInTables(r, kSideOutput)); }
std::uint8_t Address(const DeviceRecord& r) { return Low8(r.address); }
// Channel 3 gives 0x08; the byte only has room for channels 0 to 7.
std::uint8_t ChannelBit(int channel) { return static_cast<std::uint8_t>(1u << channel); }

// A field's value, fitted to what the field carries. The settings matter only
// to the thresholds (their offsets); the others take the defaults.
std::int32_t Fit(WireField field, std::int64_t value, const ProgramSettings& settings = {}) {
  return RangeOf(field, settings).Fit(value);
}

// Bit i set for each output i whose flag is set.
std::uint8_t OutputBits(const DeviceRecord& r, const PerSide<bool>& flags) {
  // Only the device's outputs count: with 4 outputs and flags set on outputs 0 and 2, the result
  // is 0x05. Flags past Outputs(r) are ignored.
  std::uint8_t bits = 0;
  for (int i = 0; i < Outputs(r); ++i)
    if (flags[kSideOutput][static_cast<std::size_t>(i)]) bits |= ChannelBit(i);
  return bits;
}

// The high-pass and low-pass frames share this 12-byte layout. The enable flag goes both into [5]
// and into the shape byte.
std::optional<Bytes> WriteFilter(const DeviceRecord& r, int c, int filter, std::uint8_t opcode) {
  if (!InTables(c)) return std::nullopt;
  const bool enabled = r.FilterEnable(kSideOutput, c, filter);
  CommandFrame f(FrameClass::kWrite, Address(r), opcode);
  f.Byte(enabled);      // [5]
  f.Byte(kAllOutputs);  // [6]
  f.Byte(Low8(c));      // [7]
  f.Byte(EncodeFilterShape(filter, Fit(WireField::kFilterType, r.FilterType(kSideOutput, c, filter)),
                           Fit(WireField::kFilterSlope, r.FilterSlope(kSideOutput, c, filter)),
                           enabled));                                                      // [8]
  f.Le16(Low16(Fit(WireField::kFilterFrequency, r.FilterFrequence(kSideOutput, c, filter))));  // [9..10]
  return FinishAs(f, 12);
}

}  // namespace

// The fitted gain is divided by ten, truncating toward zero, and 2000 is added: -125 gives -12 +
// 2000 = 1988.
std::uint16_t GainField(std::int32_t gain) { return Low16(Fit(WireField::kGain, gain) / 10 + 2000); }

// Types 1 and 2 are remapped to codes 0 and 6. Every other type is sent as its fitted value.
std::uint8_t EqTypeCode(std::int32_t type) {
  if (type == 1) return 0;
  if (type == 2) return 6;
  return Low8(Fit(WireField::kEqType, type));
}

// WriteGains -------------------------------------------------------------

std::optional<Bytes> WriteGainsOneInput(const DeviceRecord& r, int c) {
  if (!InTables(c)) return std::nullopt;
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWriteGains);
  f.Byte(Low8(c));                                     // [5]
  f.Byte(TableGet(r.mute, kSideInput, c));             // [6]
  f.Byte(0x01);                                        // [7]
  f.Le16(GainField(TableGet(r.gain, kSideInput, c)));  // [8..9]
  // std::max keeps a device with no inputs from giving a negative count. With 4 inputs, slots 1 to
  // 3 carry kUnusedInputGain and slots 4 to 7 carry 0.
  const int remaining = std::max(Inputs(r) - 1, 0);
  for (int slot = 1; slot < 8; ++slot)  // [10..23]
    f.Le16(slot <= remaining ? kUnusedInputGain : 0);
  f.Byte(0x04).Byte(0x00);  // [24], [25]
  return FinishAs(f, 27);
}

Bytes WriteGainsAllOutputs(const DeviceRecord& r) {
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWriteGains);
  f.Byte(kAllOutputs);            // [5]
  f.Byte(OutputBits(r, r.mute));  // [6]
  f.Byte(0x01);                   // [7]
  // Eight slots are always written, so the frame length does not depend on the device's output
  // count.
  for (int i = 0; i < 8; ++i)     // [8..23]
    f.Le16(i < Outputs(r) ? GainField(r.gain[kSideOutput][static_cast<std::size_t>(i)]) : 0);
  f.Byte(0x04).Byte(0x00);  // [24], [25]
  return FinishAs(f, 27);
}

std::optional<Bytes> WriteGains(const DeviceRecord& r, int side, int channel) {
  // Any side other than the output side takes the single-input path, which is where the channel
  // gets checked.
  if (side == kSideOutput) return WriteGainsAllOutputs(r);
  return WriteGainsOneInput(r, channel);
}

// WriteMatrixRow ---------------------------------------------------------

std::optional<Bytes> WriteMatrixRow(const DeviceRecord& r, int input) {
  if (!InTables(input)) return std::nullopt;
  const auto row = static_cast<std::size_t>(input);
  // This mask is the inverse of OutputBits. A bit is set for each device output the route is
  // disabled for, so 4 outputs with only output 1 enabled give 0x0D.
  std::uint8_t off = 0;
  for (int j = 0; j < Outputs(r); ++j)
    if (!r.router_enable[row][static_cast<std::size_t>(j)]) off |= ChannelBit(j);
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWriteMatrixRow);
  f.Byte(Low8(input));           // [5]
  f.Byte(off);                   // [6]
  f.Byte(0x80);                  // [7]
  // For each output, a byte pair: the fitted route level when the route is enabled (otherwise 0),
  // then a 0 byte.
  for (int j = 0; j < 8; ++j) {  // [8+2j], [9+2j]
    const bool on = j < Outputs(r) && r.router_enable[row][static_cast<std::size_t>(j)];
    f.Byte(on ? Low8(Fit(WireField::kRouteLevel, r.router[row][static_cast<std::size_t>(j)])) : 0).Byte(0x00);
  }
  f.Byte(0x04).Byte(0x00);  // [24], [25]
  return FinishAs(f, 27);
}

// WriteDelay -------------------------------------------------------------

std::optional<Bytes> WriteDelayOneInput(const DeviceRecord& r, int c) {
  if (!InTables(c)) return std::nullopt;
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWriteDelay);
  f.Byte(Low8(c));                                  // [5]
  f.Byte(TableGet(r.delay_enable, kSideInput, c));  // [6]
  f.Le16(Low16(Fit(WireField::kDelay, TableGet(r.delay, kSideInput, c))));  // [7..8]
  // The padding brings the frame to the same 24 bytes as the all-output frame, which fills [7..22]
  // with eight delays.
  Zeros(f, 14);                                     // [9..22]
  return FinishAs(f, 24);
}

Bytes WriteDelayAllOutputs(const DeviceRecord& r) {
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWriteDelay);
  f.Byte(kAllOutputs);                    // [5]
  f.Byte(OutputBits(r, r.delay_enable));  // [6]
  for (int i = 0; i < 8; ++i)             // [7..22]
    f.Le16(i < Outputs(r) ? Low16(Fit(WireField::kDelay, r.delay[kSideOutput][static_cast<std::size_t>(i)])) : 0);
  return FinishAs(f, 24);
}

std::optional<Bytes> WriteDelay(const DeviceRecord& r, int side, int channel) {
  if (side == kSideOutput) return WriteDelayAllOutputs(r);
  return WriteDelayOneInput(r, channel);
}

// WriteEqBand ------------------------------------------------------------

std::optional<Bytes> WriteEqBand(const DeviceRecord& r, int side, int c, int band) {
  // Only the input and output sides are accepted, along with channels within the tables and bands
  // below kBands.
  if ((side != kSideInput && side != kSideOutput) || !InTables(c) || band < 0 ||
      band >= static_cast<int>(kBands))
    return std::nullopt;
  const bool output = side == kSideOutput;
  const std::int32_t type = r.EqualizerType(side, c, band);
  // Type 2 goes out as code 6 with a fixed gain of -12 dB.
  const std::int64_t gain = type == 2 ? -1200 : Fit(WireField::kEqGain, r.EqualizerGain(side, c, band));
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWriteEqBand);
  // All outputs share code 21 and name their channel with the bit at [14]. Input c becomes 2c+1,
  // so input 2 gives 5, and [14] is then fixed at 0x01.
  f.Byte(output ? 21 : Low8(2 * c + 1));               // [5] channel code
  f.Byte(Low8(band));                                  // [6]
  f.Byte(r.EqualizerEnable(side, c, band));            // [7]
  // The gain is offset by 25600 before its low 16 bits are taken, so the fixed -1200 goes out as
  // 24400.
  f.Le16(Low16(gain + 25600));                         // [8..9]
  f.Le16(Low16(Fit(WireField::kEqFrequency, r.EqualizerFrequence(side, c, band))));  // [10..11]
  f.Le16(Low16(Fit(WireField::kEqQ, r.EqualizerQ(side, c, band))));                  // [12..13]
  f.Byte(output ? ChannelBit(c) : 0x01);               // [14]
  f.Byte(0x00);                                        // [15]
  f.Byte(EqTypeCode(type));                            // [16]
  return FinishAs(f, 18);
}

// WriteNoiseGate ---------------------------------------------------------

std::optional<Bytes> WriteNoiseGate(const DeviceRecord& r, int c, const ProgramSettings& settings) {
  if (!InTables(c)) return std::nullopt;
  const std::int64_t offset = settings.config_noisegate_offset;
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWriteNoiseGate);
  // The noise-gate tables are indexed by channel alone. In this frame the enable byte comes before
  // the channel byte.
  f.Byte(TableGet(r.noise_gate_enable, c));                             // [5]
  f.Byte(Low8(c));                                                      // [6]
  const auto byte = [&](std::int32_t value) {
    // The fitted threshold, the configured offset and 200 are added, and the low byte is sent: a
    // fitted -60 with offset 0 gives 140.
    return Low8(Fit(WireField::kNoiseGateThreshold, value, settings) + offset + 200);
  };
  f.Byte(byte(TableGet(r.noise_gate_start_gate, c)));    // [7]
  f.Byte(byte(TableGet(r.noise_gate_release_gate, c)));  // [8]
  f.Byte(0xFF);                                                         // [9]
  return FinishAs(f, 11);
}

// WritePolarity ----------------------------------------------------------

std::optional<Bytes> WritePolarityOneInput(const DeviceRecord& r, int c) {
  if (!InTables(c)) return std::nullopt;
  // The one flag fills both [5] and the choice between kInverted and 0 at [7].
  const bool inverted = TableGet(r.polarity, kSideInput, c);
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWritePolarity);
  f.Byte(inverted);                  // [5]
  f.Byte(Low8(c));                   // [6]
  f.Byte(inverted ? kInverted : 0);  // [7]
  Zeros(f, 7);                       // [8..14]
  return FinishAs(f, 16);
}

Bytes WritePolarityAllOutputs(const DeviceRecord& r) {
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWritePolarity);
  // The order here is mask first, then kAllOutputs, whereas the single-input frame sends the flag
  // before the channel.
  f.Byte(OutputBits(r, r.polarity));  // [5]
  f.Byte(kAllOutputs);                // [6]
  for (int i = 0; i < 8; ++i)         // [7..14]
    f.Byte(i < Outputs(r) && r.polarity[kSideOutput][static_cast<std::size_t>(i)] ? kInverted : 0);
  return FinishAs(f, 16);
}

std::optional<Bytes> WritePolarity(const DeviceRecord& r, int side, int channel) {
  if (side == kSideOutput) return WritePolarityAllOutputs(r);
  return WritePolarityOneInput(r, channel);
}

// Filters and dynamics ---------------------------------------------------

std::optional<Bytes> WriteHighPass(const DeviceRecord& r, int c) {
  return WriteFilter(r, c, kHighPass, op::kWriteHighPass);
}
std::optional<Bytes> WriteLowPass(const DeviceRecord& r, int c) {
  return WriteFilter(r, c, kLowPass, op::kWriteLowPass);
}

std::optional<Bytes> WriteLimiter(const DeviceRecord& r, int c, const ProgramSettings& settings) {
  if (!InTables(c)) return std::nullopt;
  const std::int64_t offset = settings.config_limit_offset;
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWriteLimiter);
  f.Byte(kAllOutputs);                                           // [5]
  f.Byte(TableGet(r.limit_enable, c));                           // [6]
  f.Byte(ChannelBit(c));                                         // [7]
  // This uses the same threshold encoding as the noise gate, with the limiter's own offset.
  f.Byte(Low8(Fit(WireField::kLimiterThreshold, TableGet(r.limit_start_gate, c), settings) + offset + 200));  // [8]
  f.Byte(Low8(Fit(WireField::kLimiterRelease, TableGet(r.limit_release_time, c))));  // [9]
  f.Byte(0x00);                                                  // [10]
  return FinishAs(f, 12);
}

std::optional<Bytes> WriteCompressor(const DeviceRecord& r, int c,
                                     const ProgramSettings& settings) {
  if (!InTables(c)) return std::nullopt;
  // The threshold is negated, then ten times the DRC offset is subtracted, and it goes out as a
  // signed 16-bit word. A fitted 20 with offset 1 gives -30, sent as 0xFFE2.
  const std::int64_t threshold =
      -static_cast<std::int64_t>(Fit(WireField::kCompressorThreshold, TableGet(r.compressor_start_gate, c), settings)) -
      10 * static_cast<std::int64_t>(settings.config_drc_offset);
  CommandFrame f(FrameClass::kWrite, Address(r), op::kWriteCompressor);
  f.Byte(kAllOutputs);                                                             // [5]
  f.Byte(TableGet(r.compressor_enable, c));                                        // [6]
  f.Byte(ChannelBit(c));                                                           // [7]
  f.Le16(Low16(Fit(WireField::kCompressorAttack, TableGet(r.compressor_start_time, c))));    // [8..9]
  f.Le16(Low16(Fit(WireField::kCompressorRelease, TableGet(r.compressor_release_time, c))));  // [10..11]
  f.Le16(Low16(threshold));                                                                  // [12..13] s16
  // The fitted ratio is scaled by ten, so 4 goes out as 40.
  f.Le16(Low16(static_cast<std::int64_t>(Fit(WireField::kCompressorRatio, TableGet(r.compressor_ratio, c))) * 10));  // [14..15]
  f.Byte(0x00);                                                                    // [16]
  return FinishAs(f, 18);
}

// PinkNoise --------------------------------------------------------------

std::optional<Bytes> PinkNoise(std::uint8_t address, int input, bool play,
                               const ProgramSettings& settings) {
  if (!InTables(input)) return std::nullopt;
  // The frame is built from a bare address and its own frame class, not from a record. The
  // settings' 32-bit address and size are written with Be32, whereas the other frames use Le16 for
  // their words.
  CommandFrame f(FrameClass::kPinkNoise, address, op::kPinkNoise);
  f.Byte(ChannelBit(input));                        // [5]
  f.Byte(play ? 1 : 0);                             // [6]
  f.Byte(0x03);                                     // [7]
  f.Byte(Low8(Fit(WireField::kPinkNoiseVolume, settings.config_pink_noise_volume)));  // [8]
  Be32(f, settings.config_pink_noise_address);      // [9..12]
  Be32(f, settings.config_pink_noise_size);         // [13..16]
  return FinishAs(f, 18);
}

}  // namespace velmora::protocol
