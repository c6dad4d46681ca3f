// velmora-bench-link: timed scenarios of the link engine over a pseudo-terminal.
//   1. one transaction against a device that answers at once, per reply-wait class;
//   2. a 300,000-byte YMODEM upload into lrzsz's rb.
// --quick: 3 transactions per class and a 20,000-byte upload.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "link/uart.h"
#include "platform/serial/serial_port.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Opens a pseudo-terminal master, grants and unlocks it, and keeps the slave's path for the engine
// to open. Any failure ends the process with status 1.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) || unlockpt(master)) {
      std::perror("posix_openpt");
      std::exit(1);
    }
    slave = ptsname(master);
  }
  ~Pty() { ::close(master); }
};

// Answers every request frame at once with a reply of the same address and
// opcode that repeats the request's payload (its index bytes) where the request
// had it, as devices do: the engine takes only a reply that echoes its request.
class PromptDevice {
 public:
  // thread_ is declared after master_, last_request_ and running_, so all three are initialised
  // before Run starts on the new thread.
  explicit PromptDevice(int master) : master_(master), thread_([this] { Run(); }) {}
  // When the last request arrived, as seen by the device.
  Clock::time_point last_request() const { return Clock::time_point(Clock::duration(last_request_.load())); }
  // Run polls with a 5 ms timeout, so clearing running_ stops the loop within about one poll and
  // join does not hang.
  ~PromptDevice() {
    running_ = false;
    thread_.join();
  }

