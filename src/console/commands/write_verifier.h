#pragma once
// "Verify after write" in the window: when the option is on, every write-all
// that ends without failure (a parameter file loaded, a device copied) is
// followed at once by a read-back of the same device into a record of its own,
// so that the wait dialog watching the sequence stays up until it is checked.
// The differences then come in a message box by page and channel; a device
// that holds everything written gets "Verified" in its tip label.

#include <cstdint>
#include <string>
#include <vector>

#include "model/record_comparison.h"
#include "protocol/flows.h"
#include "console/window/page_context.h"

namespace velmora::console {

class WriteVerifier {
 public:
  WriteVerifier(PageContext& ctx, protocol::Flows& flows) : ctx_(ctx), flows_(flows) {}

  // The next write-all is read back whatever the option says (`on` false
  // takes that back); used once, by the write-all that ends next.
  void VerifyNextWriteAll(bool on = true) { verify_next_ = on; }

  // Every end of the transfer sequence. True when it was the read-back's end,
  // which this class reports itself (the usual read failure must not be shown).
  bool OnSequenceEnded(protocol::SequenceKind kind, bool failed);

  static constexpr std::size_t kListedDifferences = 20;  // the rest are counted

  // The message box's text: a head line, then the differences.
  static std::string ReportText(const std::vector<ParameterDifference>& differences,
                                std::uint32_t address, std::int32_t language);

 private:
  PageContext& ctx_;
  protocol::Flows& flows_;
  std::uint32_t reading_back_ = 0;  // the address being read back, 0 when none
  bool verify_next_ = false;
};

}  // namespace velmora::console
