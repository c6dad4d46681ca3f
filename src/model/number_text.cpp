/*
 * Parses integers and decimals typed by users, saturating instead of overflowing. Scan reads
 * blanks, a sign and digits into a capped magnitude; StandardDecimal, ParseUnsigned32 and
 * ParseSigned32 then clamp that magnitude or reject it. ParseTypedDecimal keeps up to 18
 * significant digits with a decimal exponent, and Divide scales that value by a fraction in 128
 * bits for the Times functions.
 */
#include "model/number_text.h"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// 99 is above every base up to 36, so any character that is not a letter or a digit ends a scan.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

struct Scanned {
  bool negative = false;
  bool any_digit = false;
  bool overflow = false;  // magnitude above 2^32
  std::uint64_t magnitude = 0;
};

// Blanks, sign, optional 0x for base 16, then digits; the magnitude saturates
// just above the 32-bit range, which is all any caller needs to know.
Scanned Scan(std::string_view text, int base) {
  Scanned s;
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) s.negative = text[i++] == '-';
  // The 0x is skipped only when a hex digit follows it, so "0x" alone reads as 0 and the scan
  // stops at the x.
  if (base == 16 && i + 2 < text.size() && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16)
    i += 2;
  // 2^33 is above every uint32 value, so a magnitude in range is always exact and one beyond it is
  // always flagged; the product stays far inside 64 bits.
  constexpr std::uint64_t kCeiling = std::uint64_t{1} << 33;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= base) break;
    s.any_digit = true;
    s.magnitude =
        s.magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (s.magnitude > kCeiling) {
      s.magnitude = kCeiling;
      s.overflow = true;
    }
  }
  return s;
}

}  // namespace

DecimalValue StandardDecimal(std::string_view text) {
  const Scanned s = Scan(text, 10);
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::int64_t signed_value =
      s.negative ? -static_cast<std::int64_t>(s.magnitude) : static_cast<std::int64_t>(s.magnitude);
  // "3000000000" gives INT32_MAX with clamped set; empty or sign-only text gives 0, unclamped.
  if (signed_value < kMin) return {static_cast<std::int32_t>(kMin), true};
  if (signed_value > kMax) return {static_cast<std::int32_t>(kMax), true};
  return {static_cast<std::int32_t>(signed_value), false};
}

bool IsWholeNumber(std::string_view text) {
  std::size_t i = 0;
  // Unlike Scan, this allows no blanks, and a lone sign has no digits.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (std::size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  return !StandardDecimal(text).clamped;
}

