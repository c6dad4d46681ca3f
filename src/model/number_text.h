#pragma once
// Number conversions of the settings and the parameter files. Each skips
// leading white space and stops at the first character that is no digit of
// its base; none of them can overflow.

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// The parameter files' conversion: a sign is accepted, no digits give 0, and a
// number beyond the 32-bit range is clamped to it (and flagged).
struct DecimalValue {
  std::int32_t value = 0;
  bool clamped = false;
};
DecimalValue StandardDecimal(std::string_view text);

// Whether `text` is a whole decimal number and nothing else (an optional sign,
// digits; no blanks, exponent, base prefix or trailing text) that a signed
// 32-bit integer holds: what a parameter file's value must be.
bool IsWholeNumber(std::string_view text);

// The configuration's conversions. Nothing when the text holds no digit of the
// base or the number does not fit the type; callers then keep their default.
// Base 16 accepts an optional "0x"; the unsigned forms accept "+" but not "-".
std::optional<std::uint32_t> ParseUnsigned32(std::string_view text, int base);
std::optional<std::int32_t> ParseSigned32(std::string_view text);

// A number typed by the user, read as the decimal digits it is written with
// (never through a binary floating point number, in which 2.3 x 100 is
// 229.99...): blanks, a sign, digits with one "." and an optional exponent
// ("1e3"); what follows is ignored ("2.3dB"). Its value is
// `digits` x 10^`exponent`; 18 significant digits are kept and `more` says
// whether nonzero digits were dropped beyond them (a ceiling needs to know).
struct TypedDecimal {
  bool negative = false;
  std::uint64_t digits = 0;
  int exponent = 0;
  bool more = false;
};
// Nothing when the text holds no number (no digit before the exponent).
std::optional<TypedDecimal> ParseTypedDecimal(std::string_view text);

// value x numerator / denominator (denominator > 0) rounded toward zero, or
// up to the next integer; beyond +-10^15 the result saturates there (callers
// clamp to their field's range).
std::int64_t TruncatedTimes(const TypedDecimal& value, std::int64_t numerator, std::int64_t denominator);
std::int64_t CeilingTimes(const TypedDecimal& value, std::int64_t numerator, std::int64_t denominator);
// The typed text x 10^`decimals`, truncated toward zero; no number reads as 0.
std::int64_t TruncatedDecimal(std::string_view text, int decimals);

}  // namespace velmora
