// The emulated line's YMODEM upload: the link's own sender on a thread of its
// own, taking turns with the console's thread (see emulated_link.h).
#include <algorithm>
#include <utility>

#include "emulated_link.h"

namespace velmora::testing {

// The sender's view of the line. It runs only while it holds the turn, so it
// touches the line without a lock. As on the link engine, what the device
// sends during an upload is the sender's alone: it never reaches the monitor.
class EmulatedLink::UploadLine final : public YmodemLine {
 public:
  explicit UploadLine(EmulatedLink& link) : link_(link) {}

  std::size_t Write(ByteView bytes) override {
    if (!link_.open_) return 0;
    link_.line_.Receive(bytes, link_.now_);
    return bytes.size();
  }
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    if (!link_.open_) return 0;
    link_.AdvanceTo(link_.now_);
    Bytes& inbound = link_.upload_inbound_;
    inbound.insert(inbound.end(), link_.arrived_.begin(), link_.arrived_.end());
    link_.arrived_.clear();
    const std::size_t n = std::min(buffer.size(), inbound.size());
    std::copy_n(inbound.begin(), n, buffer.begin());
    inbound.erase(inbound.begin(), inbound.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }
  bool Sleep(int milliseconds) override {
    return link_.SleepUntil(link_.now_ + milliseconds * sim::kMillis);
  }

 private:
  EmulatedLink& link_;
};

EmulatedLink::~EmulatedLink() {
  if (!upload_thread_.joinable()) return;
  {
    std::lock_guard lock(upload_mutex_);
    upload_stopping_ = true;
    upload_turn_ = UploadTurn::kSender;
  }
  upload_turn_changed_.notify_all();
  upload_thread_.join();
}

bool EmulatedLink::StartUpload(const std::string& path, std::uint8_t address, UploadKind kind) {
  if (IsUploading()) return false;
  if (!ymodem_.Load(path)) {
    upload_result_ = upload_result::kFileNotOpened;
    return false;
  }
  // A transaction on its way ends first; frames still queued wait for the upload.
  const sim::Micros console_now = clock_() * sim::kMillis;
  AdvanceTo(std::max(now_, console_now));
  TakeArrived();
  upload_inbound_.clear();
  upload_turn_ = UploadTurn::kSender;
  upload_thread_ = std::thread(&EmulatedLink::UploadThread, this, address, kind);
  {
    std::unique_lock lock(upload_mutex_);
    upload_turn_changed_.wait(lock, [&] { return upload_turn_ != UploadTurn::kSender; });
  }
  RunUploadUntil(console_now);
  return true;
}

bool EmulatedLink::IsUploading() const {
  auto& self = const_cast<EmulatedLink&>(*this);
  return self.RunUploadUntil(clock_() * sim::kMillis);
}

void EmulatedLink::CancelUpload() {
  if (IsUploading()) ymodem_.RequestCancel();
}

int EmulatedLink::UploadPercent() const { return ymodem_.Percent(); }

bool EmulatedLink::RunUploadUntil(sim::Micros until) {
  std::unique_lock lock(upload_mutex_);
  while (upload_turn_ == UploadTurn::kSleeping && upload_wake_ <= until) {
    upload_turn_ = UploadTurn::kSender;
    upload_turn_changed_.notify_all();
    upload_turn_changed_.wait(lock, [&] { return upload_turn_ != UploadTurn::kSender; });
  }
  if (upload_turn_ != UploadTurn::kDone) return upload_turn_ != UploadTurn::kIdle;
  upload_turn_ = UploadTurn::kIdle;
  lock.unlock();
  upload_thread_.join();
  // Frames queued meanwhile go out once the upload has let go of the line.
  busy_until_ = std::max(busy_until_, now_);
  free_at_ = std::max(free_at_, now_);
  return false;
}

void EmulatedLink::UploadThread(std::uint8_t address, UploadKind kind) {
  UploadLine line(*this);
  const int result = ymodem_.Upload(line, address, kind);
  std::lock_guard lock(upload_mutex_);
  upload_result_ = result;
  upload_turn_ = UploadTurn::kDone;
  upload_turn_changed_.notify_all();
}

bool EmulatedLink::SleepUntil(sim::Micros wake) {
  std::unique_lock lock(upload_mutex_);
  if (upload_stopping_) return false;
  upload_wake_ = wake;
  upload_turn_ = UploadTurn::kSleeping;
  upload_turn_changed_.notify_all();
  upload_turn_changed_.wait(lock, [&] { return upload_turn_ == UploadTurn::kSender; });
  if (upload_stopping_) return false;
  lock.unlock();
  AdvanceTo(wake);
  return true;
}

}  // namespace velmora::testing
