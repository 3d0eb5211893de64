#pragma once
// The numeric value of typed text: leading blanks, an optional sign, digits, an
// optional decimal point and an optional exponent (E or D, either case).
// Whatever follows ends the number; text that does not begin with one is 0.

#include <cstdint>
#include <optional>
#include <string_view>

namespace lunker {

double NumericValue(std::string_view text);

struct Int16Value {
  std::int16_t value = 0;  // the rounded value, 0 when it does not fit
  bool fits = true;        // false when the rounded value lies outside -32768..32767
};

// Rounds to the nearest whole number, halves to even.
Int16Value RoundToInt16(double value);

// The rounded value of typed text times factor, as a 16-bit field holds it;
// nothing when it does not fit.
std::optional<std::int16_t> NumberValue(std::string_view text, double factor = 1.0);

}  // namespace lunker
