/*
 * Reads --port and --baud into LineOptions and opens the link through the environment's open_link,
 * describing any failure on stderr.
 */
#include "cli/link_session.h"

#include <cstdio>
#include <cstring>

#include "cli/cli_environment.h"

namespace velmora::cli {

bool ReadLineOptions(const Args& args, LineOptions& options, std::string& error) {
  const auto port = args.value("port");
  // A missing or empty --port is an error.
  if (!port || port->empty()) {
    error = "--port is required";
    return false;
  }
  options.port = *port;
  // When --baud is absent, options.baud keeps the value it already had.
  if (const auto baud = args.value("baud")) {
    // Only rates from 50 to 4000000 are accepted.
    const auto value = ParseNumber(*baud, 50, 4000000);
    if (!value) {
      error = "--baud must be a rate such as 9600 or 115200, not '" + *baud + "'";
      return false;
    }
    options.baud = static_cast<int>(*value);
  }
  return true;
}

std::shared_ptr<DeviceLink> OpenLink(const LineOptions& options) {
  LinkOpening opening = Environment().open_link(options.port, options.baud);
  const OpenResult& opened = opening.result;
  // Opening fails when the result reports failure or no link came back. The system error text is
  // appended in brackets only when errno is nonzero, and the caller gets null.
  if (!opened || !opening.link) {
    std::fprintf(Err(), "velmora-cli: cannot open %s: %s", options.port.c_str(),
                 DescribeOpenResult(opened).c_str());
    if (opened.system_errno != 0) std::fprintf(Err(), " [%s]", std::strerror(opened.system_errno));
    std::fprintf(Err(), "\n");
    return nullptr;
  }
  return std::move(opening.link);
}

}  // namespace velmora::cli
