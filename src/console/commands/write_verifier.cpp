#include "console/commands/write_verifier.h"

#include <memory>
#include <utility>

#include "model/device_list.h"
#include "model/texts.h"
#include "platform/ui/control.h"
#include "platform/ui/ui_types.h"
#include "protocol/proven_write_all_job.h"
#include "console/services/control_names.h"
#include "console/commands/device_command_support.h"

namespace velmora::console {

bool WriteVerifier::OnSequenceEnded(protocol::SequenceKind kind, bool failed) {
  if (kind != protocol::SequenceKind::kWriteAll) return false;
  protocol::TransferSequence& sequence = flows_.sequence();
  const std::uint32_t address = sequence.device_address();
  if (sequence.cancelled()) return false;  // the user stopped it: nothing to report
  const auto* proven = dynamic_cast<const protocol::ProvenWriteAllJob*>(sequence.job());
  if (!proven) {
    // Verification off: the write is sent, and nothing more is known.
    if (!failed && address != 0) SetTipLabel(ctx_, address, ctx_.Text(texts::kWrittenNotReadBack));
    return false;
  }
  if (!failed) {
    if (address != 0) SetTipLabel(ctx_, address, ctx_.Text(texts::kVerified));
    return false;  // the write-all's own end (pages refreshed) goes on as usual
  }
  switch (sequence.failure()) {
    case protocol::SequenceFailure::kReadBackFailed:
      RefreshAfterWrite();
      ctx_.MessageBox(ctx_.Text(texts::kVerifyReadBackFailed), ctx_.Text(texts::kWarning),
                      ui::MB_OK | ui::MB_ICONWARNING);
      return true;
    case protocol::SequenceFailure::kReadBackDiffers:
      // A record that differs from the device is no longer the device's.
      if (DeviceRecord* written = FindDevice(ctx_.Devices(), address); written && written->sync == SyncState::kInSync)
        written->sync = SyncState::kUnknown;
      RefreshAfterWrite();
      ctx_.MessageBox(ReportText(proven->differences(), address, ctx_.Settings().language, true),
                      ctx_.Text(texts::kWarning), ui::MB_OK | ui::MB_ICONWARNING);
      return true;
    default:
      return false;  // the write itself failed: the tree says so
  }
}

void WriteVerifier::RefreshAfterWrite() {
  // The record holds what was sent; the pages show it.
  if (ctx_.CurrentDevice()) ctx_.RefreshAllPages();
}

std::string WriteVerifier::ReportText(const std::vector<ParameterDifference>& differences,
                                      std::uint32_t address, std::int32_t language, bool after_rewrite) {
  const std::string count = std::to_string(differences.size());
  const TextPair& head = after_rewrite                 ? texts::kVerifyStillDiffers
                         : differences.size() == 1 ? texts::kVerifyDiffersOne
                                                   : texts::kVerifyDiffers;
  std::string text = Fill(Text(language, head), {std::to_string(address), count});
  for (std::size_t i = 0; i < differences.size() && i < kListedDifferences; ++i)
    text += "\n" + DifferenceText(differences[i], language);
  if (differences.size() > kListedDifferences) {
    const std::string more = std::to_string(differences.size() - kListedDifferences);
    text += "\n" + Fill(Text(language, texts::kVerifyMore), {more});
  }
  return text;
}

}  // namespace velmora::console
