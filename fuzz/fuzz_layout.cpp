// The skin layout reader: any text either expands or fails with a message;
// includes load the same text again, so nesting and repeats are exercised too.
#include <string>

#include "platform/layout/layout_document.h"

using namespace velmora::layout;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ResourceLoader load = [&text](const std::string&, std::string& out, std::string&) {
    out = text;
    return true;
  };
  (void)ReadLayoutText(text, "view/Fuzz.xml", load);
  std::string out, error;
  (void)ExpandFamilyText(text, {{"i", 3}, {"j", -2147483647 - 1}}, out, error);
  return 0;
}
