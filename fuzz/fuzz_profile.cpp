// The INI reader: any text parses, writes back byte for byte, and a value set
// in it reads back.
#include <cstdlib>
#include <string>

#include "platform/profile/profile_document.h"

using velmora::profile::ProfileDocument;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ProfileDocument doc = ProfileDocument::Parse(text);
  if (doc.Serialize() != text) std::abort();

  for (const std::string& section : doc.SectionNames()) {
    (void)doc.Get(section, "gain");
    (void)doc.HasSection(section);
  }
  (void)doc.Get("", "x");
  for (const char* section : {"input 0", "", "router"}) {
    if (!doc.Set(section, "gain", "-120")) std::abort();
    const auto value = doc.Get(section, "gain");
    if (!value || *value != "-120") std::abort();
  }
  // What was written parses to the same values again.
  const ProfileDocument again = ProfileDocument::Parse(doc.Serialize());
  if (again.Get("input 0", "gain") != std::optional<std::string>("-120")) std::abort();
  return 0;
}
