#pragma once
// One request and its reply, asked again as a read asks (RequestAsker, the
// same 21-tick budget): the check after a preset command, which the device
// does not confirm by itself. The status reply tells the current preset
// after a recall or a store; ReadPresetName tells a slot's name after a
// rename. The link engine's made-up no-answer status reply is no answer.

#include <functional>
#include <memory>
#include <string>
#include <optional>

#include "link/frame.h"
#include "protocol/read_all_job.h"
#include "protocol/request_asker.h"
#include "protocol/sequence_job.h"
#include "protocol/wait_budget.h"

namespace velmora::protocol {

class CheckJob : public SequenceJob {
 public:
  // `accept` says whether a reply that matches the request answers it.
  CheckJob(Bytes request, std::function<bool(ByteView)> accept)
      : request_(std::move(request)), accept_(std::move(accept)) {}

  SequenceKind kind() const override { return SequenceKind::kReadAll; }
  bool follows_replies() const override { return true; }
  bool may_fall_back() const override { return false; }
  JobStatus Tick(DeviceRecord& record, LinkQueue& link) override;
  int done_units() const override { return reply_ ? 1 : 0; }
  int total_units() const override { return 1; }
  SequenceFailure failure() const override { return failure_; }

  // The accepted reply, once the job has succeeded.
  const std::optional<Bytes>& reply() const { return reply_; }

 private:
  Bytes request_;
  std::function<bool(ByteView)> accept_;
  bool asked_ = false;
  RequestAsker asker_;
  WaitBudget wait_{ReadAllJob::kMissLimit};
  std::optional<Bytes> reply_;
  SequenceFailure failure_ = SequenceFailure::kNone;
};

// The status request's check: accepts a real status reply (not the no-answer one).
std::unique_ptr<CheckJob> MakeStatusCheck(std::uint8_t address);
// The current preset a status reply reports (-1 for none).
int ReportedPreset(ByteView status_reply);
// A slot's name read back, and the name bytes a ReadPresetName reply carries
// (up to the first zero byte).
std::unique_ptr<CheckJob> MakePresetNameCheck(std::uint8_t address, int slot);
std::string PresetNameOf(ByteView reply);

}  // namespace velmora::protocol
