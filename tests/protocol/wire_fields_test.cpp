// Every numeric field of a parameter write, wider values included: the frame
// carries the nearest value its field holds (never the low bits), and after
// the deferred write fires the record holds exactly what the frame carried.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/device_list.h"
#include "protocol/catalogue.h"
#include "protocol/deferred_writes.h"
#include "protocol/wire_fields.h"
#include "protocol/write_all_job.h"

namespace velmora::protocol {
namespace {

using Member = std::function<std::int32_t&(DeviceRecord&)>;
// The field's value read back out of the frame, in the record's units.
using Carried = std::function<std::int64_t(const Bytes&, const ProgramSettings&)>;

// U16 reads two bytes low byte first, and S16 takes the same 16 bits as two's complement, so bytes
// 0x30 0xF8 give 0xF830, which S16 turns into -2000.
std::int64_t U8(const Bytes& f, std::size_t at) { return f[at]; }
std::int64_t U16(const Bytes& f, std::size_t at) { return f[at] | f[at + 1] << 8; }
std::int64_t S16(const Bytes& f, std::size_t at) { return static_cast<std::int16_t>(U16(f, at)); }

// Each case ties a WireField, which sets the range and rounding, to the deferred write whose frame
// carries that field. It also holds an accessor to the record member that write reads, and a
// decoder that recovers the value from the built frame.
struct FieldCase {
  const char* name;
  WireField field;
  TimerRequestId write;  // address 1, output channel 2 / input channel 2
  Member member;
  Carried carried;
};

// The write ids and the member accessors must name the same address and channel, or the decoder
// would read a field the write never touched.
constexpr std::uint8_t kAddress = 1;
constexpr int kCh = 2;

// The third argument is 1 for the output side and 0 for the input side, matching the first index
// of the record's per-side arrays used in Fields().
TimerRequestId Out(std::uint8_t code, int sub = 0) { return TimerRequestId::Write(code, kAddress, 1, kCh, sub); }
TimerRequestId In(std::uint8_t code, int sub = 0) { return TimerRequestId::Write(code, kAddress, 0, kCh, sub); }

// Each decoder inverts its field's encoding. Output gains and delays sit two bytes per channel, so
// channel 2 is read at 8 + 2 x 2 = 12 or 7 + 2 x 2 = 11.
std::vector<FieldCase> Fields() {
  using W = WireField;
  namespace tc = timer_code;
  return {
      {"input gain", W::kGain, In(tc::kGains), [](DeviceRecord& r) -> auto& { return r.gain[0][kCh]; },
       [](const Bytes& f, const ProgramSettings&) { return (S16(f, 8) - 2000) * 10; }},
      {"output gain", W::kGain, Out(tc::kGains), [](DeviceRecord& r) -> auto& { return r.gain[1][kCh]; },
       [](const Bytes& f, const ProgramSettings&) { return (S16(f, 8 + 2 * kCh) - 2000) * 10; }},
      {"input delay", W::kDelay, In(tc::kDelay), [](DeviceRecord& r) -> auto& { return r.delay[0][kCh]; },
       [](const Bytes& f, const ProgramSettings&) { return U16(f, 7); }},
      {"output delay", W::kDelay, Out(tc::kDelay), [](DeviceRecord& r) -> auto& { return r.delay[1][kCh]; },
       [](const Bytes& f, const ProgramSettings&) { return U16(f, 7 + 2 * kCh); }},
      {"EQ gain", W::kEqGain, In(tc::kEqBand, 4),
       [](DeviceRecord& r) -> auto& { return r.equalizer_gain[0][kCh][4]; },
       [](const Bytes& f, const ProgramSettings&) { return U16(f, 8) - 25600; }},
      {"EQ frequency", W::kEqFrequency, Out(tc::kEqBand, 4),
       [](DeviceRecord& r) -> auto& { return r.equalizer_frequence[1][kCh][4]; },
       [](const Bytes& f, const ProgramSettings&) { return U16(f, 10); }},
      {"EQ Q", W::kEqQ, Out(tc::kEqBand, 4), [](DeviceRecord& r) -> auto& { return r.equalizer_q[1][kCh][4]; },
       [](const Bytes& f, const ProgramSettings&) { return U16(f, 12); }},
      {"EQ type", W::kEqType, Out(tc::kEqBand, 4),
       [](DeviceRecord& r) -> auto& { return r.equalizer_type[1][kCh][4]; },
       [](const Bytes& f, const ProgramSettings&) { return U8(f, 16); }},
      {"noise gate threshold", W::kNoiseGateThreshold, In(tc::kNoiseGate),
       [](DeviceRecord& r) -> auto& { return r.noise_gate_start_gate[kCh]; },
       [](const Bytes& f, const ProgramSettings& s) {
         // With the offset 0x10 (16), a byte of 180 reads back as 180 - 200 - 16 = -36.
         return U8(f, 7) - 200 - static_cast<std::int64_t>(s.config_noisegate_offset);
       }},
      {"noise gate release level", W::kNoiseGateThreshold, In(tc::kNoiseGate),
       [](DeviceRecord& r) -> auto& { return r.noise_gate_release_gate[kCh]; },
       [](const Bytes& f, const ProgramSettings& s) {
         // The release level shares the threshold's WireField and range and travels in the same
         // frame, one byte later.
         return U8(f, 8) - 200 - static_cast<std::int64_t>(s.config_noisegate_offset);
       }},
      {"high-pass frequency", W::kFilterFrequency, Out(tc::kFilter, kHighPass),
       [](DeviceRecord& r) -> auto& { return r.filter_frequence[1][kCh][kHighPass]; },
       [](const Bytes& f, const ProgramSettings&) { return U16(f, 9); }},
      {"low-pass type", W::kFilterType, Out(tc::kFilter, kLowPass),
       [](DeviceRecord& r) -> auto& { return r.filter_type[1][kCh][kLowPass]; },
       [](const Bytes& f, const ProgramSettings&) { return U8(f, 8) >> 4; }},
      {"low-pass slope", W::kFilterSlope, Out(tc::kFilter, kLowPass),
       [](DeviceRecord& r) -> auto& { return r.filter_slope[1][kCh][kLowPass]; },
       [](const Bytes& f, const ProgramSettings&) { return (U8(f, 8) >> 1) & 7; }},
      {"limiter threshold", W::kLimiterThreshold, Out(tc::kLimiter),
       [](DeviceRecord& r) -> auto& { return r.limit_start_gate[kCh]; },
       [](const Bytes& f, const ProgramSettings& s) {
         // The device keeps (byte - 200) as a signed byte and reports it so.
         return static_cast<std::int8_t>(static_cast<std::uint8_t>(U8(f, 8) - 200)) -
                static_cast<std::int64_t>(s.config_limit_offset);
       }},
      {"limiter release", W::kLimiterRelease, Out(tc::kLimiter),
       [](DeviceRecord& r) -> auto& { return r.limit_release_time[kCh]; },
       [](const Bytes& f, const ProgramSettings&) { return U8(f, 9); }},
      {"compressor attack", W::kCompressorAttack, Out(tc::kCompressor),
       [](DeviceRecord& r) -> auto& { return r.compressor_start_time[kCh]; },
       [](const Bytes& f, const ProgramSettings&) { return U16(f, 8); }},
      {"compressor release", W::kCompressorRelease, Out(tc::kCompressor),
       [](DeviceRecord& r) -> auto& { return r.compressor_release_time[kCh]; },
       [](const Bytes& f, const ProgramSettings&) { return U16(f, 10); }},
      {"compressor threshold", W::kCompressorThreshold, Out(tc::kCompressor),
       [](DeviceRecord& r) -> auto& { return r.compressor_start_gate[kCh]; },
       [](const Bytes& f, const ProgramSettings& s) {
         // Read back as a magnitude: -u16 - 10 x offset.
         return -U16(f, 12) - 10 * static_cast<std::int64_t>(s.config_drc_offset);
       }},
      {"compressor ratio", W::kCompressorRatio, Out(tc::kCompressor),
       [](DeviceRecord& r) -> auto& { return r.compressor_ratio[kCh]; },
       [](const Bytes& f, const ProgramSettings&) { return U16(f, 14) / 10; }},
      {"matrix level", W::kRouteLevel, TimerRequestId::MatrixRow(kAddress, kCh),
       [](DeviceRecord& r) -> auto& { return r.router[kCh][5]; },
       [](const Bytes& f, const ProgramSettings&) { return U8(f, 8 + 2 * 5); }},
  };
}

// A fresh list is built for every value, so a clamp written back by one case never becomes the
// starting value of the next. The route to output 5 is enabled because a route that is off sends
// no level.
DeviceList LineOfOne() {
  DeviceList devices;
  devices.push_back(DeviceRecord(kAddress, std::nullopt, 8, 8, "dev"));
  devices[0].router_enable[kCh][5] = true;
  devices[0].filter_enable[1][kCh][kLowPass] = false;  // the slope's common layout
  return devices;
}

TEST(WireFields, EveryFieldCarriesTheNearestValueItHoldsAndTheRecordHoldsWhatWasSent) {
  ProgramSettings zero;
  ProgramSettings offsets;
  offsets.config_noisegate_offset = 0x10;
  offsets.config_limit_offset = 3;
  offsets.config_drc_offset = 2;
  // Both settings are tried because the offsets shift the noise gate, limiter and compressor
  // ranges that RangeOf reports.
  for (const ProgramSettings* settings : {&zero, &offsets}) {
    for (const FieldCase& c : Fields()) {
      const WireRange range = RangeOf(c.field, *settings);
      ASSERT_LT(range.min, range.max) << c.name;
      // The values probe each edge from both sides, points far outside, the midpoint, and two
      // fixed values that land inside some ranges and outside others.
      const std::int64_t values[] = {range.min - 1000, range.min - 1, range.min, (range.min + range.max) / 2,
                                     range.max, range.max + 1, range.max + 1000, 5000, -5000};
      for (const std::int64_t value : values) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(value) + " offsets " +
                     std::to_string(settings->config_limit_offset));
        DeviceList devices = LineOfOne();
        c.member(devices[0]) = static_cast<std::int32_t>(value);
        // Building the frame also writes the value the frame carries back into the record, which
        // the check on devices[0] below relies on.
        const auto frame = BuildDeferredWrite(c.write.Pack(), devices, *settings);
        ASSERT_TRUE(frame.has_value());
        const std::int64_t expected = SentValue(c.field, value, *settings);
        EXPECT_TRUE(range.Holds(expected));
        EXPECT_EQ(c.carried(*frame, *settings), expected);  // never the low bits
        EXPECT_EQ(c.member(devices[0]), expected);          // the record holds what was sent
        // Gain is left out because even an in-range gain is cut to whole tenths of a dB: 28 goes
        // out as 20 and -15 as -10.
        if (range.Holds(value) && c.field != WireField::kGain) {
          EXPECT_EQ(expected, value);
        }
      }
    }
  }
}

