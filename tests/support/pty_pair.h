#pragma once
// A pseudo-terminal pair for tests: the test holds the master, the code under
// test opens the slave by its path, as it would open /dev/ttyUSB0.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::testing {

class PtyPair {
 public:
  PtyPair();  // ok() is false when the machine has no pseudo-terminal to give
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0 && !slave_path_.empty(); }
  const std::string& slave_path() const { return slave_path_; }
  int master() const { return master_; }  // tcgetattr on it reports the slave's settings

  // Closes the master: the slave side sees a hang-up, like a pulled adapter.
  void CloseMaster();

  bool WriteMaster(const std::vector<std::uint8_t>& bytes);
  // Discards what the slave has written so far.
  void Drain();
  // Reads from the master until `count` bytes have come or `timeout` has passed.
  std::vector<std::uint8_t> ReadMaster(std::size_t count,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  int master_ = -1;
  std::string slave_path_;
};

}  // namespace velmora::testing
