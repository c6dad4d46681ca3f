/*
 * Turns open errors into short texts for the user; only a busy result with a known holder gets its
 * own wording.
 */
#include "platform/serial/port.h"

namespace velmora {

const char* DescribePortError(PortError error) {
  switch (error) {
    case PortError::kNone: return "no error";
    case PortError::kAlreadyOpen: return "a port is open already";
    case PortError::kNoName: return "no port name given";
    case PortError::kNoSuchPort: return "no such port";
    case PortError::kPermissionDenied:
      return "permission denied (join the dialout group and log in again)";
    case PortError::kBusy: return "busy (held by another program)";
    case PortError::kNotASerialPort: return "not a serial port";
    case PortError::kUnsupportedBaud: return "baud rate not supported";
    case PortError::kUnreachable: return "no connection to the network line (refused or timed out)";
    case PortError::kOther: break;
  }
  // kOther, and any value outside the listed cases, ends up here.
  return "cannot be opened";
}

std::string DescribeOpenResult(const OpenResult& result) {
  // Without a holder, a busy port falls back to the plain "busy (held by another program)".
  if (result.error == PortError::kBusy && !result.holder.empty())
    return "busy (held by " + result.holder + ")";
  return DescribePortError(result.error);
}

}  // namespace velmora
