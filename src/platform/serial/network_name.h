#pragma once
// Port names that lead to a serial line over the network: "tcp://HOST:PORT" (raw
// bytes, as serial device servers and RS-485 gateways offer them) and
// "rfc2217://HOST:PORT" (Telnet with COM port control). HOST may be a name, an
// IPv4 address or an IPv6 address in brackets ("tcp://[::1]:4001").

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct NetworkAddress {
  enum class Scheme { kTcp, kRfc2217 };
  Scheme scheme = Scheme::kTcp;
  std::string host;  // without brackets
  int port = 0;      // 1..65535
};

// True when the name starts with one of the network schemes, whether or not the
// rest is well formed (such a name is never a device path).
bool IsNetworkPortName(std::string_view name);

// The address of a well-formed network name; nothing otherwise.
std::optional<NetworkAddress> ParseNetworkPortName(std::string_view name);

}  // namespace velmora
