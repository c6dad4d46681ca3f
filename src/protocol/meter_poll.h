#pragma once
// The level meters: while no scan or sequence runs, timer 142 polls one
// device per 200 ms tick with ReadStatus and applies the reply it takes
// (usually the answer to the previous tick's request). A silent device gets
// the link engine's made-up no-answer reply and so shows as offline at the
// poll after its request.
//
// In fast mode the timer ticks every kFastMeterTickMs: the poll takes every
// reply that has come and asks the next device as soon as the one it asked
// has answered, or after one design tick (200 ms) without an answer; a late
// reply is still applied by its address.

#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/flow_owner.h"

namespace velmora::protocol {

class MeterPoll {
 public:
  static constexpr int kTickMs = 200;

  explicit MeterPoll(FlowContext& context) : context_(context) {}

  // The poll's period for these settings.
  static int TickMs(const ProgramSettings& settings);

  void Start() {
    armed_ms_ = TickMs(context_.settings);
    context_.timers.SetTimer(PollTimerId(), armed_ms_);
  }
  void Stop() { context_.timers.KillTimer(PollTimerId()); }

  // Timer 142.
  void Tick();

  // Index of the device polled next; survives stops and restarts.
  std::size_t position() const { return position_; }

 private:
  static std::uint32_t PollTimerId();
  // Applies one reply; the address it was for, 0 for a reply dropped.
  std::uint32_t ApplyReply(const Bytes& reply);
  void FastTick();

  FlowContext& context_;
  std::size_t position_ = 0;
  int armed_ms_ = kTickMs;
  bool awaiting_ = false;  // fast mode: a request whose answer has not come
  std::uint32_t awaited_address_ = 0;
  std::int64_t asked_ms_ = 0;
};

// The meter level of a raw energy in dB: 10 log10(energy / full), never below
// `floor_db`. An energy of 0, and a full scale of 0 (the setting absent), show
// the floor. The energy is the device's unsigned reading.
double MeterLevelDb(std::uint32_t energy, std::uint32_t energy_full, std::int32_t floor_db);
double MeterLevelDb(std::int32_t energy, const ProgramSettings& settings);
// "%.1f dBv".
std::string MeterLevelText(double level_db);
// The bar's value: ceil(level x 10), clamped to the bar's range.
int MeterBarValue(double level_db, int bar_min, int bar_max);

}  // namespace velmora::protocol
