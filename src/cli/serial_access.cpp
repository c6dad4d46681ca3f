/*
 * Gives the CLI its port: an AnyPort behind the Port interface.
 */
#include "cli/serial_access.h"

#include "platform/serial/any_port.h"

namespace velmora::cli {

std::unique_ptr<Port> MakeSerialPort() { return std::make_unique<AnyPort>(); }

}  // namespace velmora::cli
