#include "cli/upload_job.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "cli/flow_session.h"
#include "model/firmware_target.h"

namespace velmora::cli {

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
  int shown = -1;
  while (uart.IsUploading()) {
    if (FlowSession::Interrupted())
      FlowSession::ExitInterrupted("the upload was cut short; the device may hold an incomplete image");
    const int percent = uart.UploadPercent();
    if (terminal && percent != shown) {
      std::fprintf(stderr, "\r\033[K%s %d%%", parameters ? "Import Parameter" : "Update", percent);
      std::fflush(stderr);
      shown = percent;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (terminal) std::fprintf(stderr, "\r\033[K");
  const int result = uart.upload_result();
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
  } else {
    std::fprintf(stderr, "velmora-cli: upload failed with result %d\n", result);
  }
  return result;
}

}  // namespace velmora::cli