TEST(WireFields, TheRangesThatClampAreThoseOfTheirFields) {
  ProgramSettings s;
  struct Case {
    WireField field;
    std::int32_t min, max;
  };
  // Each range is the field's raw span mapped to record units. For gain, a signed 16-bit span
  // gives (-32768 - 2000) x 10 = -347680 and (32767 - 2000) x 10 = 307670. For EQ gain, 0..65535
  // less 25600 gives -25600..39935. A noise gate byte less 200 gives -200..55. A limiter byte of
  // 72..255 less 200, taken as a signed byte, gives -128..55.
  const Case cases[] = {
      {WireField::kGain, -347680, 307670},        {WireField::kDelay, 0, 65535},
      {WireField::kEqGain, -25600, 39935},        {WireField::kEqFrequency, 20, 20000},
      {WireField::kEqQ, 50, 12800},               {WireField::kEqType, 0, 255},
      {WireField::kNoiseGateThreshold, -200, 55}, {WireField::kFilterFrequency, 20, 20000},
      {WireField::kFilterType, 0, 15},            {WireField::kFilterSlope, 0, 7},
      {WireField::kLimiterThreshold, -128, 55},   {WireField::kLimiterRelease, 0, 255},
      {WireField::kCompressorAttack, 0, 65535},   {WireField::kCompressorRelease, 0, 65535},
      {WireField::kCompressorThreshold, -32767, 0}, {WireField::kCompressorRatio, 0, 6553},
      {WireField::kRouteLevel, 0, 255},           {WireField::kPinkNoiseVolume, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.field));
    EXPECT_EQ(RangeOf(c.field, s).min, c.min);
    EXPECT_EQ(RangeOf(c.field, s).max, c.max);
  }
  // A gain travels in tenths of a dB.
  EXPECT_EQ(SentValue(WireField::kGain, -15, s), -10);
  EXPECT_EQ(SentValue(WireField::kGain, 28, s), 20);
}

