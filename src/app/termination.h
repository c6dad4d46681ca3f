#pragma once
// The console being ended without a question: SIGTERM (a shutdown, `kill`),
// SIGHUP (the terminal or the session gone) and SIGINT (Ctrl-C where it was
// started). The signal only writes a byte to a pipe; the user-interface thread
// sees it in its event loop and runs `ending` there, where it may touch the
// window (keep the unsaved work) and end the message loop.
//
// One at a time per process; user-interface thread only.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace velmora {

class TerminationWatch {
 public:
  explicit TerminationWatch(std::function<void(int signal)> ending);
  ~TerminationWatch();
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

  // False when the pipe could not be made (the signals then keep their defaults).
  bool installed() const { return notifier_ != nullptr; }

 private:
  void Arrived();

  std::function<void(int)> ending_;
  std::unique_ptr<QSocketNotifier> notifier_;
  int read_fd_ = -1;
};

}  // namespace velmora
