/*
 * Reads a device back into a record of its own by running one ReadAllJob per read step, skipping
 * the preset-name step, one after another. Tick hands the sequence's pace to the current step and
 * moves on only when that step succeeds. Progress is the finished steps' units plus the current
 * step's.
 */
#include "protocol/read_back_job.h"

#include "protocol/read_steps.h"

namespace velmora::protocol {

DeviceRecord FreshRecordFor(const DeviceRecord& device) {
  DeviceRecord fresh(device.address, device.chip_id, device.channel_count[0], device.channel_count[1],
                     device.name);
  // The band count is not among the constructor arguments used here, so it is copied afterwards.
  fresh.equalizer_band_count = device.equalizer_band_count;
  return fresh;
}

ReadBackJob::ReadBackJob(const ProgramSettings& settings, const DeviceRecord& device)
    : settings_(settings), read_back_(FreshRecordFor(device)) {
  for (int step = 1; step <= kReadSteps; ++step) {
    if (step == kPresetNamesStep) continue;
    steps_.push_back(std::make_unique<ReadAllJob>(settings_, step));
    total_ += static_cast<int>(ReadStepItems(step, read_back_, settings_).size());
  }
}

JobStatus ReadBackJob::Tick(DeviceRecord&, LinkQueue& link) {
  if (step_ >= steps_.size()) return JobStatus::kSucceeded;
  ReadAllJob& step = *steps_[step_];
  step.set_pace(pace());
  const JobStatus status = step.Tick(read_back_, link);
  // A running or failed step returns its status as is and stays current, so failure() reports that
  // step.
  if (status != JobStatus::kSucceeded) return status;
  finished_units_ += step.done_units();
  ++step_;
  return step_ >= steps_.size() ? JobStatus::kSucceeded : JobStatus::kRunning;
}

SequenceFailure ReadBackJob::failure() const {
  return step_ < steps_.size() ? steps_[step_]->failure() : SequenceFailure::kNone;
}

int ReadBackJob::done_units() const {
  return finished_units_ + (step_ < steps_.size() ? steps_[step_]->done_units() : 0);
}

}  // namespace velmora::protocol
