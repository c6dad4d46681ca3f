/*
 * Checks the layout reader's bounds. ReadLayoutText parses XML text under a given file name, and
 * ReadLayout loads a file through a ResourceLoader that also serves Include sources. Both return a
 * ReadResult that is false on failure, with an error prefixed by file and line. Braced integer
 * expressions, Repeat counts and start values, nesting depth, element totals, expanded size and
 * include counts each have a bound. Crossing any of them must fail at the element that holds it,
 * while values just inside still expand.
 */
#include "platform/layout/layout_document.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::layout {
namespace {

// Expressions and repeats that would overflow an int, or expand without end,
// fail with the file and line of the element that holds them.
TEST(LayoutDocument, OverflowingOrHugeLayoutsFailWithFileAndLine) {
  struct Case {
    const char* what;
    std::string body;  // inside <Window>, on line 2
    const char* error_part;
  };
  // Worked bounds: 2147483647+1 and -2147483647-2 each miss the int range by one, 65536*65536 is
  // 2^32, and negating -2147483648 cannot fit. A repeat from 2147483645 with count 5 would reach
  // 2147483649. 1000 by 1000 is a million elements, 1024 by 90 copies of 100000 bytes is about 9.2
  // GB, and 1024 by 1024 empty repeats run 1048576 times.
  const Case cases[] = {
      {"a number beyond int", R"(<Label name="x{99999999999}"/>)", "beyond the integer range"},
      {"a sum", R"(<Label pos="{2147483647+1}"/>)", "beyond the integer range"},
      {"a difference", R"(<Label pos="{-2147483647-2}"/>)", "beyond the integer range"},
      {"a product", R"(<Label pos="{65536*65536}"/>)", "beyond the integer range"},
      {"a negated minimum", R"(<Label pos="{-(-2147483647-1)}"/>)", "beyond the integer range"},
      {"a product with a loop variable",
       R"(<Repeat var="i" count="1" from="2147483646"><Label pos="{i*2}"/></Repeat>)",
       "beyond the integer range"},
      {"a repeat running past the last int", R"(<Repeat var="i" count="5" from="2147483645"/>)",
       "from must be"},
      {"a huge repeat count", R"(<Repeat var="i" count="200000000"><Label/></Repeat>)",
       "count must be a whole number from 0 to 1024"},
      {"a negative repeat count", R"(<Repeat var="i" count="-1"><Label/></Repeat>)", "count must be"},
      {"a count that is no number", R"(<Repeat var="i" count="eight"><Label/></Repeat>)",
       "count must be"},
      {"nested repeats that multiply out",
       R"(<Repeat var="i" count="1000"><Repeat var="j" count="1000"><Label/></Repeat></Repeat>)",
       "more than 100000 elements"},
      {"a 100 KB layout that would expand to gigabytes",
       R"(<Repeat var="i" count="1024"><Repeat var="j" count="90"><Label text=")" + std::string(100000, 'x') +
           R"("/></Repeat></Repeat>)",
       "expands to more than 32 MiB"},
      {"repeats that expand to nothing, a million times",
       R"(<Repeat var="i" count="1024"><Repeat var="j" count="1024"/></Repeat>)", "repeats more than 200000 times"},
      {"deep nesting", "<Label pos=\"{" + std::string(200, '(') + "1" + std::string(200, ')') + "}\"/>",
       "nests too deep"},
      {"elements nested 200000 deep (the tree is walked by recursion)",
       [] {
         std::string body;
         for (int i = 0; i < 200000; ++i) body += "<V>";
         for (int i = 0; i < 200000; ++i) body += "</V>";
         return body;
       }(),
       "nest deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml = "<Window>\n" + c.body + "\n</Window>\n";
    const ReadResult result = ReadLayoutText(xml, "view/Test.xml", nullptr);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error.starts_with("view/Test.xml:2: ")) << result.error;
    EXPECT_NE(result.error.find(c.error_part), std::string::npos) << result.error;
  }
}

// Includes inside repeats parse a file each time even when they make nothing.
TEST(LayoutDocument, IncludesRepeatedWithoutEndFailWithFileAndLine) {
  const ResourceLoader load = [](const std::string& path, std::string& text, std::string&) {
    text = path == "view/Empty.xml" ? "<Root/>"
                                    : "<Root>\n<Repeat var=\"k\" count=\"1024\"><Include source=\"view/" +
                                          std::string(path == "view/A.xml" ? "B" : "Empty") + ".xml\"/></Repeat></Root>";
    return true;
  };
  const ReadResult result = ReadLayout("view/A.xml", load);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error.starts_with("view/B.xml:2: ")) << result.error;
  EXPECT_NE(result.error.find("includes more than 4096 files"), std::string::npos) << result.error;
}

TEST(LayoutDocument, RepeatsAndExpressionsWithinRangeStillExpand) {
  // Bounds that still fit: i from -1 gives names l-1000000, l0 and l1000000, the last pos is
  // 2147483646+1 = 2147483647, and count 0 adds nothing, so top holds exactly three elements.
  const ReadResult result = ReadLayoutText(
      "<Window>\n<Repeat var=\"i\" count=\"3\" from=\"{-1}\"><Label name=\"l{i*1000000}\" "
      "pos=\"{2147483646+i}\"/></Repeat>\n<Repeat var=\"i\" count=\"0\"><Label/></Repeat>\n</Window>",
      "view/Test.xml", nullptr);
  ASSERT_TRUE(result) << result.error;
  ASSERT_EQ(result.document.top.size(), 3u);
  EXPECT_EQ(*result.document.top[0].Attribute("name"), "l-1000000");
  EXPECT_EQ(*result.document.top[2].Attribute("pos"), "2147483647");
}

}  // namespace
}  // namespace velmora::layout