TEST(WireFields, AWriteAllLeavesTheRecordHoldingWhatItSent) {
  ProgramSettings s;
  DeviceRecord r(kAddress, std::nullopt, 8, 8, "dev");
  // The record's own limiter defaults (threshold 200, release 5000) fit no field.
  for (std::size_t o = 0; o < kChannels; ++o) {
    r.limit_start_gate[o] = -10;
    r.limit_release_time[o] = 100;
  }
  // A release of 5000 is outside the limiter release range of 0..255, so the write-all must clamp
  // it.
  r.limit_release_time[3] = 5000;  // as a read brings it
  r.router_enable[1][1] = true;
  // Both levels are outside the 0..255 route range, but only the enabled route's level is sent and
  // therefore clamped.
  r.router[1][1] = 300;
  r.router[1][2] = 300;  // its route is off: no level goes out
  // The batches count in held each value they had to change. Here that comes to two: the release
  // on output 3 and the enabled route's level.
  int held = 0;
  for (int batch = 0; batch < WriteAllBatchCount(r); ++batch) WriteAllBatchHeld(r, s, batch, held);
  EXPECT_EQ(r.limit_release_time[3], 255);
  EXPECT_EQ(r.router[1][1], 255);
  // The disabled route keeps 300 because no batch sent it.
  EXPECT_EQ(r.router[1][2], 300);
  EXPECT_EQ(held, 2);
}

}  // namespace
}  // namespace velmora::protocol
