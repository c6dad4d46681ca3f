/*
 * Runs a firmware or parameter upload on a DeviceLink and reports it. RunUploadJob starts the
 * upload. AwaitUpload then polls the link every 50 ms until it stops, drawing the percentage and
 * turning the interrupt flag into one CancelUpload call. The result is printed on stdout, and the
 * throughput or the reason on stderr. CancelUploadOnInterrupt must run before the wait for Ctrl-C
 * to cancel the upload rather than end the process; ImageReadable and ImageProblem put into words
 * why a file cannot be loaded.
 */
#include "cli/upload_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/cli_environment.h"
#include "cli/flow_session.h"
#include "cli/terminal_text.h"
#include "model/firmware_target.h"

namespace velmora::cli {

namespace {
// The handler only sets the flag; the waiting loop does the cancelling outside the signal handler.
void OnInterrupt(int) { FlowSession::Interrupted() = true; }
}  // namespace

void CancelUploadOnInterrupt() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

int AwaitUpload(DeviceLink& uart, const std::function<void(int percent)>& percent) {
  int shown = -1;
  bool cancelling = false;
  // The sender's own waits are bounded (15 s of silence at most, then the
  // cancel's few seconds), so this loop ends without a limit of its own.
  while (uart.IsUploading()) {
    // `cancelling` makes the cancel go out once, however long the flag stays set, and stops
    // progress updates from then on.
    if (FlowSession::Interrupted() && !cancelling) {
      cancelling = true;
      std::fprintf(Err(), "\nvelmora-cli: cancelling the upload (the device is told between two blocks)...\n");
      std::fflush(Err());
      uart.CancelUpload();
    }
    const int now = uart.UploadPercent();
    if (now != shown && !cancelling && percent) percent(now);
    shown = now;
    // The callback runs only when the percentage has changed since the last poll.
    Clock().Sleep(50);
  }
  return uart.upload_result();
}

void SayUploadCancelled(bool parameter_image) {
  std::fprintf(Err(), "velmora-cli: interrupted; %s\n",
               parameter_image ? "the upload was cancelled and the device told (CAN CAN): it did not take the image"
                               : "the upload was cancelled and the device told (CAN CAN): it was not updated and "
                                 "stays in its boot loader until firmware is sent to it whole");
}

std::string ImageProblem(const std::string& file, int load_errno) {
  struct stat st {};
  // When the file cannot even be examined, stat's own error is the answer, for example "No such
  // file or directory".
  if (::stat(file.c_str(), &st) != 0) return std::strerror(errno);
  // The loader says only EINVAL for whatever is no regular file: name the kind.
  if (S_ISDIR(st.st_mode)) return "it is a folder, not an image file";
  if (S_ISCHR(st.st_mode)) return "it is a character device, not an image file";
  if (S_ISBLK(st.st_mode)) return "it is a block device, not an image file";
  if (S_ISFIFO(st.st_mode)) return "it is a pipe, not an image file (an image is read whole before it is sent)";
  if (S_ISSOCK(st.st_mode)) return "it is a socket, not an image file";
  // EFBIG is reported with the 16 MiB limit and any other load error by its text; a regular file
  // with no load error recorded reads as changed while being read.
  if (load_errno == EFBIG) return std::string(std::strerror(EFBIG)) + " (an image holds at most 16 MiB)";
  if (load_errno != 0) return std::strerror(load_errno);
  return "it changed while being read";
}

bool ImageReadable(const std::string& file) {
  Ymodem probe;
  // errno is cleared first, so ImageProblem can tell a failure that set no errno from one that
  // did.
  errno = 0;
  if (probe.Load(file)) return true;
  const int load_errno = errno;
  std::fprintf(Err(), "velmora-cli: cannot read %s: %s\n", EscapeControls(file).c_str(),
               ImageProblem(file, load_errno).c_str());
  return false;
}

int RunUploadJob(DeviceLink& uart, const std::string& file, std::uint8_t address, UploadKind kind,
                 std::int32_t language) {
  const bool parameters = kind == UploadKind::kParameters;
  errno = 0;
  if (!uart.StartUpload(file, address, kind)) {
    // errno is saved at once, before fprintf or stat can change it.
    const int load_errno = errno;
    std::fprintf(Err(), "velmora-cli: cannot read %s: %s\n", EscapeControls(file).c_str(),
                 ImageProblem(file, load_errno).c_str());
    std::fprintf(Out(), "%s\n", UploadResultText(parameters, upload_result::kFileNotOpened, language).c_str());
    // A file that cannot be opened still gets the result line in the console's words, and that
    // result is the return value.
    return upload_result::kFileNotOpened;
  }
  const std::int64_t started = Clock().NowMs();
  // The \r\033[K progress line is drawn only when stderr is a terminal, so logs and pipes get no
  // carriage returns.
  const bool terminal = ::isatty(fileno(Err())) == 1;
  const int result = AwaitUpload(uart, [&](int percent) {
    if (!terminal) return;
    std::fprintf(Err(), "\r\033[K%s %d%%", parameters ? "Import Parameter" : "Update", percent);
    std::fflush(Err());
  });
  // Clears the progress line before the result is printed.
  if (terminal) std::fprintf(Err(), "\r\033[K");
  const double seconds = static_cast<double>(Clock().NowMs() - started) / 1000.0;
  std::fprintf(Out(), "%s\n", UploadResultText(parameters, result, language).c_str());
  if (result == upload_result::kSent) {
    // The file is opened again to measure its size for the throughput line; if it can no longer be
    // opened, it shows as 0 bytes.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    long size = 0;
    if (f) {
      std::fseek(f, 0, SEEK_END);
      size = std::ftell(f);
      std::fclose(f);
    }
    // A zero duration gives 0.0 KiB/s instead of dividing by zero.
    std::fprintf(Err(), "sent %s (%ld bytes) to address %u in %.1f s (%.1f KiB/s)\n", file.c_str(), size,
                 address, seconds, seconds > 0 ? static_cast<double>(size) / 1024.0 / seconds : 0.0);
  } else if (result == upload_result::kCancelled) {
    SayUploadCancelled(parameters);
  } else {
    std::fprintf(Err(), "velmora-cli: upload failed with result %d\n", result);
  }
  return result;
}

}  // namespace velmora::cli
