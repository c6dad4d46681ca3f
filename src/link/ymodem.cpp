#include "link/ymodem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "link/crc16.h"

namespace velmora {

namespace {
constexpr std::uint8_t kSoh = 0x01;
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kReady = 0x43;  // 'C': ready for CRC blocks
constexpr std::uint8_t kFill = 0x1A;
constexpr std::size_t kReadChunk = 128;

constexpr std::uint8_t kOpcodeBeginFirmwareUpload = 0xD0;
constexpr std::uint8_t kOpcodeBeginParameterUpload = 0xD6;

void AppendCrc(Bytes& block, ByteView data) {
  const std::uint16_t crc = Crc16(data);
  block.push_back(static_cast<std::uint8_t>(crc >> 8));
  block.push_back(static_cast<std::uint8_t>(crc & 0xFF));
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

Ymodem::~Ymodem() { Reset(); }

int Ymodem::Percent() const {
  const std::uint64_t size = file_size();
  if (size == 0) return 0;
  const std::uint64_t percent = static_cast<std::uint64_t>(blocks_sent()) * kDataBlock * 100 / size;
  return static_cast<int>(std::min<std::uint64_t>(percent, 100));
}

bool Ymodem::Load(const std::string& path) {
  Reset();
  cancel_requested_ = false;
  // Opened without waiting: a pipe nobody writes to must not hold the upload.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat before {};
  struct stat after {};
  if (fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) ||
      static_cast<unsigned long long>(before.st_size) > kMaxImageBytes) {
    const bool regular = S_ISREG(before.st_mode);
    ::close(fd);
    errno = regular ? EFBIG : EINVAL;
    return false;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    return false;
  }
  Bytes image(static_cast<std::size_t>(before.st_size));
  const bool ok = std::fread(image.data(), 1, image.size(), file) == image.size() && std::fgetc(file) == EOF &&
                  fstat(fileno(file), &after) == 0 && after.st_size == before.st_size &&
                  after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
  std::fclose(file);
  if (!ok) return false;
  image_ = std::move(image);
  loaded_ = true;
  file_name_ = BaseName(path);
  file_size_ = static_cast<std::uint32_t>(image_.size());
  block_counter_ = 0;
  return true;
}

void Ymodem::Reset() {
  image_.clear();
  image_.shrink_to_fit();
  loaded_ = false;
  file_name_.clear();
  file_size_ = 0;
  block_counter_ = 0;
}

Bytes Ymodem::MakeBlock0(const std::string& name, std::uint32_t size) {
  std::array<std::uint8_t, kBlock0Data> data{};
  std::size_t at = 0;
  if (name.size() < kBlock0Data) {
    std::memcpy(data.data(), name.data(), name.size());
    at = name.size() + 1;  // the zero byte after the name
  }
  const std::string size_text = std::to_string(size);
  if (at + size_text.size() <= kBlock0Data)
    std::memcpy(data.data() + at, size_text.data(), size_text.size());

  Bytes block{kSoh, 0x00, 0xFF};
  block.insert(block.end(), data.begin(), data.end());
  AppendCrc(block, data);
  return block;
}

Bytes Ymodem::MakeDataBlock(std::uint32_t number, ByteView data) {
  std::array<std::uint8_t, kDataBlock> payload;
  payload.fill(kFill);
  std::copy_n(data.begin(), std::min(data.size(), kDataBlock), payload.begin());
  const auto n = static_cast<std::uint8_t>(number & 0xFF);
  Bytes block{kStx, n, static_cast<std::uint8_t>(0xFF - n)};
  block.insert(block.end(), payload.begin(), payload.end());
  AppendCrc(block, payload);
  return block;
}

bool Ymodem::WriteAll(YmodemLine& line, ByteView bytes) {
  return line.Write(bytes) == bytes.size();
}

int Ymodem::StoppedBy(int failure) const {
  return cancel_requested_ ? upload_result::kCancelled : failure;
}

bool Ymodem::Pause(YmodemLine& line, int milliseconds) {
  if (!line.Sleep(milliseconds)) stopping_ = true;
  return !stopping_;
}

bool Ymodem::WaitForByte(YmodemLine& line, std::uint8_t key) {
  std::array<std::uint8_t, kReadChunk> buffer;
  for (int poll = 0; poll < kWaitPolls && !cancel_requested_; ++poll) {
    const std::size_t n = line.Read(buffer);
    pending_.insert(pending_.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    // The pause comes before the answer is acted on, even when the key is there:
    // receivers such as lrzsz's rb purge their input just after sending ACK, and a
    // block sent at once could be thrown away.
    const bool stopping = !Pause(line, kWaitPollMs);
    const auto found = std::find(pending_.begin(), pending_.end(), key);
    if (found != pending_.end()) {
      pending_.erase(pending_.begin(), found + 1);
      return true;
    }
    pending_.clear();
    if (stopping) return false;
  }
  return false;
}

Ymodem::Answer Ymodem::AwaitAnswer(YmodemLine& line, bool ready_asks_again, Stage stage) {
  std::array<std::uint8_t, kReadChunk> buffer;
  bool cancel_seen = false;
  int ready_seen_at = -1;
  int cancel_noted_at = -1;
  for (int poll = 0; poll < kWaitPolls; ++poll) {
    if (stage == Stage::kBeforeEot && cancel_requested_) {
      if (cancel_noted_at < 0) cancel_noted_at = poll;
      if (poll - cancel_noted_at >= kCancelGracePolls) return Answer::kSilent;
    }
    const std::size_t n = line.Read(buffer);
    pending_.insert(pending_.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    // Paused before acting, as in WaitForByte: a receiver purges its input
    // just after it answers.
    const bool stopping = !Pause(line, kWaitPollMs);
    std::size_t used = 0;
    std::optional<Answer> answer;
    while (used < pending_.size() && !answer) {
      const std::uint8_t b = pending_[used++];
      if (b == kAck) answer = Answer::kAck;
      else if (b == kNak) answer = Answer::kNak;
      else if (b == kCan && cancel_seen) answer = Answer::kCancelled;
      else if (b == kReady && ready_asks_again && ready_seen_at < 0) ready_seen_at = poll;
      cancel_seen = b == kCan;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    if (answer) return *answer;
    if (ready_seen_at >= 0 && poll - ready_seen_at >= kReadyAsNakPolls) return Answer::kNak;
    if (stopping) return Answer::kSilent;
  }
  return Answer::kSilent;
}

void Ymodem::DiscardStaleAnswers(YmodemLine& line) {
  std::array<std::uint8_t, kReadChunk> buffer;
  for (int read = 0; read < 16 && line.Read(buffer) == buffer.size(); ++read) {
  }
  pending_.clear();
}

int Ymodem::SendUntilAcknowledged(YmodemLine& line, ByteView block, int not_written, bool ready_asks_again,
                                  Stage stage) {
  for (int sending = 0; sending <= kMaxResends; ++sending) {
    if (stage == Stage::kBeforeEot && cancel_requested_) return upload_result::kCancelled;
    DiscardStaleAnswers(line);
    if (!WriteAll(line, block)) return not_written;
    switch (AwaitAnswer(line, ready_asks_again, stage)) {
      case Answer::kAck: return upload_result::kSent;
      case Answer::kNak: continue;
      case Answer::kCancelled:
      case Answer::kSilent: return upload_result::kNoAck;
    }
  }
  return upload_result::kNoAck;  // refused every time: the line is too bad to carry it whole
}

void Ymodem::TellReceiverCancelled(YmodemLine& line) {
  const std::array<std::uint8_t, 2> cancel{kCan, kCan};
  std::array<std::uint8_t, kReadChunk> buffer;
  for (int sending = 0; sending < kCancelSendings; ++sending) {
    // What the receiver sent before it could see the cancel (its call for the
    // next block) asks nothing of it.
    DiscardStaleAnswers(line);
    if (!WriteAll(line, ByteView(cancel.data(), cancel.size()))) return;
    // Its last answers, its own CANs (rb answers a cancel with CANs and
    // backspaces): all dropped, so no frame reply is taken from them later.
    bool asks_again = false;
    for (int poll = 0; poll < kCancelQuietPolls; ++poll) {
      const std::size_t n = line.Read(buffer);
      asks_again = asks_again || std::any_of(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n),
                                             [](std::uint8_t b) { return b == kReady || b == kNak; });
      if (!Pause(line, kWaitPollMs)) return;
    }
    if (!asks_again) return;
  }
}

int Ymodem::Upload(YmodemLine& line, std::uint8_t address, UploadKind kind) {
  using namespace upload_result;
  pending_.clear();
  receiver_switched_ = false;
  stopping_ = false;
  const int result = cancel_requested_ ? kCancelled : Transfer(line, address, kind);
  // A receiver left waiting would take the frames that follow for blocks until
  // its own time-out; told, it goes back to answering them at once.
  if (result != kSent && receiver_switched_) {
    if (stopping_) {
      const std::array<std::uint8_t, 2> cancel{kCan, kCan};
      WriteAll(line, ByteView(cancel.data(), cancel.size()));
    } else if (result == kCancelled) {
      TellReceiverCancelled(line);
    }
  }
  Reset();
  pending_.clear();
  return result;
}

int Ymodem::Transfer(YmodemLine& line, std::uint8_t address, UploadKind kind) {
  using namespace upload_result;
  const std::uint8_t opcode =
      kind == UploadKind::kParameters ? kOpcodeBeginParameterUpload : kOpcodeBeginFirmwareUpload;
  receiver_switched_ = true;  // a part of the command may have reached it
  if (!WriteAll(line, CommandFrame(FrameClass::kWrite, address, opcode).Finish()))
    return kModeCommandFailed;

  Pause(line, kModeSettleMs);
  if (!WaitForByte(line, kReady)) return StoppedBy(kNoReadyByte);

  if (const int sent = SendUntilAcknowledged(line, MakeBlock0(file_name_, file_size_), kBlockNotWritten, true,
                                               Stage::kBeforeEot);
      sent != kSent)
    return StoppedBy(sent);
  if (!WaitForByte(line, kReady)) return StoppedBy(kNoReadyByte);

  std::array<std::uint8_t, kDataBlock> data;
  while (static_cast<std::uint64_t>(block_counter_) * kDataBlock < file_size_) {
    if (cancel_requested_) return kCancelled;  // before the block is counted: it never goes out
    const std::uint64_t offset = static_cast<std::uint64_t>(block_counter_) * kDataBlock;
    const std::size_t expected =
        static_cast<std::size_t>(std::min<std::uint64_t>(kDataBlock, file_size_ - offset));
    // Without an image nothing is sent as if it were complete: the device
    // would take a damaged image.
    if (!loaded_ || image_.size() < offset + expected) return kBlockNotWritten;
    std::copy_n(image_.begin() + static_cast<std::ptrdiff_t>(offset), expected, data.begin());
    const std::size_t got = expected;
    block_counter_ = block_counter_ + 1;
    if (const int sent = SendUntilAcknowledged(line, MakeDataBlock(block_counter_, ByteView(data.data(), got)),
                                               kBlockNotWritten, true, Stage::kBeforeEot);
        sent != kSent)
      return StoppedBy(sent);
  }

  // Some receivers refuse the first EOT on purpose, to be sure of it.
  const std::uint8_t eot = kEot;
  if (cancel_requested_) return kCancelled;
  return SendUntilAcknowledged(line, ByteView(&eot, 1), kEotNotWritten, false, Stage::kEot);
}

}  // namespace velmora
