// The skin archive reader: any bytes either open as a skin or fail with a
// message, and whatever sizes the archive declares, the memory it takes stays
// within the skin's bounds (a 2 KB file declaring 4 GiB must cost nothing).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "heap_peak.h"
#include "platform/archive/skin_archive.h"

// libzip 1.7.3 (Debian 12) keeps a few hundred bytes when it fails to open an
// entry of a damaged archive (zip_fopen_index): its leak, once per failed
// skin, not ours; its frames carry no frame pointers, so the module is named.
extern "C" const char* __lsan_default_suppressions() { return "leak:libzip.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // libzip opens archives by path: the input as an anonymous file.
  static const int fd = ::memfd_create("skin.zip", 0);
  if (fd < 0) std::abort();
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  velmora::fuzz::HeapPeak heap;
  const auto opened = velmora::OpenSkinArchive(path, "quillon");
  if (!opened && opened.error.empty()) std::abort();
  // Every entry's bytes, once, and libzip's own tables for the input.
  if (heap.bytes() > velmora::kMaxSkinBytes + 64 * size + (std::size_t{16} << 20)) std::abort();
  return 0;
}
