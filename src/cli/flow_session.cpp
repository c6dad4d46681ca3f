/*
 * Runs the protocol flows for the command line on one device link. The constructor builds a tick
 * scheduler whose timer callbacks go to Flows, and it hands Flows references to the link, the
 * device list, the placeholder record, the settings, the bands, the timers and the session itself
 * as its owner. Every blocking step (Scan, WaitForSequence, Pause, RunMeters) drives that
 * scheduler through RunUntil, which stops on its condition, on the port's removal or on the shared
 * Interrupted flag. Progress goes to stderr only when it is a terminal, and the FlowOwner
 * callbacks redraw or clear it. An interruption ends in ExitInterrupted, which either throws
 * CliInterrupted or ends the process.
 */
#include "cli/flow_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/device_selector.h"
#include "protocol/fast_mode.h"
#include "protocol/preset_commands.h"

namespace velmora::cli {

using namespace protocol;

// A function-local static, so the signal handler and every session share one flag. Nothing in this
// file resets it, so once it is set, each later RunUntil stops at its first check.
std::atomic<bool>& FlowSession::Interrupted() {
  static std::atomic<bool> interrupted{false};
  return interrupted;
}

// Flows takes references to uart_, devices_, placeholder_, settings_, bands_ and timers_, so these
// members must be declared before flows_, as the header does. The timer lambda only reaches flows_
// when a timer fires, which happens after construction. Whether progress is drawn is decided once,
// from whether Err()'s descriptor is a terminal.
FlowSession::FlowSession(DeviceLink& uart, ProgramSettings settings)
    : uart_(uart),
      settings_(std::move(settings)),
      placeholder_(MakePlaceholderRecord()),
      timers_([this](std::uint32_t id) { flows_.OnTimer(id); }),
      flows_(FlowContext{uart_, devices_, placeholder_, settings_, bands_, timers_, *this}),
      progress_on_terminal_(isatty(fileno(Err())) == 1) {}

// Fields are tab-separated: address, chip id text, decoded name, then channel_count[0] "x"
// channel_count[1]. A device with 8 and 8 channels ends in "\t8x8".
std::string DeviceLine(const DeviceRecord& r, const std::string& code_page) {
  return std::to_string(r.address) + "\t" + r.ChipIdText() + "\t" + ShownName(r, code_page) + "\t" +
         std::to_string(r.channel_count[0]) + "x" + std::to_string(r.channel_count[1]);
}

// The result is done() evaluated again after the loop, so a loop ended by port loss or an
// interruption returns false unless its condition also holds.
bool FlowSession::RunUntil(const std::function<bool()>& done) {
  Clock().Run(timers_, [&] {
    // The removal is latched in port_lost_, so the predicate of every later RunUntil in this
    // session is true from its first check.
    if (uart_.TakePortRemoved()) port_lost_ = true;
    return done() || port_lost_ || Interrupted().load();
  });
  // The message is printed after every loop while port_lost_ is set, so later calls in the same
  // session repeat it.
  if (port_lost_)
    std::fprintf(Err(), "velmora-cli: %s\n",
                 line_label_.empty() ? "the port went away" : (line_label_ + ": the port went away").c_str());
  return done();
}

// The meter poll is stopped and the scan state reset before the port check, so even a scan that
// cannot run leaves the poll stopped.
bool FlowSession::Scan(int expected) {
  ScanMachine& scan = flows_.scan();
  flows_.meters().Stop();
  scan.BeginNewScan();
  if (!uart_.IsOpen()) {
    std::fprintf(Err(), "velmora-cli: None uart device\n");
    return false;
  }
  const std::int64_t started = Clock().NowMs();
  // Drawn without a newline; the carriage return and erase-line escape below remove it, and only
  // when it was drawn.
  if (progress_on_terminal_) std::fprintf(Err(), "Scanning...");
  scan.Launch(expected);
  const bool finished = RunUntil([&] { return scan.finished(); });
  scan.Abort();  // an interruption ends the scan where it is
  if (progress_on_terminal_) std::fprintf(Err(), "\r\033[K");
  // An interruption ends the program here, before any count is reported.
  if (Interrupted()) ExitInterrupted("the scan did not finish");
  // Elapsed milliseconds become seconds with one decimal: 3249 ms is printed as "3.2 s".
  const double seconds = static_cast<double>(Clock().NowMs() - started) / 1000.0;
  const std::string of_line = line_label_.empty() ? "" : " of " + line_label_;
  // With no label and one device found this reads "scan: 1 device found in 3.2 s".
  std::string said = "scan" + of_line + ": " + std::to_string(devices_.size()) + " device" +
                     (devices_.size() == 1 ? "" : "s") + " found in ";
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s\n", seconds);
  said += time;
  // Work goes on with the devices that are there; the user learns the line
  // is not what they said it was.
  if (finished && scan.fallen_short())
    said += "velmora-cli: " + (line_label_.empty() ? "" : line_label_ + ": ") + "expected " +
            std::to_string(scan.expected()) + " devices, found " + std::to_string(devices_.size()) + "\n";
  // The summary and any shortfall warning go out in a single write.
  std::fputs(said.c_str(), Err());
  if (list_on_stderr_)
    for (const DeviceRecord& r : devices_)
      std::fprintf(Err(), "  %s\n", DeviceLine(r, settings_.config_code_page).c_str());
  // A scan that ran its course returns true even when it found fewer devices than expected; the
  // shortfall only produces a warning.
  return finished;
}

// Two devices answer a conflicting address: nothing sent to it would reach
// one device, and nothing read from it could be trusted.
DeviceRecord* FlowSession::Usable(DeviceRecord* device) {
  if (device->sync != SyncState::kAddressConflict) return device;
  std::fprintf(Err(), "velmora-cli: %s\n",
               AddressConflictText(kLanguageEnglish, Shown(*device), device->address).c_str());
  return nullptr;
}

// Address 0 selects by --device only when a selector was set. Without one, 0 falls through to "no
// device at address 0", as does any negative address. With three devices found, address 5 gives
// "no device at address 5 (the scan found addresses 1 to 3)".
DeviceRecord* FlowSession::DeviceAt(long address) {
  if (address == 0 && !selector_.empty()) {
    std::string error;
    DeviceRecord* r = SelectDevice(devices_, selector_, false, settings_.config_code_page, error);
    if (!r) std::fprintf(Err(), "velmora-cli: %s (the scan found %zu device%s)\n", error.c_str(),
                         devices_.size(), devices_.size() == 1 ? "" : "s");
    return r ? Usable(r) : nullptr;
  }
  if (address > 0)
    if (DeviceRecord* r = FindDevice(devices_, static_cast<std::uint32_t>(address))) return Usable(r);
  std::fprintf(Err(), "velmora-cli: no device at address %ld", address);
  if (devices_.empty()) std::fprintf(Err(), " (the scan found none)");
  else std::fprintf(Err(), " (the scan found addresses 1 to %zu)", devices_.size());
  std::fprintf(Err(), "\n");
  return nullptr;
}

// kWriteAll gets the write-all pre-delay and the "to device" label; every other kind gets the sync
// pre-delay and the "from device" label.
bool FlowSession::RunSequence(SequenceKind kind, DeviceRecord& device) {
  flows_.sequence().Start(kind == SequenceKind::kWriteAll ? kWriteAllPreDelayMs : kSyncPreDelayMs, kind,
                          device);
  return WaitForSequence(kind == SequenceKind::kWriteAll ? "Synchronize to device..."
                                                         : "Synchronize from device...");
}

// True only when the status sequence ends without failure and a preset was reported. Either kind
// of failure gives the same message.
bool FlowSession::ReadCurrentPreset(DeviceRecord& device) {
  StartPresetStatusCheck(flows_, device);
  if (WaitForSequence("Reading the current preset...") && TakeReportedPreset(flows_, device)) return true;
  std::fprintf(Err(),
               "velmora-cli: device %u (%s) did not answer the status request: its current preset is not known\n",
               device.address, Shown(device).c_str());
  return false;
}

namespace {
// kReadAll breaks out to the final return, so it shares that text with any kind the switch does
// not list.
std::string InterruptedSequenceText(SequenceKind kind) {
  switch (kind) {
    case SequenceKind::kWriteAll: return "the device now holds a mix of old and new values";
    case SequenceKind::kEffectsDump: return "the dump was cancelled and no file was written";
    case SequenceKind::kReadAll: break;
  }
  return "the read was cancelled; the device is not synchronised and no file was written";
}
}  // namespace

// progress_shown_ is reset so that OnSequenceEnded erases a line only if one was drawn. The flush
// is needed because the percentage has no newline.
bool FlowSession::WaitForSequence(const std::string& label) {
  TransferSequence& sequence = flows_.sequence();
  progress_label_ = label;
  progress_shown_ = false;
  if (progress_on_terminal_) {
    std::fprintf(Err(), "%s 0%%", label.c_str());
    std::fflush(Err());
    progress_shown_ = true;
  }
  RunUntil([&] { return sequence.done(); });
  if (!sequence.done() && Interrupted()) {
    // When the sequence has no job, the message falls back to the read wording.
    const SequenceKind kind = sequence.job() ? sequence.job()->kind() : SequenceKind::kReadAll;
    sequence.Cancel();
    sequence.Tick();  // the next tick ends it
    ExitInterrupted(InterruptedSequenceText(kind));
  }
  flows_.meters().Stop();  // the sequence restarts the poll; the CLI polls only when asked
  // An address-conflict failure is reported only if the device at that address is still in the
  // list.
  if (sequence.failed() && sequence.failure() == SequenceFailure::kAddressConflict)
    if (const DeviceRecord* device = FindDevice(devices_, sequence.device_address()))
      std::fprintf(Err(), "velmora-cli: %s\n",
                   AddressConflictText(kLanguageEnglish, Shown(*device), device->address).c_str());
  // Also false when the loop ended because the port went away before the sequence was done.
  return sequence.done() && !sequence.failed();
}

// With no timers scheduled, the loop sleeps in slices of at most 20 ms, so Ctrl-C is seen within
// one slice: 50 ms sleeps 20, 20 and then 10. Otherwise it runs the scheduler until the deadline,
// so pending flows keep going.
void FlowSession::Pause(int ms, const std::string& interrupted) {
  CliClock& clock = Clock();
  const std::int64_t until = clock.NowMs() + ms;
  while (clock.NowMs() < until) {
    if (Interrupted()) ExitInterrupted(interrupted);
    if (timers_.empty()) clock.Sleep(static_cast<int>(std::min<std::int64_t>(20, until - clock.NowMs())));
    else RunUntil([&] { return clock.NowMs() >= until; });
  }
}

void FlowSession::ExitInterrupted(const std::string& what) {
  // The flush covers every stdio stream, because _Exit below flushes nothing.
  std::fprintf(Err(), "\nvelmora-cli: interrupted; %s\n", what.c_str());
  std::fflush(nullptr);
  // When the environment does not exit on interrupt, CliInterrupted is thrown for a caller to
  // catch instead.
  if (!Environment().exit_on_interrupt) throw CliInterrupted{};
  // The link engine's threads may be in the middle of a transfer: end here,
  // without unwinding; the port and its lock go with the process.
  std::_Exit(kExitInterrupted);
}

void FlowSession::OnSequenceProgress(SequenceKind, int done, int total) {
  // Nothing is drawn when total is zero or negative, or when stderr is not a terminal.
  if (!progress_on_terminal_ || total <= 0) return;
  // The carriage return and erase-line escape redraw the label and percentage in place on one
  // terminal line.
  std::fprintf(Err(), "\r\033[K%s %d%%", progress_label_.c_str(), SequencePercent(done, total));
  std::fflush(Err());
  progress_shown_ = true;
}

void FlowSession::OnSequenceEnded(SequenceKind, bool) {
  if (progress_shown_) std::fprintf(Err(), "\r\033[K");
  progress_shown_ = false;
}

void FlowSession::OnFastModeFallback(SequenceKind kind, const DeviceRecord& record) {
  // For the rest of this run only: a script's timing does not depend on earlier runs.
  RememberDesignTiming(settings_, record.chip_id, std::nullopt);
  // Each chip is recorded once; FellBack answers per chip for the rest of the session.
  if (!FellBack(record.chip_id)) fell_back_.push_back(record.chip_id);
  // The progress line is erased before the notice and its label redrawn after it, so the notice
  // stands on its own line.
  if (progress_shown_) std::fprintf(Err(), "\r\033[K");
  // The window's notice sends the user to its settings; here the remedy is an option.
  std::fprintf(Err(),
               "velmora-cli: %s missed replies in fast mode: the rest of this %s runs at design timing. If this "
               "happens again, give --design-timing.\n",
               Shown(record).c_str(), kind == SequenceKind::kWriteAll ? "write" : "read");
  if (progress_shown_) {
    std::fprintf(Err(), "%s", progress_label_.c_str());
    std::fflush(Err());
  }
}

void FlowSession::OnAddressConflict(const DeviceRecord& record) {
  std::fprintf(Err(), "velmora-cli: %s\n",
               AddressConflictText(kLanguageEnglish, Shown(record), record.address).c_str());
}

// A linear search through fell_back_, which holds each chip id at most once.
bool FlowSession::FellBack(const ChipId& chip_id) const {
  for (const ChipId& c : fell_back_)
    if (c == chip_id) return true;
  return false;
}

void FlowSession::OnMeterReading(const DeviceRecord& record, bool online) {
  // Addresses are taken as positions starting at 1. An unsigned address 0 wraps to a huge position
  // and is dropped by the bound check, as is any address beyond the count of devices found.
  const std::size_t position = record.address - 1;
  if (position >= round_seen_.size()) return;
  ++round_seen_[position];
  round_online_[position] = online;
}

// A round is complete when every position has at least one reading since the last round.
// round_online_ is not cleared between rounds, so it keeps each device's latest state. With two
// devices and rounds 3, on_round runs three times. With rounds 0 or below, the loop runs until an
// interruption or the port's loss. An empty list returns without starting the poll.
void FlowSession::RunMeters(int rounds,
                            const std::function<void(const DeviceList&, const std::vector<bool>&)>& on_round) {
  if (devices_.empty()) return;
  round_seen_.assign(devices_.size(), 0);
  round_online_.assign(devices_.size(), false);
  int done_rounds = 0;
  flows_.meters().Start();
  RunUntil([&] {
    bool complete = true;
    // The check runs inside the scheduler's predicate, so on_round is called from within RunUntil
    // as soon as the last missing reading arrives.
    for (int seen : round_seen_) complete = complete && seen > 0;
    if (complete) {
      on_round(devices_, round_online_);
      round_seen_.assign(devices_.size(), 0);
      ++done_rounds;
    }
    return rounds > 0 && done_rounds >= rounds;
  });
  flows_.meters().Stop();
}

}  // namespace velmora::cli
