#include "console/commands/write_verifier.h"

#include <memory>
#include <utility>

#include "model/device_list.h"
#include "model/texts.h"
#include "platform/ui/control.h"
#include "platform/ui/ui_types.h"
#include "protocol/read_back_job.h"
#include "console/window/control_names.h"
#include "console/commands/device_command_support.h"

namespace velmora::console {

bool WriteVerifier::OnSequenceEnded(protocol::SequenceKind kind, bool failed) {
  protocol::TransferSequence& sequence = flows_.sequence();
  if (kind == protocol::SequenceKind::kWriteAll) {
    reading_back_ = 0;
    const bool verify = std::exchange(verify_next_, false) || ctx_.Settings().verify_after_write;
    if (failed || !verify) return false;
    DeviceRecord* device = FindDevice(ctx_.Devices(), sequence.device_address());
    if (!device) return false;  // the placeholder has no device behind it
    reading_back_ = device->address;
    sequence.Start(protocol::kWriteAllPreDelayMs, *device,
                   std::make_unique<protocol::ReadBackJob>(ctx_.Settings(), *device));
    return false;  // the write-all's own end (pages refreshed) goes on as usual
  }
  const auto* job = dynamic_cast<const protocol::ReadBackJob*>(sequence.job());
  if (!job || reading_back_ == 0) return false;
  const std::uint32_t address = reading_back_;
  reading_back_ = 0;
  if (sequence.cancelled()) return true;  // the user stopped it: nothing to report
  if (failed) {
    ctx_.MessageBox(ctx_.Text(texts::kVerifyReadBackFailed), ctx_.Text(texts::kWarning), ui::MB_OK | ui::MB_ICONWARNING);
    return true;
  }
  const DeviceRecord* device = FindDevice(ctx_.Devices(), address);
  if (!device) return true;
  const auto differences = CompareWrittenParameters(*device, job->read_back());
  // Proven by the read-back: the record is what the device holds. A record
  // that differs is no longer the device's, whatever it was before.
  DeviceRecord* written = FindDevice(ctx_.Devices(), address);
  if (differences.empty()) {
    if (written) written->sync = SyncState::kInSync;
    SetTipLabel(ctx_, address, ctx_.Text(texts::kVerified));
    return true;
  }
  if (written && written->sync == SyncState::kInSync) written->sync = SyncState::kUnknown;
  ctx_.MessageBox(ReportText(differences, address, ctx_.Settings().language), ctx_.Text(texts::kWarning),
                  ui::MB_OK | ui::MB_ICONWARNING);
  return true;
}

std::string WriteVerifier::ReportText(const std::vector<ParameterDifference>& differences,
                                      std::uint32_t address, std::int32_t language) {
  const std::string count = std::to_string(differences.size());
  std::string text = Fill(Text(language, differences.size() == 1 ? texts::kVerifyDiffersOne : texts::kVerifyDiffers),
                          {std::to_string(address), count});
  for (std::size_t i = 0; i < differences.size() && i < kListedDifferences; ++i)
    text += "\n" + DifferenceText(differences[i], language);
  if (differences.size() > kListedDifferences) {
    const std::string more = std::to_string(differences.size() - kListedDifferences);
    text += "\n" + Fill(Text(language, texts::kVerifyMore), {more});
  }
  return text;
}

}  // namespace velmora::console
