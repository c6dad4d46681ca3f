#pragma once
// A read or a write of a whole device run behind the "Synchronize" wait dialog,
// as a page starts one: the device tree reads a device on its first selection.
// The command that runs it (commands/sequence_wait.h) implements this, so that
// a page depends on the wait and not on the commands above it.
//
// User-interface thread only.

#include <functional>
#include <string>

namespace velmora::console {

class TransferWait {
 public:
  virtual ~TransferWait() = default;

  enum class Outcome {
    kSucceeded,
    kFailed,
    kCancelled,  // by the user (or by the window closing)
    kNotShown,   // the dialog could not be shown: nothing was started
    kQuitting,   // the main window went while it waited
  };

  // Shows the dialog with `text`, calls `start` (which starts the sequence) and
  // waits for its end.
  virtual Outcome Run(const std::string& text, const std::function<void()>& start) = 0;
};

}  // namespace velmora::console