 private:
  void Run() {
    Bytes pending;
    std::uint8_t buffer[512];
    while (running_) {
      pollfd p{master_, POLLIN, 0};
      // A timeout or a poll error just loops back so that running_ is checked again.
      if (::poll(&p, 1, 5) <= 0) continue;
      // Events other than POLLIN, such as a hang-up, make poll return at once; the sleep keeps the
      // loop from spinning on them.
      if (!(p.revents & POLLIN)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      pending.insert(pending.end(), buffer, buffer + n);
      // Byte 1 holds the frame's total length, so each complete frame in the buffer is handled and
      // a partial one waits for more bytes. A bad header or a too-short length drops a single
      // byte, and the scan resynchronises.
      while (pending.size() >= 2 && pending[1] <= pending.size()) {
        if (pending[0] != kFrameHeader || pending[1] < kMinFrameLength) {
          pending.erase(pending.begin());
          continue;
        }
        // The payload runs from after the opcode up to the frame's final byte, excluding it. It is
        // zero-padded to 4 bytes, so a one-byte index i becomes {i, 0, 0, 0}.
        Bytes payload(pending.begin() + kOffOpcode + 1, pending.begin() + pending[1] - 1);
        if (payload.size() < 4) payload.resize(4, 0);
        const Bytes reply =
            CommandFrame(FrameClass::kReply, pending[kOffAddress], pending[kOffOpcode]).Raw(payload).Finish();
        pending.erase(pending.begin(), pending.begin() + pending[1]);
        // Stored as steady_clock ticks in an atomic so the bench thread can read it without a
        // lock. It is taken before the write, so "line" time includes the reply's trip back.
        last_request_ = Clock::now().time_since_epoch().count();
        // A failed write ends the thread; the destructor still joins it.
        if (::write(master_, reply.data(), reply.size()) < 0) return;
      }
    }
  }
  int master_;
  std::atomic<Clock::rep> last_request_{0};
  std::atomic<bool> running_{true};
  std::thread thread_;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr const char* kProgram = "velmora-bench-link";

// For each reply-wait class, sends runs requests one at a time and waits up to 2 s for each reply.
// Both timings are sorted, and index size/2 serves as the median: index 1 for 3 runs, index 10 for
// 20 runs.
void BenchTransactions(int runs) {
  Pty pty;
  PromptDevice device(pty.master);
  CUart uart(std::make_unique<CSerialPort>());
  if (!uart.Open(pty.slave, 115200)) bench::Fail(kProgram, "cannot open " + pty.slave);
  std::printf("one transaction, device answering at once, %d runs each\n"
              "  (line: request on the wire to reply on the ReplyQueue; queued: Enqueue to reply,\n"
              "   which adds the wait for the send loop's next cycle; goal: line median within the reply wait)\n",
              runs);
  struct Kind { std::uint8_t opcode; int expected_ms; };
  for (const Kind kind : {Kind{0xD0, CUart::kReplyWaitMs}, Kind{0x81, CUart::kReplyWaitLongMs},
                          Kind{0xD6, CUart::kReplyWaitShortMs}}) {
    std::vector<double> line, queued;
    for (int i = 0; i < runs; ++i) {
      // The index byte i makes each request distinct, so the echoed reply matches only its own
      // request.
      const Bytes frame = CommandFrame(FrameClass::kRequest, 1, kind.opcode).Byte(static_cast<std::uint8_t>(i)).Finish();
      const auto start = Clock::now();
      uart.Enqueue(frame);
      std::optional<Bytes> reply;
      // The transaction ends within two attempts of its reply wait.
      if (!bench::WaitFor([&] { return (reply = uart.PopReply()).has_value(); }, std::chrono::seconds(2))) {
        char what[96];
        std::snprintf(what, sizeof what, "no reply to opcode 0x%02X within 2 s", kind.opcode);
        bench::Fail(kProgram, what);
      }
      const auto end = Clock::now();
      queued.push_back(Ms(end - start));
      // Measured from the device's last request, so this excludes the time the request waited in
      // the queue for the send loop.
      line.push_back(Ms(end - device.last_request()));
    }
    std::sort(line.begin(), line.end());
    std::sort(queued.begin(), queued.end());
    std::printf("  opcode 0x%02X (wait %3d ms): line min %6.1f median %6.1f max %6.1f ms;"
                " queued median %6.1f ms (goal: line median <= %d ms)\n",
                kind.opcode, kind.expected_ms, line.front(), line[line.size() / 2], line.back(),
                queued[queued.size() / 2], kind.expected_ms);
  }
}

void BenchUpload(std::size_t size) {
  // The process id in the name keeps runs that overlap from sharing a directory.
  const fs::path dir = fs::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "out");
  {
    std::ofstream out(dir / "image.bin", std::ios::binary);
    // Only the low 8 bits of i * 31 are kept: for example, i = 9 gives 279, which is written as
    // 23.
    for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 31));
  }
  Pty pty;
  CUart uart(std::make_unique<CSerialPort>());
  if (!uart.Open(pty.slave, 115200)) bench::Fail(kProgram, "cannot open " + pty.slave);

  // The child becomes rb. Its stdin and stdout go to the pty master and its stderr to /dev/null.
  // It runs inside out/, so the received file lands there. It exits 126 if chdir fails and 127 if
  // exec fails.
  const pid_t rb = ::fork();
  if (rb == 0) {
    if (::chdir((dir / "out").c_str()) != 0) ::_exit(126);
    ::dup2(pty.master, 0);
    ::dup2(pty.master, 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execlp("rb", "rb", "--ymodem", "-b", "-y", "-q", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto start = Clock::now();
  uart.StartUpload((dir / "image.bin").string(), 1, UploadKind::kFirmware);
  // Progress as the window reads it; the first data block marks the end of the
  // hand-shake (mode command, 200 ms settle, 'C', block 0).
  Clock::time_point first_block{};
  // 115200 baud carries about 11 KiB/s; four times the line time, and the hand-shake, bound it.
  const auto limit = std::chrono::milliseconds(5000 + size * 4 * 10 * 1000 / 115200);
  // For 300,000 bytes, 300000 × 40000 / 115200 = 104166 ms, and adding 5000 gives a limit of
  // 109166 ms. The predicate is polled every 1 ms.
  const bool ended = bench::WaitFor(
      [&] {
        if (first_block == Clock::time_point{} && uart.UploadPercent() > 0) first_block = Clock::now();
        return !uart.IsUploading();
      },
      std::chrono::duration_cast<std::chrono::milliseconds>(limit), std::chrono::milliseconds(1));
  // On a timeout, rb is killed and reaped and the directory is removed before failing.
  if (!ended) {
    ::kill(rb, SIGTERM);
    ::waitpid(rb, nullptr, 0);
    fs::remove_all(dir);
    bench::Fail(kProgram, "the upload did not end within " + std::to_string(limit.count() / 1000) + " s");
  }
  const auto end = Clock::now();
  const double ms = Ms(end - start);
  const double data_ms = Ms(end - first_block);
  ::kill(rb, SIGTERM);
  ::waitpid(rb, nullptr, 0);
  // Checks only that the file exists and has the right size, not its contents.
  const bool same = fs::exists(dir / "out" / "image.bin") && fs::file_size(dir / "out" / "image.bin") == size;
  // Counts 1024-byte blocks, rounded up: 300,000 bytes gives 293 blocks and 20,000 gives 20.
  const double blocks = std::ceil(size / 1024.0);
  std::printf("upload of %zu bytes into rb over a pty: result %d, %s\n"
              "  total %.0f ms (%.1f KiB/s); hand-shake %.0f ms; data blocks %.1f KiB/s, %.1f ms per block\n"
              "  (goal: the line's 11.25 KiB/s at 115200 baud, less the blocks' framing)\n",
              size, uart.upload_result(), same ? "arrived whole" : "NOT ARRIVED", ms,
              size / 1024.0 / (ms / 1000.0), ms - data_ms, size / 1024.0 / (data_ms / 1000.0),
              data_ms / blocks);
  fs::remove_all(dir);
  if (!same) bench::Fail(kProgram, "the image did not arrive whole");
}

}  // namespace

int main(int argc, char** argv) {
  // Line buffering shows each result line at once, even when stdout is a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bench::Options options = bench::ParseOptions(argc, argv);
  // Bounds the whole run at 60 s with --quick and 300 s otherwise; Phase names each stage as it
  // begins.
  bench::Watchdog watchdog(kProgram, std::chrono::seconds(options.quick ? 60 : 300));
  watchdog.Phase("transactions");
  BenchTransactions(options.quick ? 3 : 20);
  watchdog.Phase("upload into rb");
  BenchUpload(options.quick ? 20000 : 300000);
  return 0;
}
