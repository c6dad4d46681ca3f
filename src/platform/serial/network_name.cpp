/*
 * Recognises and splits the network port names. The scheme prefix is matched without regard to
 * case, one trailing slash is dropped, and the host is taken either from brackets or from before
 * the last colon; the port must be a plain decimal number from 1 to 65535.
 */
#include "platform/serial/network_name.h"

#include <cctype>

namespace velmora {
namespace {

constexpr std::string_view kTcpPrefix = "tcp://";
constexpr std::string_view kRfc2217Prefix = "rfc2217://";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

std::optional<int> ParsePortNumber(std::string_view digits) {
  // At most five digits keeps `value` below 100000, so the sum cannot overflow; "04001" gives
  // 4001, while "0" and "65536" fail the range test.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

}  // namespace

bool IsNetworkPortName(std::string_view name) {
  return StartsWithNoCase(name, kTcpPrefix) || StartsWithNoCase(name, kRfc2217Prefix);
}

std::optional<NetworkAddress> ParseNetworkPortName(std::string_view name) {
  NetworkAddress address;
  std::string_view rest;
  if (StartsWithNoCase(name, kTcpPrefix)) {
    address.scheme = NetworkAddress::Scheme::kTcp;
    rest = name.substr(kTcpPrefix.size());
  } else if (StartsWithNoCase(name, kRfc2217Prefix)) {
    address.scheme = NetworkAddress::Scheme::kRfc2217;
    rest = name.substr(kRfc2217Prefix.size());
  } else {
    return std::nullopt;
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);  // "tcp://host:4001/"

  std::string_view host, port;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    // The bracketed form needs a colon right after "]": "[::1]:4001" gives host "::1" and port
    // "4001", while "[::1]" or "[::1]4001" is rejected.
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
      return std::nullopt;
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
  } else {
    // The last colon splits the rest, so "host:4001" gives "host" and "4001"; "::1:4001" leaves
    // colons in the host and is rejected below.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) return std::nullopt;  // IPv6 needs brackets
  }
  if (host.empty() || host.find_first_of("/@ \t") != std::string_view::npos) return std::nullopt;
  const std::optional<int> number = ParsePortNumber(port);
  if (!number) return std::nullopt;
  address.host = std::string(host);
  address.port = *number;
  return address;
}

}  // namespace velmora
