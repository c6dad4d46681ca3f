/*
 * Builds a hidden name beside the target: a dot, the name cut to kMaxNameInTemporary bytes,
 * kTemporaryMarker, and kTemporaryRandom characters from std::random_device.
 */
#include "platform/profile/temporary_name.h"

#include <random>

namespace velmora::profile {

std::string TemporaryName(std::string_view target_name) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::string random(kTemporaryRandom, 'x');
  for (char& c : random) c = kAlphabet[device() % (sizeof kAlphabet - 1)];
  return "." + std::string(target_name.substr(0, kMaxNameInTemporary)) + std::string(kTemporaryMarker) + random;
}

}  // namespace velmora::profile
