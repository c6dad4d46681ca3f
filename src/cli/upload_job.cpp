#include "cli/upload_job.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "cli/flow_session.h"
#include "model/firmware_target.h"

namespace velmora::cli {

namespace {
void OnInterrupt(int) { FlowSession::Interrupted() = true; }
}  // namespace

void CancelUploadOnInterrupt() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

int AwaitUpload(CUart& uart, const std::function<void(int percent)>& percent) {
  int shown = -1;
  bool cancelling = false;
  // The sender's own waits are bounded (15 s of silence at most, then the
  // cancel's few seconds), so this loop ends without a limit of its own.
  while (uart.IsUploading()) {
    if (FlowSession::Interrupted() && !cancelling) {
      cancelling = true;
      std::fprintf(stderr, "\nvelmora-cli: cancelling the upload (the device is told between two blocks)...\n");
      std::fflush(stderr);
      uart.CancelUpload();
    }
    const int now = uart.UploadPercent();
    if (now != shown && !cancelling && percent) percent(now);
    shown = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return uart.upload_result();
}

void SayUploadCancelled(bool parameter_image) {
  std::fprintf(stderr, "velmora-cli: interrupted; %s\n",
               parameter_image ? "the upload was cancelled and the device told (CAN CAN): it did not take the image"
                               : "the upload was cancelled and the device told (CAN CAN): it was not updated and "
                                 "stays in its boot loader until firmware is sent to it whole");
}

bool ImageReadable(const std::string& file) {
  Ymodem probe;
  if (probe.Load(file)) return true;
  std::fprintf(stderr, "velmora-cli: cannot read %s: %s\n", file.c_str(),
               errno ? std::strerror(errno) : "not a regular file, or it changed while being read");
  return false;
}

int RunUploadJob(CUart& uart, const std::string& file, std::uint8_t address, UploadKind kind,
                 std::int32_t language) {
  const bool parameters = kind == UploadKind::kParameters;
  if (!uart.StartUpload(file, address, kind)) {
    std::fprintf(stderr, "velmora-cli: cannot read %s\n", file.c_str());
    std::printf("%s\n", UploadResultText(parameters, upload_result::kFileNotOpened, language).c_str());
    return upload_result::kFileNotOpened;
  }
  const auto started = std::chrono::steady_clock::now();
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  const int result = AwaitUpload(uart, [&](int percent) {
    if (!terminal) return;
    std::fprintf(stderr, "\r\033[K%s %d%%", parameters ? "Import Parameter" : "Update", percent);
    std::fflush(stderr);
  });
  if (terminal) std::fprintf(stderr, "\r\033[K");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s\n", UploadResultText(parameters, result, language).c_str());
  if (result == upload_result::kSent) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    long size = 0;
    if (f) {
      std::fseek(f, 0, SEEK_END);
      size = std::ftell(f);
      std::fclose(f);
    }
    std::fprintf(stderr, "sent %s (%ld bytes) to address %u in %.1f s (%.1f KiB/s)\n", file.c_str(), size,
                 address, seconds, seconds > 0 ? static_cast<double>(size) / 1024.0 / seconds : 0.0);
  } else if (result == upload_result::kCancelled) {
    SayUploadCancelled(parameters);
  } else {
    std::fprintf(stderr, "velmora-cli: upload failed with result %d\n", result);
  }
  return result;
}

}  // namespace velmora::cli
