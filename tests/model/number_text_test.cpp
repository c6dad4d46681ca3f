/*
 * Tests the text-to-number conversions. StandardDecimal reads the leading digits and clamps them
 * to 32 bits. ParseUnsigned32 and ParseSigned32 give no value when the number is missing or out of
 * range. ParseTypedDecimal keeps the exact digits typed, and TruncatedTimes and CeilingTimes then
 * scale those digits by a fraction, truncating or rounding up.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(StandardDecimal, AcceptsBlanksAndSignStopsAtFirstNonDigitAndClamps) {
  struct Case {
    const char* text;
    std::int32_t value;
    bool clamped;
  };
  // Leading blanks and one sign are accepted, and digits are read up to the first other character.
  // Values past 32 bits are held at the nearest end with clamped set. Text with no digits gives 0,
  // unclamped.
  const Case cases[] = {
      {"42", 42, false},
      {"  -17", -17, false},
      {"+8", 8, false},
      {"12abc", 12, false},
      {"1.9", 1, false},
      {"", 0, false},
      {"abc", 0, false},
      {"-", 0, false},
      {" \t 5 ", 5, false},
      {"2147483647", 2147483647, false},
      {"2147483648", 2147483647, true},
      {"-2147483648", -2147483647 - 1, false},
      {"-99999999999999999999", -2147483647 - 1, true},
      {"99999999999999999999999999", 2147483647, true},
  };
  for (const Case& c : cases) {
    const DecimalValue v = StandardDecimal(c.text);
    EXPECT_EQ(v.value, c.value) << c.text;
    EXPECT_EQ(v.clamped, c.clamped) << c.text;
  }
}

TEST(ConfigConversions, ReturnNothingForNoNumberOrOutOfRange) {
  // In base 16, "10" is 16. Leading blanks and an 0x prefix are accepted, and trailing non-digits
  // are ignored, as the base-10 baud case shows.
  EXPECT_EQ(ParseUnsigned32("10", 16), 16u);
  EXPECT_EQ(ParseUnsigned32("  ff", 16), 255u);
  EXPECT_EQ(ParseUnsigned32("0x1A", 16), 26u);
  EXPECT_EQ(ParseUnsigned32("10", 10), 10u);
  EXPECT_EQ(ParseUnsigned32("115200baud", 10), 115200u);
  EXPECT_EQ(ParseUnsigned32("4294967295", 10), 4294967295u);
  // A value past 32 bits, a minus sign on the unsigned parser, or text with no digits gives no
  // value rather than a clamped one.
  EXPECT_EQ(ParseUnsigned32("4294967296", 10), std::nullopt);
  EXPECT_EQ(ParseUnsigned32("-1", 10), std::nullopt);
  EXPECT_EQ(ParseUnsigned32("zz", 16), std::nullopt);
  EXPECT_EQ(ParseUnsigned32("", 10), std::nullopt);
  EXPECT_EQ(ParseSigned32(" -96"), -96);
  EXPECT_EQ(ParseSigned32("3000000000"), std::nullopt);
  EXPECT_EQ(ParseSigned32("x"), std::nullopt);
}

// Typed numbers are read as their decimal digits: the rule (truncation or
// ceiling of value x factor) is applied to what was typed, never to the binary
// number nearest to it (2.3 x 100 is 229.99... there).
TEST(TypedDecimal, TruncationAndCeilingApplyToTheDigitsTyped) {
  struct Case {
    const char* text;
    std::int64_t numerator, denominator;
    std::int64_t truncated, ceiling;
  };
  // Worked example: "1" at 441/10 is 44.1, so truncation gives 44 and the ceiling gives 45.
  // "1.0205" is 45.00405, so both move up by one. Results past 10^18 are held there, as the last
  // two cases show.
  const Case cases[] = {
      {"2.3", 100, 1, 230, 230},
      {"4.1", 100, 1, 410, 410},
      {"0.29", 100, 1, 29, 29},
      {"-0.29", 100, 1, -29, -29},
      {"-20.55", 10, 1, -205, -205},
      {"1", 441, 10, 44, 45},          // 1 ms is 44.1 samples: 45 by the ceiling
      {"1.0204", 441, 10, 44, 45},     // 44.99964
      {"1.0205", 441, 10, 45, 46},     // 45.00405
      {"34", 441, 340, 44, 45},        // 34 cm
      {"1.1154856", 4410000000, 111548560, 44, 45},  // 1.1154856 ft
      {"1.000000000000000000001", 441, 10, 44, 45},   // beyond the digits kept
      {"0.000000000000000000001", 1, 1, 0, 1},
      {"  +2.5dB", 100, 1, 250, 250},
      {".5", 100, 1, 50, 50},
      {"5.", 100, 1, 500, 500},
      {"1e2", 1, 1, 100, 100},
      {"2.5E-1", 100, 1, 25, 25},
      {"-0", 100, 1, 0, 0},
      {"99999999999999999999999", 100, 1, 1'000'000'000'000'000, 1'000'000'000'000'000},
      {"1e999999", 1, 1, 1'000'000'000'000'000, 1'000'000'000'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TypedDecimal> value = ParseTypedDecimal(c.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(TruncatedTimes(*value, c.numerator, c.denominator), c.truncated);
    EXPECT_EQ(CeilingTimes(*value, c.numerator, c.denominator), c.ceiling);
  }
  // Text with no digits, an exponent with no digits before it, and the words nan and inf are all
  // refused.
  for (const char* none : {"", "abc", "-", ".", "e5", "nan", "inf"}) EXPECT_FALSE(ParseTypedDecimal(none)) << none;
  // TruncatedDecimal gives 0 when there is no number, and otherwise scales by 10 to the given
  // power: "13" with 2 gives 1300.
  EXPECT_EQ(TruncatedDecimal("loud", 2), 0);
  EXPECT_EQ(TruncatedDecimal("13", 2), 1300);
}

}  // namespace
}  // namespace velmora
