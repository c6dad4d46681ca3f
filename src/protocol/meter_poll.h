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
//
// Two devices at one address garble every answer to it, where a silent device
// leaves the line quiet and noise garbles some: a device whose every attempt
// was garbled in kConflictPolls polls in a row is in address conflict.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "protocol/flow_owner.h"

namespace velmora::protocol {

class MeterPoll {
 public:
  static constexpr int kTickMs = 200;

  explicit MeterPoll(FlowContext& context) : context_(context) {}

  // The poll's period for these settings.
  static int TickMs(const ProgramSettings& settings);

  static constexpr int kConflictPolls = 3;

  void Start() {
    // Attempts missed before the poll runs belong to other work.
    failed_seen_ = context_.link.failed_attempts();
    garbled_seen_ = context_.link.garbled_attempts();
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
  // Whether every attempt since the last reply taken was garbled.
  bool AllGarbledSinceLastReply();
  void NoteMiss(DeviceRecord& record, bool all_garbled);

  FlowContext& context_;
  std::size_t position_ = 0;
  int armed_ms_ = kTickMs;
  bool awaiting_ = false;  // fast mode: a request whose answer has not come
  std::uint32_t awaited_address_ = 0;
  std::int64_t asked_ms_ = 0;
  std::uint64_t failed_seen_ = 0;
  std::uint64_t garbled_seen_ = 0;
  std::map<std::uint32_t, int> garbled_polls_;  // by address: polls in a row all garbled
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
