#pragma once
// The link engine's view of a serial line: open, close, read what has arrived,
// write with a time-out. The termios port is one implementation; tests may use a
// scripted fake, and a network transport to a serial device server can be another.
//
// Threads: Open and Close run on the user-interface thread; Read and Write run on
// the link engine's threads under the engine's queue lock. IsOpen may be called
// from any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace velmora {

enum class PortError {
  kNone,
  kAlreadyOpen,       // a port is open already; nothing was changed
  kNoName,            // empty name
  kNoSuchPort,        // the device does not exist
  kPermissionDenied,  // the user may not open it (not in the dialout group)
  kBusy,              // held by another program or another of our ports
  kNotASerialPort,    // the line settings could not be applied
  kUnsupportedBaud,   // not one of the standard rates the port can be set to
  kUnreachable,       // a network line: nobody answered at the address in time
  kOther,
};

// A short text for the user, such as "busy (held by another program)".
const char* DescribePortError(PortError error);

struct OpenResult {
  OpenResult() = default;
  OpenResult(PortError error, int system_errno, std::string holder = {})
      : error(error), system_errno(system_errno), holder(std::move(holder)) {}

  PortError error = PortError::kNone;
  int system_errno = 0;  // kept apart for diagnostics
  std::string holder;    // for kBusy: who holds the port, "velmora, PID 4711", when found
  explicit operator bool() const { return error == PortError::kNone; }
};

// The text for the user, naming the holder of a busy port when it is known:
// "busy (held by velmora, PID 4711)".
std::string DescribeOpenResult(const OpenResult& result);

// What a read found. kRemoved is reported once, when the adapter goes away; the
// port is closed at that moment.
struct ReadResult {
  std::size_t count = 0;
  bool removed = false;
};

// Opening and closing a line: what the port selection needs. The link engine
// offers it over its port (so that every open and close goes through the engine's
// lock), and a bare port offers it too.
class PortControl {
 public:
  virtual ~PortControl() = default;

  virtual OpenResult Open(const std::string& name, int baud) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

class Port : public PortControl {
 public:

  // Returns at once with whatever has arrived (possibly nothing).
  virtual ReadResult Read(std::span<std::uint8_t> buffer) = 0;

  // Writes within the write time-out (1000 ms); returns the number of bytes written.
  virtual std::size_t Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace velmora
