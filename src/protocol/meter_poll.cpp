/*
 * Drives the level-meter poll on timer 142 and converts raw energies into meter levels, text and
 * bar values. Tick re-arms the timer when the mode's period changes, then runs either the design
 * round robin or FastTick's ask-and-wait cycle over the device list. Both pass replies through
 * ApplyReply, which updates the record, counts all-garbled misses per address to detect conflicts,
 * and reports to the owner. position_ wraps to 0 whenever the list shrinks below it.
 */
#include "protocol/meter_poll.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "protocol/catalogue_read.h"
#include "protocol/fast_mode.h"
#include "protocol/timer_request_id.h"

namespace velmora::protocol {

std::uint32_t MeterPoll::PollTimerId() { return timer_code::kMeterPoll; }

int MeterPoll::TickMs(const ProgramSettings& settings) {
  return settings.fast_mode ? kFastMeterTickMs : kTickMs;
}

void MeterPoll::Tick() {
  // The mode may have changed since the poll was armed.
  if (const int period = TickMs(context_.settings); period != armed_ms_) {
    armed_ms_ = period;
    context_.timers.SetTimer(PollTimerId(), period);
  }
  if (!context_.owner.IsPortOpen()) return;
  if (context_.settings.fast_mode) {
    FastTick();
    return;
  }
  DeviceList& devices = context_.devices;
  if (devices.empty() || position_ >= devices.size()) {
    position_ = 0;
    return;
  }
  context_.link.Enqueue(ReadStatus(static_cast<std::uint8_t>(devices[position_].address & 0xFF)));
  // Design mode takes at most one reply per tick, usually the previous tick's answer, so each
  // reading lags its request by one tick.
  if (const auto reply = context_.link.PopReply()) ApplyReply(*reply);
  if (++position_ >= devices.size()) position_ = 0;
}

void MeterPoll::FastTick() {
  // Every reply that has come is applied, late ones included; only a reply for the awaited address
  // ends the wait.
  while (const auto reply = context_.link.PopReply())
    if (awaiting_ && ApplyReply(*reply) == awaited_address_) awaiting_ = false;
  const std::int64_t now = context_.timers.NowMs();
  // An unanswered request holds back the next one for one design tick: at the 20 ms fast tick that
  // is about ten ticks.
  if (awaiting_ && now - asked_ms_ < kTickMs) return;
  DeviceList& devices = context_.devices;
  if (devices.empty() || position_ >= devices.size()) {
    position_ = 0;
    awaiting_ = false;
    return;
  }
  awaited_address_ = devices[position_].address;
  context_.link.Enqueue(ReadStatus(static_cast<std::uint8_t>(awaited_address_ & 0xFF)));
  awaiting_ = true;
  asked_ms_ = now;
  if (++position_ >= devices.size()) position_ = 0;
}

bool MeterPoll::AllGarbledSinceLastReply() {
  // The poll asks one device at a time, and writes are never missed: the
  // attempts missed since the last reply are those of the request answered now.
  const std::uint64_t failed = context_.link.failed_attempts() - failed_seen_;
  const std::uint64_t garbled = context_.link.garbled_attempts() - garbled_seen_;
  // The counters are consumed on every call, so no miss is counted twice.
  failed_seen_ += failed;
  garbled_seen_ += garbled;
  // At least two missed attempts, all garbled: three failed with three garbled is true, three
  // failed with two garbled is false, and a single garbled miss is false.
  return failed >= 2 && garbled == failed;
}

void MeterPoll::NoteMiss(DeviceRecord& record, bool all_garbled) {
  // Any other reading for the address resets its run. The third all-garbled poll in a row marks
  // the conflict, and the owner hears of it only once, because an already conflicted record
  // returns early.
  int& polls = garbled_polls_[record.address];
  polls = all_garbled ? polls + 1 : 0;
  if (polls < kConflictPolls || record.sync == SyncState::kAddressConflict) return;
  record.sync = SyncState::kAddressConflict;
  context_.owner.OnAddressConflict(record);
}

std::uint32_t MeterPoll::ApplyReply(const Bytes& reply) {
  // The counters are consumed before the reply is checked, so a dropped reply still clears the
  // misses that came before it.
  const bool all_garbled = AllGarbledSinceLastReply();
  if (reply.size() <= kOffAddress) return 0;
  DeviceRecord* record = FindDevice(context_.devices, reply[kOffAddress]);
  if (!record) return 0;  // an address not in the list: dropped
  const std::int32_t preset = record->current_preset;
  const StatusReading reading = ApplyStatus(*record, reply);
  if (reading.check != ReplyCheck::kApplied) return 0;  // another kind of reply: dropped
  // The made-up no-answer reply carries 0xFF where the preset would be: an
  // offline device keeps the preset it was last known to run.
  if (!reading.online) record->current_preset = preset;
  NoteMiss(*record, !reading.online && all_garbled);
  context_.owner.OnMeterReading(*record, reading.online);
  return record->address;
}

double MeterLevelDb(std::uint32_t energy, std::uint32_t energy_full, std::int32_t floor_db) {
  const double floor = floor_db;
  if (energy == 0 || energy_full == 0) return floor;
  // For example, an energy of a hundredth of full gives 10 log10(0.01) = -20 dB, raised to
  // floor_db when it falls lower.
  return std::max(floor, 10.0 * std::log10(static_cast<double>(energy) / energy_full));
}

double MeterLevelDb(std::int32_t energy, const ProgramSettings& settings) {
  return MeterLevelDb(static_cast<std::uint32_t>(energy), settings.config_energy_full,
                      settings.config_energy_min);
}

std::string MeterLevelText(double level_db) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dBv", level_db);
  return text;
}

int MeterBarValue(double level_db, int bar_min, int bar_max) {
  // ceil rounds toward the top of the bar: -20.04 dB gives ceil(-200.4) = -200.
  const double value = std::ceil(level_db * 10.0);
  if (value <= bar_min) return bar_min;
  if (value >= bar_max) return bar_max;
  return static_cast<int>(value);
}

}  // namespace velmora::protocol
