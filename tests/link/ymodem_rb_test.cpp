// Uploads through the link engine into lrzsz's rb, a real YMODEM receiver,
// over a pseudo-terminal pair; and through a relay that damages chosen blocks
// on their way, as line noise does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "link/uart.h"
#include "pty_pair.h"
#include "scripted_peer.h"
#include "test_port.h"
#include "scratch_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedPeer;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// rb reading and writing `line` (a pty's master or slave), saving into `dir`.
class Receiver {
 public:
  Receiver(int line, const fs::path& dir) {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::dup2(line, 0);
      ::dup2(line, 1);
      const char* log = ::getenv("VELMORA_RB_LOG");  // rb's own account, when debugging
      const int err = ::open(log ? log : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      if (log) ::execlp("rb", "rb", "--ymodem", "-b", "-y", "-vv", static_cast<char*>(nullptr));
      ::execlp("rb", "rb", "--ymodem", "-b", "-y", "-q", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // rb waits for another file after the EOT; end it once the sender is done.
  ~Receiver() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Whether rb ended on its own within `limit` (its exit status in `status`).
  bool EndsWithin(std::chrono::milliseconds limit, int& status) {
    const bool ended = ScriptedPeer::WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (ended) pid_ = -1;
    return ended;
  }

 private:
  pid_t pid_ = -1;
};

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  std::uint32_t x = 12345;
  for (auto& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
  return bytes;
}

class UploadIntoRb : public ::testing::TestWithParam<std::size_t> {};

TEST_P(UploadIntoRb, FileArrivesByteIdentical) {
  testing::ScratchDir dir("rb");
  fs::create_directories(dir / "out");
  const Bytes content = Pattern(GetParam());
  const fs::path source = dir.path() / "image.bin";
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));

  testing::PtyPair pty;
  CUart uart(testing::MakeSerialPort());
  ASSERT_TRUE(uart.Open(pty.slave_path(), 115200));
  Receiver rb(pty.master(), dir.path() / "out");

  ASSERT_TRUE(uart.StartUpload(source.string(), 1, UploadKind::kFirmware));
  ASSERT_TRUE(ScriptedPeer::WaitUntil([&] { return !uart.IsUploading(); }, std::chrono::seconds(120)));
  ASSERT_EQ(uart.upload_result(), upload_result::kSent);
  EXPECT_EQ(ReadFile(dir.path() / "out" / "image.bin"), content);
}

// 300,000 bytes need 293 blocks: the block number wraps past 255.
INSTANTIATE_TEST_SUITE_P(Sizes, UploadIntoRb, ::testing::Values(0, 1, 1024, 1025, 300000));

// Carries the sender's bytes from one pty's master to another's, and the
// receiver's back, damaging the first `copies` sendings of chosen blocks:
// one byte of their data is flipped, so that their CRC fails as after a
// burst of noise. The sender's stream is cut into what it sends: the mode
// command, block 0 (SOH, 133 bytes), data blocks (STX, 1029 bytes), EOT.
class DamagingRelay {
 public:
  struct Damage {
    int block;   // 0 for block 0, n for data block n
    int copies;  // how many of its sendings are damaged
  };

  DamagingRelay(int sender_side, int receiver_side, std::vector<Damage> damage)
      : sender_(sender_side), receiver_(receiver_side), damage_(std::move(damage)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~DamagingRelay() {
    stop_ = true;
    thread_.join();
  }
  // How many times the sender sent data block n (or block 0).
  int sendings(int block) const {
    std::lock_guard lock(mutex_);
    const auto it = sendings_.find(block);
    return it == sendings_.end() ? 0 : it->second;
  }

 private:
  void Run() {
    Bytes stream;
    while (!stop_) {
      pollfd fds[2] = {{sender_, POLLIN, 0}, {receiver_, POLLIN, 0}};
      if (::poll(fds, 2, 10) <= 0) continue;
      std::uint8_t buffer[2048];
      if (fds[1].revents & POLLIN) {
        const ssize_t n = ::read(receiver_, buffer, sizeof buffer);
        if (n > 0) WriteAll(sender_, buffer, static_cast<std::size_t>(n));
      }
      if (fds[0].revents & POLLIN) {
        const ssize_t n = ::read(sender_, buffer, sizeof buffer);
        if (n > 0) stream.insert(stream.end(), buffer, buffer + n);
        ForwardWholeUnits(stream);
      }
    }
  }
  void ForwardWholeUnits(Bytes& stream) {
    while (!stream.empty()) {
      std::size_t size = 1;  // EOT, or a byte of no unit
      int block = -1;
      if (stream[0] == 0xA5) {
        if (stream.size() < 2) return;
        size = std::max<std::size_t>(stream[1], 1);
      } else if (stream[0] == 0x01) {
        size = 133;
        block = 0;
      } else if (stream[0] == 0x02) {
        size = 1029;
        if (stream.size() >= 2) block = stream[1];  // the files here stay below block 256
      }
      if (stream.size() < size) return;
      if (block >= 0) {
        std::lock_guard lock(mutex_);
        const int sending = ++sendings_[block];
        for (const Damage& d : damage_)
          if (d.block == block && sending <= d.copies) stream[3 + 100] ^= 0x20;
      }
      WriteAll(receiver_, stream.data(), size);
      stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
    }
  }
  static void WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd, bytes, size);
      if (n <= 0) return;
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
  }

