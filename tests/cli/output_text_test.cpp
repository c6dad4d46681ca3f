// What velmora-cli prints of text that came from the devices: names escaped
// for a terminal and strings for --json.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cli/json_text.h"
#include "cli/terminal_text.h"

namespace velmora::cli {
namespace {

// One input, and what each of the two functions must make of it.
struct TextCase {
  const char* what;
  std::string in;
  std::string terminal;  // EscapeControls
  std::string json;      // JsonString
};

TEST(CliOutputText, ControlCharactersNeverReachTheTerminalOrTheJsonRaw) {
  const TextCase cases[] = {
      {"plain", "Stage left", "Stage left", "\"Stage left\""},
      {"Chinese", "\xE8\x88\x9E\xE5\x8F\xB0\xE5\xB7\xA6", "\xE8\x88\x9E\xE5\x8F\xB0\xE5\xB7\xA6",
       "\"\xE8\x88\x9E\xE5\x8F\xB0\xE5\xB7\xA6\""},
      {"a colour sequence", "\x1B[31mRed", "\\x1B[31mRed", "\"\\u001B[31mRed\""},
      {"a window title", "\x1B]0;x\x07", "\\x1B]0;x\\x07", "\"\\u001B]0;x\\u0007\""},
      {"tab and newline", "a\tb\nc", "a\\x09b\\x0Ac", "\"a\\tb\\nc\""},
      {"DEL", "a\x7F", "a\\x7F", "\"a\\u007F\""},
      {"C1 CSI (U+009B)", "a\xC2\x9B" "1m", "a\\x9B1m", "\"a\\u009B1m\""},
      {"bytes that are not UTF-8", "a\xFF\xC3", "a\\xFF\\xC3", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"quote and backslash", "\"\\", "\"\\", "\"\\\"\\\\\""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EscapeControls(c.in), c.terminal);
    EXPECT_EQ(JsonString(c.in), c.json);
  }
}

TEST(CliOutputText, NamesAreDecodedFromTheDevicesCodePage) {
  // The expected text equals the input of the "Chinese" case above.
  EXPECT_EQ(ShownWireText("\xCE\xE8\xCC\xA8\xD7\xF3", "GBK"), "\xE8\x88\x9E\xE5\x8F\xB0\xE5\xB7\xA6");
  // Latin-1 puts C1 controls where GBK has lead bytes: still escaped.
  EXPECT_EQ(ShownWireText("a\x9B" "2J", "ISO-8859-1"), "a\\x9B2J");
}

TEST(CliOutputText, JsonNumbersAndContainers) {
  EXPECT_EQ(JsonFixed(-96.0, 1), "-96.0");
  // JSON has no NaN number, so null is printed.
  EXPECT_EQ(JsonFixed(std::nan(""), 1), "null");
  // Add returns its container, so calls chain; an array's Text goes in as the value, unquoted.
  EXPECT_EQ(JsonObject().Add("a", JsonInt(1)).Add("b", JsonArray().Add(JsonBool(true)).Text()).Text(),
            "{\"a\":1,\"b\":[true]}");
}

}  // namespace
}  // namespace velmora::cli
