#pragma once
// Discovery: hands out addresses 1, 2, 3... one device at a time, for the scan
// time, on a 200 ms timer (code 140). A scan that is still hearing devices in its
// last second (an identity, a collision, an address confirmed) goes on, a
// second at a time, until a second passes without one or it has run twice its
// scan time: a line of eight is then found whole at the default setting.
//
//   step 0  queue ScanQuery
//   step 1  wait for an identity: ScanIdentity -> AssignAddress (step 2);
//           a ScanCollision -> re-broadcast it, at most twice per identity,
//           then query again; 1.2 s of silence -> query again
//   step 2  wait for AddressAssigned with the next address: a record is
//           appended; silence -> AssignAddress once more, then query again
//
// A scan told how many devices to expect ends as soon as that many are known,
// as Escape ends it by hand; one that runs out its time short of them has
// fallen_short().
//
// How the owner runs a scan (the window's StartScan, velmora-cli, the tests):
//   1. BeginNewScan(): the meter poll stops and the list is emptied (the
//      owner drops its per-device state and tree nodes first);
//   2. no port open: tell the user and stop;
//   3. Launch(): ScanBegin, 500 ms, ScanBegin, 500 ms (the devices forget
//      their addresses), then Start(), all on the owner's timers (code 140,
//      sub-index 1), so the pauses run on whatever clock those run on; the
//      window takes no input while starting();
//   4. the owner waits until finished() (the wait dialog closes on it) and
//      then starts the meter poll if devices were found.

#include <algorithm>
#include <cstdint>

#include "protocol/flow_owner.h"
#include "protocol/timer_request_id.h"

namespace velmora::protocol {

class ScanMachine {
 public:
  static constexpr int kTickMs = 200;
  static constexpr int kSilenceLimitMs = 1000;  // exceeded after six empty ticks
  static constexpr int kMaxCollisions = 2;      // re-broadcasts per identity
  static constexpr int kScanBeginPauseMs = 500; // the owner's wait after each ScanBegin
  static constexpr int kStillFindingMs = 1000;  // activity this recent makes the scan go on
  static constexpr int kMaxScanTimeFactor = 2;  // ... up to twice its scan time
  static constexpr int kScanBeginCount = 2;     // ScanBegins the start sends
  // The timer of the start's pauses: the scan's code, sub-index 1.
  static constexpr std::uint32_t kStartTimerId = timer_code::kScanStep | (1u << 8);
  static constexpr int kMaxExpected = 255;      // the addresses a line has

  explicit ScanMachine(FlowContext& context) : context_(context) {}

  // Stops the meter poll; empties the device list and the count of devices found.
  void BeginNewScan();
  void SendScanBegin();
  // The scan's start: the first ScanBegin now, the second and Start() on the
  // start timer. `expected` devices (0: no number) end the scan once known.
  void Launch(int expected = 0);
  // Countdown = the scan time setting; step 0; arms timer 140.
  void Start(int expected = 0);
  // Esc: ends the scan now (or its start); what was found stays.
  void Abort();

  // Timer 140, either of its two.
  void OnTimer(std::uint32_t id);
  // Timer 140, the scan's step.
  void Tick();

  // Between Launch() and the scan timer's start.
  bool starting() const { return begins_sent_ > 0; }
  int expected() const { return expected_; }
  // Ended by its time with fewer devices than expected.
  bool fallen_short() const { return finished_ && expected_ > 0 && device_count_ < expected_ && !aborted_; }

  bool finished() const { return finished_; }
  std::uint8_t devices_found() const { return device_count_; }
  int step() const { return step_; }
  // The progress a wait shows: time run so far and the time the scan is now
  // known to take (the scan time, more once it goes on), in ms.
  int elapsed_ms() const { return elapsed_ms_; }
  int planned_ms() const { return elapsed_ms_ + std::max(0, countdown_ms_); }
  // Whether it went on past its scan time.
  bool extended() const { return extended_; }

 private:
  void Finish();
  void StartTick();
  void StepWaitIdentity();
  void StepWaitAssignment();
  void QueueAssign();
  // A reply from a device (identity, collision, confirmation) was taken now.
  void HeardDevices() { last_heard_ms_ = elapsed_ms_; }
  // At the end of the countdown: a second more while devices still answer.
  bool GoOn();

  FlowContext& context_;
  int countdown_ms_ = 0;
  int scan_time_ms_ = 0;
  int elapsed_ms_ = 0;
  int last_heard_ms_ = -1;  // elapsed time of the last reply from a device; -1: none yet
  bool extended_ = false;
  bool finished_ = true;
  bool aborted_ = false;
  int begins_sent_ = 0;  // during the start; 0 otherwise
  int expected_ = 0;
  int step_ = 0;
  std::uint8_t device_count_ = 0;
  int wait_ms_ = 0;
  int collisions_ = 0;  // cleared by an identity only, not by a new scan
  bool resent_ = false;
  ChipId pending_chip_{};
};

}  // namespace velmora::protocol