std::optional<std::uint32_t> ParseUnsigned32(std::string_view text, int base) {
  if (base < 2 || base > 36) return std::nullopt;
  const Scanned s = Scan(text, base);
  if (!s.any_digit || s.overflow || s.magnitude > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  // A minus sign is accepted only on zero, so "-0" gives 0 and "-1" gives nothing; text after the
  // last digit is ignored.
  if (s.negative && s.magnitude != 0) return std::nullopt;
  return static_cast<std::uint32_t>(s.magnitude);
}

std::optional<std::int32_t> ParseSigned32(std::string_view text) {
  const Scanned s = Scan(text, 10);
  if (!s.any_digit || s.overflow) return std::nullopt;
  const std::int64_t value =
      s.negative ? -static_cast<std::int64_t>(s.magnitude) : static_cast<std::int64_t>(s.magnitude);
  // The range is checked in 64 bits, so "-2147483648" fits while "2147483648" does not.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

namespace {

constexpr int kKeptDigits = 18;
constexpr std::int64_t kSaturation = 1'000'000'000'000'000;  // 10^15
using Wide = __int128;

Wide PowerOfTen(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// value x numerator / denominator as an exact fraction: its sign, the
// magnitude's integer part and whether anything is left over. The remainder
// of the digits dropped beyond kKeptDigits counts as something left over.
struct Quotient {
  bool negative = false;
  std::int64_t whole = 0;
  bool remainder = false;
};

Quotient Divide(const TypedDecimal& value, std::int64_t numerator, std::int64_t denominator) {
  Quotient q;
  q.negative = value.negative != (numerator < 0);
  const Wide num = numerator < 0 ? -static_cast<Wide>(numerator) : static_cast<Wide>(numerator);
  // A zero value, a zero numerator or a nonpositive denominator gives 0; only digits dropped while
  // parsing can then still count as a remainder.
  if (value.digits == 0 || num == 0 || denominator <= 0) {
    q.remainder = value.more && num != 0 && denominator > 0;
    return q;
  }
  // Past 27 decimals the digits are shifted right (what falls off is left
  // over), so that the denominator x 10^27 stays within 128 bits.
  constexpr int kMostDecimals = 27;
  std::uint64_t digits = value.digits;
  int exponent = value.exponent;
  bool dropped = value.more;
  if (exponent < -kMostDecimals) {
    // For digits 5 with exponent -30 the shift is 3: the digits become 0, dropped is set, and the
    // value counts as just above 0.
    const int shift = -kMostDecimals - exponent;
    exponent = -kMostDecimals;
    if (shift >= 20) {
      dropped = dropped || digits != 0;
      digits = 0;
    } else {
      const auto divisor = static_cast<std::uint64_t>(PowerOfTen(shift));
      dropped = dropped || digits % divisor != 0;
      digits /= divisor;
    }
  }
  Wide top = static_cast<Wide>(digits) * num;  // below 10^18 x 2^63: fits
  Wide bottom = denominator;
  if (exponent >= 0) {
    // Anything past 10^15 saturates: no field comes near it.
    for (int i = 0; i < exponent && top != 0; ++i) {
      top *= 10;
      // Checking the quotient after every factor of ten stops top long before it nears 128 bits.
      if (top / bottom > kSaturation) {
        q.whole = kSaturation;
        return q;
      }
    }
  } else {
    bottom *= PowerOfTen(-exponent);
  }
  // For "1.25" times 100 over 1: top is 12500, bottom is 100, whole is 125, and there is no
  // remainder.
  const Wide whole = top / bottom;
  q.whole = whole > kSaturation ? kSaturation : static_cast<std::int64_t>(whole);
  q.remainder = top % bottom != 0 || dropped;
  return q;
}

}  // namespace

std::optional<TypedDecimal> ParseTypedDecimal(std::string_view text) {
  TypedDecimal d;
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
  bool any_digit = false, point = false;
  int kept = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    any_digit = true;
    const int digit = c - '0';
    if (kept < kKeptDigits) {
      // Zeros before the first nonzero digit still lower the exponent after a point but use no
      // kept slot, so "0.005" keeps digits 5 with exponent -3.
      if (d.digits != 0 || digit != 0) ++kept;  // leading zeros are no significant digits
      d.digits = d.digits * 10 + static_cast<std::uint64_t>(digit);
      if (point) --d.exponent;
    } else {
      d.more = d.more || digit != 0;
      // With 19 whole digits the last one is dropped and the exponent rises by 1; a nonzero
      // dropped digit sets more.
      if (!point) ++d.exponent;  // a whole part longer than the digits kept
    }
  }
  // A lone sign or point has no digit and is rejected; a second point ends the number like any
  // other character.
  if (!any_digit) return std::nullopt;
  // An exponent only with digits after the "e", as strtod reads it.
  if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negative_exponent = false;
    if (text[j] == '+' || text[j] == '-') negative_exponent = text[j++] == '-';
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      int e = 0;
      // The exponent is capped at 100000, so a long run of digits cannot overflow e.
      for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) e = std::min(e * 10 + (text[j] - '0'), 100000);
      d.exponent += negative_exponent ? -e : e;
    }
  }
  return d;
}

std::int64_t TruncatedTimes(const TypedDecimal& value, std::int64_t numerator, std::int64_t denominator) {
  const Quotient q = Divide(value, numerator, denominator);
  // Truncation is toward zero: -0.5 gives 0, not -1.
  return q.negative ? -q.whole : q.whole;
}

std::int64_t CeilingTimes(const TypedDecimal& value, std::int64_t numerator, std::int64_t denominator) {
  const Quotient q = Divide(value, numerator, denominator);
  // Truncating a negative value already rounds it up, so only a positive remainder adds 1: "0.005"
  // at 100 over 1 gives 1, and "-0.005" gives 0.
  if (q.negative) return -q.whole;
  return q.whole + (q.remainder && q.whole < kSaturation ? 1 : 0);
}

std::int64_t TruncatedDecimal(std::string_view text, int decimals) {
  const std::optional<TypedDecimal> value = ParseTypedDecimal(text);
  // Text with no digit reads as 0; "12.349" with 2 decimals gives 1234.
  if (!value) return 0;
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  return TruncatedTimes(*value, scale, 1);
}

}  // namespace velmora
