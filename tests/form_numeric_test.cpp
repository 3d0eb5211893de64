/*
 * Tables of inputs and expected results pin down two steps: reading a number from the start of
 * typed text, and rounding a number into 16 bits. In the second, a number that does not fit is
 * reported by a flag beside the value 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "form/numeric.h"

namespace lunker {
namespace {

TEST(StoreNumeric, ValueOfTypedText) {
  struct Case {
    const char* text;
    double value;
  };
  // Leading blanks are skipped and reading stops at the first character that cannot continue the
  // number, so "12 3" is 12 and "- 5" is 0. D works as E, and an exponent without digits is
  // dropped: "3e-x" is 3.
  for (const Case& c :
       {Case{"", 0},          Case{"   ", 0},    Case{"12", 12},       Case{"  12", 12},
        Case{"-7", -7},       Case{"+5", 5},     Case{"30.12", 30.12}, Case{".5", 0.5},
        Case{"5.", 5},        Case{"1E3", 1000}, Case{"1e3", 1000},    Case{"2D2", 200},
        Case{"2d-1", 0.2},    Case{"1E+2", 100}, Case{"12abc", 12},    Case{"12 3", 12},
        Case{"1.2.3", 1.2},   Case{"abc", 0},    Case{"-", 0},         Case{".", 0},
        Case{"- 5", 0},       Case{"1E", 1},     Case{"1E+", 1},       Case{"3e-x", 3},
        Case{"99999", 99999}, Case{"1e-400", 0}, Case{"0e999", 0},     Case{"-.5", -0.5},
        Case{"+", 0},         Case{"  -3x", -3}, Case{"1e", 1},        Case{"1e+", 1},
        Case{"+.25D1", 2.5},  Case{" 5", 5},     Case{"e5", 0},        Case{"12-3", 12}}) {
    EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_TRUE(std::isinf(NumericValue("9e999")));
  EXPECT_LT(NumericValue("-9e999"), 0);
}

TEST(StoreNumeric, RoundsToNearestHalvesToEvenAndReportsRange) {
  struct Case {
    double value;
    std::int16_t rounded;
    bool fits;
  };
  // The range is judged after rounding: 32767.5 goes to the even 32768 and fails, while -32768.5
  // goes to the even -32768 and fits.
  for (const Case& c :
       {Case{0.4, 0, true}, Case{0.5, 0, true}, Case{1.5, 2, true}, Case{2.5, 2, true},
        Case{-2.5, -2, true}, Case{-2.6, -3, true}, Case{30.12 * 100, 3012, true},
        Case{32767.4, 32767, true}, Case{32767.5, 0, false}, Case{-32768.5, -32768, true},
        Case{-32769, 0, false}, Case{99999, 0, false},
        Case{std::numeric_limits<double>::infinity(), 0, false}, Case{std::nan(""), 0, false}}) {
    Int16Value v = RoundToInt16(c.value);
    EXPECT_EQ(v.value, c.rounded) << c.value;
    EXPECT_EQ(v.fits, c.fits) << c.value;
  }
}

}  // namespace
}  // namespace lunker
