#pragma once
// "Verify after write" in the window: with the option on (the default) every
// write-all is a proven one (protocol/proven_write_all_job.h): written, read
// back, what differs rewritten once at design timing and read back again,
// all behind the one wait dialog. A device that then holds everything written
// gets "Verified" in its tip label; one that still differs, or could not be
// read back, a message box naming what differs by page and channel. Without
// the option the tip label says the write was not read back.

#include <cstdint>
#include <string>
#include <vector>

#include "model/record_comparison.h"
#include "protocol/flows.h"
#include "console/services/page_context.h"

namespace velmora::console {

class WriteVerifier {
 public:
  WriteVerifier(PageContext& ctx, protocol::Flows& flows) : ctx_(ctx), flows_(flows) {}

  // Every end of the transfer sequence. True when this class reported the end
  // itself (the usual failure text must not be shown as well).
  bool OnSequenceEnded(protocol::SequenceKind kind, bool failed);

  static constexpr std::size_t kListedDifferences = 20;  // the rest are counted

  // The message box's text: a head line, then the differences.
  static std::string ReportText(const std::vector<ParameterDifference>& differences,
                                std::uint32_t address, std::int32_t language, bool after_rewrite = false);

 private:
  void RefreshAfterWrite();

  PageContext& ctx_;
  protocol::Flows& flows_;
};

}  // namespace velmora::console
