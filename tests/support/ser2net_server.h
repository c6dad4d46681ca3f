#pragma once
// Debian's ser2net in front of a serial line (the emulator's pseudo-terminal),
// started by a test or a benchmark on a free TCP port of 127.0.0.1 and stopped
// again: a real serial device server, in raw mode (tcp://) or in Telnet COM port
// control mode (rfc2217://).

#include <string>
#include <sys/types.h>

#include "scratch_dir.h"

namespace velmora::testing {

class Ser2netServer {
 public:
  enum class Mode { kRaw, kTelnet };

  // The ser2net program, or empty when it is not installed.
  static std::string Program();

  // Starts ser2net and waits until it listens (at most 5 s); ok() tells.
  Ser2netServer(const std::string& tty, Mode mode);
  ~Ser2netServer();
  Ser2netServer(const Ser2netServer&) = delete;
  Ser2netServer& operator=(const Ser2netServer&) = delete;

  bool ok() const { return pid_ > 0 && error_.empty(); }
  const std::string& error() const { return error_; }
  // "tcp://127.0.0.1:N" or "rfc2217://127.0.0.1:N".
  std::string PortName() const;
  // Ends ser2net (SIGTERM) and waits for it: every connection through it drops.
  void Stop();

 private:
  Mode mode_;
  int port_ = 0;
  pid_t pid_ = -1;
  ScratchDir dir_{"ser2net"};  // its configuration, pid file and log
  std::string error_;
};

}  // namespace velmora::testing
