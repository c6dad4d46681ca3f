#pragma once
// A full read into a record of its own, for checking a write-all: the device's
// record in the list keeps what the console meant to write, and the read-back
// record gets what the device holds now. The preset names are not read (a
// write-all does not send them), which saves 17 requests; every other step
// runs as a read-all runs it, with the same misses and failure.

#include <memory>
#include <vector>

#include "model/device_record.h"
#include "model/program_settings.h"
#include "protocol/read_all_job.h"
#include "protocol/sequence_job.h"

namespace velmora::protocol {

class ReadBackJob : public SequenceJob {
 public:
  // `device` gives the identity, channel counts and band counts of the fresh
  // record; nothing else of it is used.
  ReadBackJob(const ProgramSettings& settings, const DeviceRecord& device);

  SequenceKind kind() const override { return SequenceKind::kReadAll; }
  // As fast as a read: each request follows the previous reply.
  bool follows_replies() const override { return true; }
  // Reads into read_back(), never into the sequence's record.
  JobStatus Tick(DeviceRecord& record, LinkQueue& link) override;
  int done_units() const override;
  int total_units() const override { return total_; }
  // The failing step's reason (an address conflict), once the job has failed.
  SequenceFailure failure() const override;

  // What the device holds, complete once the job has succeeded.
  const DeviceRecord& read_back() const { return read_back_; }

 private:
  const ProgramSettings& settings_;
  DeviceRecord read_back_;
  std::vector<std::unique_ptr<ReadAllJob>> steps_;
  std::size_t step_ = 0;
  int finished_units_ = 0;  // requests answered by the steps already done
  int total_ = 0;
};

// A record as a fresh read would start it: the device's identity, channel
// counts and band counts, every parameter at its default.
DeviceRecord FreshRecordFor(const DeviceRecord& device);

}  // namespace velmora::protocol
