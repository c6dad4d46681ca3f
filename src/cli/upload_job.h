#pragma once
// An image sent to one device by the link engine's upload thread, as import
// and update run it: the percentage on a terminal (stderr), the result in
// the console's words on stdout, the throughput on stderr.

#include <cstdint>
#include <functional>
#include <string>

#include "link/device_link.h"

namespace velmora::cli {

// Runs the upload to its end; returns the upload result (0 sent, kCancelled
// after Ctrl-C or SIGTERM). The image is read into memory before anything is
// sent (Ymodem::Load).
int RunUploadJob(DeviceLink& uart, const std::string& file, std::uint8_t address, UploadKind kind,
                 std::int32_t language);

// Ctrl-C and SIGTERM from here on set FlowSession::Interrupted, which
// AwaitUpload turns into a safe cancel.
void CancelUploadOnInterrupt();

// Waits for the upload running on `uart` to end and returns its result;
// `percent` is called with the share sent whenever it changes. Ctrl-C or
// SIGTERM cancel it safely (CUart::CancelUpload: the sender stops between
// blocks and tells the device with CAN CAN), and the wait goes on until the
// device was told; the result is then upload_result::kCancelled, or the
// upload's own result when its EOT was already out.
int AwaitUpload(DeviceLink& uart, const std::function<void(int percent)>& percent);

// What a cancelled upload left, on stderr, for the exit with status 130.
void SayUploadCancelled(bool parameter_image);

// Why `file` could not be loaded as an image, in words: the kind of file it
// is when it is no regular file, else what `load_errno` says.
std::string ImageProblem(const std::string& file, int load_errno);

// Whether `file` can be read as an image, before a scan is spent on it; says
// why not on stderr.
bool ImageReadable(const std::string& file);

}  // namespace velmora::cli