  int sender_, receiver_;
  std::vector<Damage> damage_;
  mutable std::mutex mutex_;
  std::map<int, int> sendings_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The receiver's end of its pty, raw as a serial device's line, before rb
// has set it up: the mode command must not be echoed back.
int OpenRawSlave(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  termios mode{};
  ::tcgetattr(fd, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(fd, TCSANOW, &mode);
  return fd;
}

struct DamageCase {
  const char* damage;
  std::vector<DamagingRelay::Damage> blocks;
  int result;
  bool arrives_whole;
};

class UploadThroughNoise : public ::testing::TestWithParam<DamageCase> {};

// A damaged block is refused by rb and sent again; a block that cannot get
// through whole fails the upload, never passes for sent.
TEST_P(UploadThroughNoise, TheImageArrivesWholeOrTheUploadFails) {
  const DamageCase& c = GetParam();
  testing::ScratchDir dir("rb-noise");
  fs::create_directories(dir / "out");
  const Bytes content = Pattern(5000);  // block 0 and five data blocks
  const fs::path source = dir.path() / "image.bin";
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));

  testing::PtyPair sender_pty, receiver_pty;
  const int receiver_line = OpenRawSlave(receiver_pty.slave_path());
  ASSERT_GE(receiver_line, 0);
  CUart uart(testing::MakeSerialPort());
  ASSERT_TRUE(uart.Open(sender_pty.slave_path(), 115200));
  DamagingRelay relay(sender_pty.master(), receiver_pty.master(), c.blocks);
  Receiver rb(receiver_line, dir.path() / "out");

  ASSERT_TRUE(uart.StartUpload(source.string(), 1, UploadKind::kFirmware));
  ASSERT_TRUE(ScriptedPeer::WaitUntil([&] { return !uart.IsUploading(); }, std::chrono::seconds(120)));
  EXPECT_EQ(uart.upload_result(), c.result);
  const bool whole = ReadFile(dir.path() / "out" / "image.bin") == content;
  EXPECT_EQ(whole, c.arrives_whole);
  for (const DamagingRelay::Damage& d : c.blocks) {
    // Each damaged sending was answered with one more, up to ten more.
    if (c.arrives_whole) EXPECT_EQ(relay.sendings(d.block), d.copies + 1) << "block " << d.block;
    else EXPECT_LE(relay.sendings(d.block), 1 + Ymodem::kMaxResends) << "block " << d.block;
  }
  ::close(receiver_line);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, UploadThroughNoise,
    ::testing::Values(DamageCase{"one byte of data block 2", {{2, 1}}, upload_result::kSent, true},
                      DamageCase{"block 0 once", {{0, 1}}, upload_result::kSent, true},
                      DamageCase{"data block 3 three times running", {{3, 3}}, upload_result::kSent, true},
                      DamageCase{"blocks 1, 4 and 5 once each", {{1, 1}, {4, 1}, {5, 1}}, upload_result::kSent,
                                 true},
                      DamageCase{"data block 2 at every sending", {{2, 99}}, upload_result::kNoAck, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) {
      std::string name;
      for (const char* p = info.param.damage; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// A cancel reaches lrzsz's rb, a real receiver, between two blocks: rb
// gives up at once ("Sender Cancelled", a failure exit) instead of waiting for
// its own time-out, keeps no complete image, and the same open port carries
// the next upload whole.
TEST(UploadIntoRb, ACancelEndsTheReceiverAndTheLineCarriesTheNextUpload) {
  testing::ScratchDir dir("rb-cancel");
  fs::create_directories(dir / "out");
  const Bytes content = Pattern(400 * 1024);
  const fs::path source = dir.path() / "image.bin";
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));

  testing::PtyPair pty;
  CUart uart(testing::MakeSerialPort());
  ASSERT_TRUE(uart.Open(pty.slave_path(), 115200));
  {
    Receiver rb(pty.master(), dir.path() / "out");
    ASSERT_TRUE(uart.StartUpload(source.string(), 1, UploadKind::kFirmware));
    ASSERT_TRUE(ScriptedPeer::WaitUntil([&] { return uart.upload_blocks_sent() >= 20 || !uart.IsUploading(); },
                                        std::chrono::seconds(60)));
    ASSERT_TRUE(uart.IsUploading());
    uart.CancelUpload();
    ASSERT_TRUE(ScriptedPeer::WaitUntil([&] { return !uart.IsUploading(); }, std::chrono::seconds(30)));
    EXPECT_EQ(uart.upload_result(), upload_result::kCancelled);
    EXPECT_LT(uart.upload_blocks_sent(), 400u);
    int status = 0;
    // rb's own time-outs are ten seconds and more; told, it ends at once.
    ASSERT_TRUE(rb.EndsWithin(std::chrono::seconds(5), status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    EXPECT_NE(ReadFile(dir.path() / "out" / "image.bin"), content);
  }

  const Bytes next = Pattern(3000);
  const fs::path second = dir.path() / "second.bin";
  std::ofstream(second, std::ios::binary)
      .write(reinterpret_cast<const char*>(next.data()), static_cast<std::streamsize>(next.size()));
  Receiver rb(pty.master(), dir.path() / "out");
  ASSERT_TRUE(uart.StartUpload(second.string(), 1, UploadKind::kFirmware));
  ASSERT_TRUE(ScriptedPeer::WaitUntil([&] { return !uart.IsUploading(); }, std::chrono::seconds(60)));
  ASSERT_EQ(uart.upload_result(), upload_result::kSent);
  EXPECT_EQ(ReadFile(dir.path() / "out" / "second.bin"), next);
}

}  // namespace
}  // namespace velmora
