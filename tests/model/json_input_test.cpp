// JSON from outside: nesting bounded before the library's recursion sees it,
// errors said without the document's own bytes.
#include "model/json_input.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// Returns `levels` opening characters followed by as many closing ones.
std::string Nested(int levels, char open, char close) {
  return std::string(static_cast<std::size_t>(levels), open) + std::string(static_cast<std::size_t>(levels), close);
}

TEST(JsonInput, NestingIsBoundedBeforeParsingAndErrorsShowNoRawBytes) {
  std::string objects;
  // Each repetition opens one more object, so the text nests 50,000 objects deep.
  for (int i = 0; i < 50000; ++i) objects += "{\"a\":";
  objects += "1" + std::string(50000, '}');
  // The limit is 64 levels. Exactly 64 levels parse, and the 65th opening byte is refused, with
  // its position given, before the parser's recursion reaches it. Brackets inside a string,
  // escaped quote included, are not counted.
  const struct {
    const char* what;
    std::string text;
    bool parsed;
    const char* error_part;
  } cases[] = {
      {"50,000 nested brackets (100 KB)", Nested(50000, '[', ']'), false, "nests deeper than 64 levels (byte 65)"},
      {"50,000 nested objects", objects, false, "nests deeper than 64 levels"},
      {"brackets left open", std::string(100000, '['), false, "nests deeper than 64 levels"},
      {"64 levels: the most", Nested(64, '[', ']'), true, ""},
      {"brackets inside strings do not count", "{\"a\":\"" + std::string(1000, '[') + "\\\"]\"}", true, ""},
      {"a control byte and no UTF-8 in the text", "{\"a\":\x1b[31m\xff}", false, "it is no JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto document = ParseJsonInput(c.text, error);
    EXPECT_EQ(document.has_value(), c.parsed) << error;
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    // Every byte of the error must be printable ASCII, so no raw input bytes are echoed and the
    // library's own exception text never appears.
    for (const char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "raw byte in: " << error;
    EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace velmora
