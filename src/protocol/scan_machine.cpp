/*
 * Runs discovery as a state machine on the owner's timers. Launch sends the first ScanBegin and
 * arms the start timer. StartTick sends the rest and then calls Start, which arms the step timer;
 * its ticks count the scan time down and step through query, identity wait and address wait. Each
 * confirmed address appends a record to the shared device list, and the next address is always one
 * past the count found. Finish kills both timers and tells the owner the count.
 */
#include "protocol/scan_machine.h"

#include <algorithm>

#include "protocol/catalogue_scan.h"
#include "protocol/timer_request_id.h"

namespace velmora::protocol {

void ScanMachine::BeginNewScan() {
  context_.timers.KillTimer(timer_code::kMeterPoll);  // its replies must not mix with the scan's
  context_.devices.clear();
  device_count_ = 0;
}

void ScanMachine::SendScanBegin() { context_.link.Enqueue(ScanBegin()); }

void ScanMachine::Launch(int expected) {
  expected_ = std::clamp(expected, 0, kMaxExpected);
  finished_ = false;
  aborted_ = false;
  SendScanBegin();
  begins_sent_ = 1;
  context_.timers.SetTimer(kStartTimerId, kScanBeginPauseMs);
}

void ScanMachine::StartTick() {
  if (begins_sent_ == 0) {  // a stray tick after an abort
    context_.timers.KillTimer(kStartTimerId);
    return;
  }
  // With two ScanBegins, Launch sends the first and the first start tick sends the second. The
  // next tick, 500 ms later, clears begins_sent_ and calls Start.
  if (begins_sent_ < kScanBeginCount) {
    SendScanBegin();
    ++begins_sent_;
    return;
  }
  context_.timers.KillTimer(kStartTimerId);
  begins_sent_ = 0;
  Start(expected_);
}

void ScanMachine::OnTimer(std::uint32_t id) {
  if (id == kStartTimerId)
    StartTick();
  else
    Tick();
}

void ScanMachine::Start(int expected) {
  expected_ = std::clamp(expected, 0, kMaxExpected);
  aborted_ = false;
  // Capped at 2^29 ms so that the int countdown and the doubled limit in GoOn, at most 2^30,
  // cannot overflow.
  countdown_ms_ = static_cast<int>(std::min<std::uint32_t>(context_.settings.config_scan_time, 1u << 29));
  scan_time_ms_ = countdown_ms_;
  elapsed_ms_ = 0;
  last_heard_ms_ = -1;
  extended_ = false;
  step_ = 0;
  finished_ = false;
  context_.timers.SetTimer(timer_code::kScanStep, kTickMs);
}

void ScanMachine::Abort() {
  if (finished_) return;
  aborted_ = true;
  Finish();
}

void ScanMachine::Finish() {
  context_.timers.KillTimer(kStartTimerId);
  begins_sent_ = 0;
  context_.timers.KillTimer(timer_code::kScanStep);
  finished_ = true;
  context_.owner.OnScanFinished(device_count_);
}

void ScanMachine::Tick() {
  if (finished_) {  // a stray tick after the end
    context_.timers.KillTimer(timer_code::kScanStep);
    return;
  }
  // With a 3000 ms scan time the countdown reaches 0 after 15 ticks, and the 16th tick asks GoOn
  // whether to extend instead of finishing.
  if (countdown_ms_ < 1 && !GoOn()) {
    Finish();
    return;
  }
  countdown_ms_ -= kTickMs;
  elapsed_ms_ += kTickMs;
  switch (step_) {
    case 0:
      context_.link.Enqueue(ScanQuery());
      step_ = 1;
      wait_ms_ = 0;
      break;
    case 1:
      StepWaitIdentity();
      break;
    default:
      StepWaitAssignment();
      break;
  }
}

bool ScanMachine::GoOn() {
  const int limit = kMaxScanTimeFactor * scan_time_ms_;
  // Example: scan time 3000, elapsed 3000, last reply at 2400. That was 600 ms ago, under 1000 and
  // under the 6000 limit, so the countdown becomes min(1000, 3000) = 1000. A last reply at 2000,
  // or none at all, ends the scan.
  if (last_heard_ms_ < 0 || elapsed_ms_ - last_heard_ms_ >= kStillFindingMs || elapsed_ms_ >= limit) return false;
  countdown_ms_ = std::min(kStillFindingMs, limit - elapsed_ms_);
  extended_ = true;
  return true;
}

void ScanMachine::StepWaitIdentity() {
  const auto reply = context_.link.PopReply();
  if (!reply) {
    wait_ms_ += kTickMs;
    if (wait_ms_ > kSilenceLimitMs) {
      step_ = 0;
      wait_ms_ = 0;
    }
    return;
  }
  if (const auto chip = ParseScanIdentity(*reply)) {
    HeardDevices();
    pending_chip_ = *chip;
    QueueAssign();
    step_ = 2;
    collisions_ = 0;
    resent_ = false;
    return;
  }
  // Collisions count as hearing devices, so they too keep the scan going.
  if (IsScanCollision(*reply)) {
    HeardDevices();
    ++collisions_;
    // The third collision for one identity stops the re-broadcasts and queries again.
    if (collisions_ > kMaxCollisions) {
      step_ = 0;
    } else {
      context_.link.Enqueue(ScanCollision());
      wait_ms_ = 0;
    }
  }
  // Anything else is dropped.
}

void ScanMachine::StepWaitAssignment() {
  const auto reply = context_.link.PopReply();
  if (!reply) {
    // The assignment gets one empty tick before it is resent, and a second before the scan queries
    // again.
    if (resent_) {
      step_ = 0;
    } else {
      resent_ = true;
      QueueAssign();
    }
  } else if (const auto assigned = ParseAddressAssigned(*reply);
             assigned && assigned->address == device_count_ + 1) {
    HeardDevices();
    const DeviceRecord& record =
        AppendDiscoveredDevice(context_.devices, pending_chip_, assigned->inputs, assigned->outputs,
                               assigned->name, context_.band_counts);
    ++device_count_;
    step_ = 0;
    context_.owner.OnDeviceFound(record);
    // Every device expected is known: the rest of the scan time would find none.
    if (expected_ > 0 && device_count_ >= expected_) Finish();
  }
  // Any other reply is dropped and the step stays.
  wait_ms_ = 0;
}

void ScanMachine::QueueAssign() {
  context_.link.Enqueue(AssignAddress(static_cast<std::uint8_t>(device_count_ + 1), pending_chip_));
}

}  // namespace velmora::protocol
