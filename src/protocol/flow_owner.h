#pragma once
// What the protocol's state machines need of whoever runs them (the main
// window, velmora-cli, a test) and what they tell it. The machines never
// sleep, never show anything and never own a timer: they ask their owner to
// arm and kill timers by identifier, and the owner calls the timer dispatch
// (TimerCodeTable) when one fires.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "link/link_queue.h"
#include "model/device_list.h"
#include "model/device_record.h"
#include "model/program_settings.h"

namespace velmora::protocol {

// Window timers as Windows has them: SetTimer arms (or re-arms, restarting its
// countdown) a periodic timer under an identifier; it fires every `ms` until
// KillTimer. A one-shot timer is one whose handler kills it.
class TimerHost {
 public:
  virtual ~TimerHost() = default;
  virtual void SetTimer(std::uint32_t id, int ms) = 0;
  virtual void KillTimer(std::uint32_t id) = 0;
  // The clock the timers run on, in ms: budgets that fast mode measures in
  // time rather than ticks use it. Window timers run on the steady clock.
  virtual std::int64_t NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

enum class SequenceKind {
  kReadAll = 0,
  kWriteAll = 1,
  kEffectsDump = 3,  // joins with the effects dump file
};

// The share of a sequence's work done, in whole percent, as the window's wait
// dialog and velmora-cli's progress line show it (0 while the total is unknown).
inline int SequencePercent(int done, int total) {
  return total > 0 ? std::clamp(done * 100 / total, 0, 100) : 0;
}

// The owner's side. Everything is called on the thread that runs the timers.
class FlowOwner {
 public:
  virtual ~FlowOwner() = default;

  // The meter poll does nothing while no port is open.
  virtual bool IsPortOpen() const = 0;

  // A device confirmed its address; its record is the last of the list.
  // The window adds its tree node here.
  virtual void OnDeviceFound(const DeviceRecord& record) { (void)record; }
  // The scan's countdown ran out (or the scan was cut short). The owner starts
  // the meter poll when devices were found (the window once its wait dialog
  // has closed).
  virtual void OnScanFinished(std::size_t devices_found) { (void)devices_found; }

  // The sequence made progress, `done` of `total`: requests answered (read
  // all), batches queued (write all), blocks received (effects dump).
  virtual void OnSequenceProgress(SequenceKind kind, int done, int total) {
    (void)kind, (void)done, (void)total;
  }
  // The sequence has ended; its timer is killed and the meter poll restarted.
  // TransferSequence::cancelled() tells a cancel from a failure.
  // The window refreshes its pages here and shows the failure message.
  virtual void OnSequenceEnded(SequenceKind kind, bool failed) { (void)kind, (void)failed; }
  // In fast mode `record`'s device missed replies as one too slow for it
  // does (TransferSequence): the rest of the sequence ran at design timing. Called once, as the sequence ends (just before
  // OnSequenceEnded), and never when the misses were an address conflict;
  // the owner says so (FastModeFallbackText).
  virtual void OnFastModeFallback(SequenceKind kind, const DeviceRecord& record) { (void)kind, (void)record; }

  // A status reply was applied to `record` (found by the reply's address).
  // The window sets the device's online box and, for the current device,
  // redraws the energy page.
  virtual void OnMeterReading(const DeviceRecord& record, bool online) {
    (void)record, (void)online;
  }
  // The meter poll found two devices answering `record`'s address (every
  // attempt of several polls in a row garbled) and marked the record
  // SyncState::kAddressConflict; called once, as the state changes.
  virtual void OnAddressConflict(const DeviceRecord& record) { (void)record; }
};

// What every machine works with. All references outlive the machines.
struct FlowContext {
  LinkQueue& link;
  DeviceList& devices;
  DeviceRecord& placeholder;          // the record shown when the list is empty
  const ProgramSettings& settings;    // read at the moment of use (scan time may change)
  const BandCounts& band_counts;      // from the EQ graphs
  TimerHost& timers;
  FlowOwner& owner;
};

}  // namespace velmora::protocol
