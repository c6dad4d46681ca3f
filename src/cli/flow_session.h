#pragma once
// The device flows as velmora-cli runs them: the link engine on one port, the
// device list, the same state machines the window runs, and a tick scheduler
// in real time in place of window timers. Progress goes to stderr when it is
// a terminal; results are the commands' business.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "cli/terminal_text.h"
#include "link/device_link.h"
#include "model/device_list.h"
#include "protocol/flows.h"
#include "protocol/tick_scheduler.h"

namespace velmora::cli {

class FlowSession : public protocol::FlowOwner {
 public:
  FlowSession(DeviceLink& uart, ProgramSettings settings);

  // Discovery as the window runs it: ScanBegin twice 500 ms apart, then the
  // scan timer until its countdown runs out or `expected` devices (0: no
  // number) are known; a line short of them is said so. The result goes to
  // stderr (the device lines only while list_on_stderr is set). False when the
  // scan could not run (no port); an interruption ends the program
  // (ExitInterrupted).
  bool Scan(int expected = 0);
  void set_list_on_stderr(bool on) { list_on_stderr_ = on; }
  // --device CHIPID|NAME as given; DeviceAt(0) then finds the device by it.
  void set_device_selector(std::string selector) { selector_ = std::move(selector); }
  // The device with that address (or, for 0, the --device one), or null
  // after saying so on stderr.
  DeviceRecord* DeviceAt(long address);

  // Kind 0 or 1 on `device`, until it ends; true when it did not fail.
  bool RunSequence(protocol::SequenceKind kind, DeviceRecord& device);
  // Runs the sequence already started on flows().sequence() until it ends;
  // true when it did not fail. On Ctrl-C the sequence is cancelled (a read
  // leaves the record as it was) and the program ends with status 130.
  bool WaitForSequence(const std::string& label);
  // The device's current preset from its status (the window has it from the
  // meter poll, which velmora-cli does not run); false after saying on stderr
  // that it is not known.
  bool ReadCurrentPreset(DeviceRecord& device);
  // Runs the timers for `ms`; Ctrl-C ends the program with `interrupted`.
  void Pause(int ms, const std::string& interrupted);

  protocol::Flows& flows() { return flows_; }
  bool progress_on_terminal() const { return progress_on_terminal_; }
  // Lines worked in parallel share one terminal: their sessions leave the
  // running percentages out and name their line in the scan's result.
  void set_progress_on_terminal(bool on) { progress_on_terminal_ = on; }
  void set_line_label(std::string label) { line_label_ = std::move(label); }
  // Whether the port went away during this session (nothing more can be done on it).
  bool port_lost() const { return port_lost_; }
  // Whether a sequence on this device fell back from fast mode in this run.
  bool FellBack(const ChipId& chip_id) const;

  // Ends the program after Ctrl-C: "velmora-cli: interrupted; <what>" on
  // stderr, status 130. Callers leave no partial file behind: files are
  // written only once their content is complete.
  [[noreturn]] static void ExitInterrupted(const std::string& what);
  // Why the last sequence failed, where it knows more than that.
  protocol::SequenceFailure last_failure() const { return flows_.sequence().failure(); }

  // The meter poll; `on_round` is called after every device has a new reading.
  // Runs until `rounds` rounds are done (0: until interrupted).
  void RunMeters(int rounds, const std::function<void(const DeviceList&, const std::vector<bool>& online)>& on_round);

  DeviceList& devices() { return devices_; }
  ProgramSettings& settings() { return settings_; }
  const ProgramSettings& settings() const { return settings_; }
  // The device's name for the terminal (decoded, control characters escaped).
  std::string Shown(const DeviceRecord& device) const { return ShownName(device, settings_.config_code_page); }

  // Set from a signal handler: the running loop ends.
  static std::atomic<bool>& Interrupted();

  // FlowOwner.
  bool IsPortOpen() const override { return uart_.IsOpen(); }
  void OnSequenceProgress(protocol::SequenceKind kind, int done, int total) override;
  void OnSequenceEnded(protocol::SequenceKind kind, bool failed) override;
  void OnFastModeFallback(protocol::SequenceKind kind, const DeviceRecord& record) override;
  void OnMeterReading(const DeviceRecord& record, bool online) override;
  void OnAddressConflict(const DeviceRecord& record) override;

 private:
  // The device, or null after saying why when it is in an address conflict.
  DeviceRecord* Usable(DeviceRecord* device);
  // Runs the timers until `done` or an interruption or the port's removal.
  bool RunUntil(const std::function<bool()>& done);

  DeviceLink& uart_;
  ProgramSettings settings_;
  DeviceList devices_;
  DeviceRecord placeholder_;
  BandCounts bands_;
  protocol::TickScheduler timers_;
  protocol::Flows flows_;
  bool progress_on_terminal_ = false;
  bool list_on_stderr_ = true;
  std::string selector_;
  std::string line_label_;
  std::vector<ChipId> fell_back_;
  std::string progress_label_;
  bool progress_shown_ = false;
  bool port_lost_ = false;
  std::vector<int> round_seen_;  // per device position: readings since the last round
  std::vector<bool> round_online_;
};

// "1\t01 23 45 67 89 AB CD EF\tDSP-1\t8x8", the name decoded from
// `code_page` and escaped for a terminal.
std::string DeviceLine(const DeviceRecord& record, const std::string& code_page);

}  // namespace velmora::cli
