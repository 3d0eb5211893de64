/*
 * Turns typed text into a 16-bit number in two steps. NumericValue copies the longest numeric
 * prefix into a string that from_chars accepts, and RoundToInt16 rounds and checks the range.
 * NumberValue joins them with a factor between, so "30.12" times 100 gives 3012.
 */
#include "form/numeric.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace lunker {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double NumericValue(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;

  // Gather the longest prefix that forms a number, in the form from_chars reads.
  std::string number;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    // A plus sign is skipped because from_chars does not accept one in front.
    if (text[pos] == '-') number += '-';
    ++pos;
  }
  bool anyDigit = false;
  bool nonZeroDigit = false;
  while (pos < text.size() && IsDigit(text[pos])) {
    anyDigit = true;
    nonZeroDigit = nonZeroDigit || text[pos] != '0';
    number += text[pos++];
  }
  if (pos < text.size() && text[pos] == '.') {
    number += '.';
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) {
      anyDigit = true;
      nonZeroDigit = nonZeroDigit || text[pos] != '0';
      number += text[pos++];
    }
  }
  if (!anyDigit) return 0.0;

  bool negativeExponent = false;
  if (pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    // Look ahead with p and keep the exponent apart, so that "1E+" still reads as 1.
    std::size_t p = pos + 1;
    std::string exponent = "e";
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
      negativeExponent = text[p] == '-';
      exponent += text[p++];
    }
    if (p < text.size() && IsDigit(text[p])) {
      while (p < text.size() && IsDigit(text[p])) exponent += text[p++];
      number += exponent;
    } else {
      negativeExponent = false;  // "1E" or "1E+": the letter ends the number
    }
  }

  double value = 0.0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    bool negative = number[0] == '-';
    // from_chars leaves value untouched when out of range, so the result is chosen here: "1E-999"
    // gives 0, while "1E999" gives infinity, which RoundToInt16 then reports as not fitting.
    if (!nonZeroDigit || negativeExponent) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (error != std::errc()) return 0.0;
  return value;
}

Int16Value RoundToInt16(double value) {
  if (std::isnan(value)) return {0, false};
  double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  // Tested after rounding: 32767.4 fits, but 32767.5 rounds to 32768 and does not. Casting it
  // would be undefined.
  if (rounded < -32768.0 || rounded > 32767.0) return {0, false};
  return {static_cast<std::int16_t>(rounded), true};
}

std::optional<std::int16_t> NumberValue(std::string_view text, double factor) {
  const Int16Value value = RoundToInt16(NumericValue(text) * factor);
  if (!value.fits) return std::nullopt;
  return value.value;
}

}  // namespace lunker
