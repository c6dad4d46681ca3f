// The skin layout reader: any text either expands or fails with a message;
// includes load the same text again, so nesting and repeats are exercised too.
// What it expands to stays within the bound, and so does the memory it takes
// on the way: a small layout must not be able to ask for gigabytes.
#include <cstdlib>
#include <string>

#include "heap_peak.h"
#include "platform/layout/layout_document.h"

using namespace velmora::layout;

namespace {

std::size_t ExpandedBytes(const std::vector<Element>& elements) {
  std::size_t bytes = 0;
  for (const Element& e : elements) {
    bytes += kElementOverhead + e.tag.size() + e.path.size() + ExpandedBytes(e.children);
    for (const auto& [key, value] : e.attributes) bytes += key.size() + value.size();
  }
  return bytes;
}

// Room for the expanded text, the elements' own structures, and the parsed
// copies of the text on the way.
constexpr std::size_t kMaxHeapBytes = 8 * kMaxExpandedBytes;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ResourceLoader load = [&text](const std::string&, std::string& out, std::string&) {
    out = text;
    return true;
  };
  {
    velmora::fuzz::HeapPeak heap;
    const ReadResult read = ReadLayoutText(text, "view/Fuzz.xml", load);
    if (read && ExpandedBytes(read.document.top) > kMaxExpandedBytes) std::abort();
    if (heap.bytes() > kMaxHeapBytes + 64 * size) std::abort();
  }
  std::string out, error;
  (void)ExpandFamilyText(text, {{"i", 3}, {"j", -2147483647 - 1}}, out, error);
  return 0;
}
