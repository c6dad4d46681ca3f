#pragma once
// The outcome of a file operation, with the reason for a person when it failed.

#include <string>
#include <utility>

namespace velmora::profile {

struct Status {
  bool ok = true;
  std::string reason;  // empty when ok

  static Status Ok() { return {}; }
  static Status Fail(std::string why) { return {false, std::move(why)}; }
};

}  // namespace velmora::profile
