#pragma once
// The copy between devices from the Option menu: CopyDialog picks the source
// and the destinations; then, after the refusals (model/copy_parameters.h),
// each destination in ascending address order gets the source's processing
// parameters in its record (CopyParameters) and one write-all behind the
// "Synchronize" wait dialog, its tip label saying so meanwhile. A destination
// never read from its device is read first: a write-all sends the whole
// record, and only a record read from its device keeps that device's matrix.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace velmora::protocol {
class Flows;
}

namespace velmora::console {

class NotifyTable;
class PageContext;
class SequenceWait;

class CopyCommand {
 public:
  struct Hooks {
    // Shows every page from the current device again.
    std::function<void()> refresh_pages;
    // Waits, once the write has started, until the transfer sequence is done,
    // showing `text`; false when the program is quitting. Empty: the wait dialog.
    std::function<bool(const std::string& text)> wait;
  };
  CopyCommand(PageContext& context, protocol::Flows& flows, SequenceWait& transfer_wait, Hooks hooks);
  void Bind(NotifyTable& table);

  void OnCopyMenu();
  // The copy the dialog asked for, refusals first.
  void Copy(std::int32_t source, const std::set<std::int32_t>& destinations);

 private:
  // Shows the transfer wait, runs `start` and waits until the sequence is done;
  // false when the user cancelled it, no dialog could be shown (nothing started)
  // or the program quits.
  bool Wait(const std::string& text, const std::function<void()>& start);
  enum class ReadResult { kRead, kFailed, kStopped };
  // Reads a destination never read before it is written.
  ReadResult ReadFirst(std::uint32_t address);

  PageContext& ctx_;
  protocol::Flows& flows_;
  SequenceWait& transfer_wait_;
  Hooks hooks_;
};

}  // namespace velmora::console
