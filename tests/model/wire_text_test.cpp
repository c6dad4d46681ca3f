// Names on the line in the configured code page: decoding, encoding, and cutting
// to a byte limit without splitting a character.
#include <gtest/gtest.h>

#include "model/wire_text.h"

namespace velmora {
namespace {

TEST(WireText, GbkRoundTripsAndAsciiIsUnchanged) {
  struct Case {
    const char* text;
    const char* gbk;
  };
  for (const Case& c : {Case{"Stage", "Stage"}, Case{"舞台", "\xCE\xE8\xCC\xA8"}, Case{"", ""},
                        Case{"A区-1", "A\xC7\xF8-1"}}) {
    const auto encoded = EncodeWireText(c.text, "GBK");
    ASSERT_TRUE(encoded) << c.text;
    EXPECT_EQ(*encoded, c.gbk) << c.text;
    EXPECT_EQ(DecodeWireText(*encoded, "GBK"), c.text);
  }
}

TEST(WireText, WhatCannotBeCarriedIsRefusedAndBrokenBytesAreMarked) {
  EXPECT_FALSE(EncodeWireText("🎛", "GBK"));               // no place in GBK
  EXPECT_FALSE(EncodeWireText("\xFF", "GBK"));             // not UTF-8
  EXPECT_FALSE(EncodeWireText("x", "NO-SUCH-CODEPAGE"));
  EXPECT_EQ(DecodeWireText("A\xCE", "GBK"), "A");          // a character cut by its sender
  EXPECT_EQ(DecodeWireText("\xFF" "B", "GBK"), "\xEF\xBF\xBD" "B");
  EXPECT_EQ(DecodeWireText("\xE9", "NO-SUCH-CODEPAGE"), "\xC3\xA9");  // Latin-1
}

TEST(WireText, CuttingNeverSplitsACharacter) {
  const std::string name = *EncodeWireText("一二三四五六七八九十百", "GBK");  // 22 bytes
  EXPECT_EQ(CutWireText(name, 20, "GBK").size(), 20u);
  EXPECT_EQ(CutWireText(name, 19, "GBK").size(), 18u);
  EXPECT_EQ(CutWireText("a" + name, 20, "GBK"), "a" + name.substr(0, 18));
  EXPECT_EQ(CutWireText("short", 20, "GBK"), "short");
}

}  // namespace
}  // namespace velmora
