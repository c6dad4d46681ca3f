#pragma once
// An image sent to one device by the link engine's upload thread, as import
// and update run it: the percentage on a terminal (stderr), the result in
// the console's words on stdout, the throughput on stderr.

#include <cstdint>
#include <string>

#include "link/uart.h"

namespace velmora::cli {

// Runs the upload to its end; returns the upload result (0 sent). The image
// is read into memory before anything is sent (Ymodem::Load).
int RunUploadJob(CUart& uart, const std::string& file, std::uint8_t address, UploadKind kind,
                 std::int32_t language);

// Whether `file` can be read as an image, before a scan is spent on it; says
// why not on stderr.
bool ImageReadable(const std::string& file);

}  // namespace velmora::cli
