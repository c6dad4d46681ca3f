/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call on the Qt event loop. The handler writes the signal
 * number as one byte into a nonblocking pipe. A QSocketNotifier on the read end calls Arrived,
 * which drains the pipe and hands the last signal to `ending`, then disables itself. The write end
 * is kept in one process-wide atomic, so only one watch can be live at a time.
 */
#include "app/termination.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace velmora {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end, for the handler: async-signal-safe use only.
std::atomic<int> g_write_fd{-1};

void OnSignal(int signal) {
  const int fd = g_write_fd.load();
  if (fd < 0) return;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // write may change errno, which the interrupted code could be reading, so errno is saved and
  // restored.
  const int saved = errno;
  [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void(int)> ending) : ending_(std::move(ending)) {
  int fds[2];
  // If this fails, no handler is installed and notifier_ stays null, which installed() reports.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  g_write_fd = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(read_fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Arrived(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TerminationWatch::~TerminationWatch() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
  notifier_.reset();
  // The write end is taken out of the atomic before it is closed, so a late handler call reads -1
  // and writes nothing.
  const int write_fd = g_write_fd.exchange(-1);
  if (write_fd >= 0) ::close(write_fd);
  if (read_fd_ >= 0) ::close(read_fd_);
}

void TerminationWatch::Arrived() {
  unsigned char byte = 0;
  int last = 0;
  while (::read(read_fd_, &byte, 1) == 1) last = byte;
  if (last == 0) return;
  // A second signal while the work is kept changes nothing: the first one ends it.
  notifier_->setEnabled(false);
  if (ending_) ending_(last);
}

}  // namespace velmora
