#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tools/stats/stats_codes.h"

namespace lunker {
namespace {

// A value of width bytes at the start of a buffer as wide as Code reads,
// the bytes past the value filled with fill.
std::array<std::uint8_t, ByteCodes::kMostWidth> ValueOf(const std::string& text, std::size_t width,
                                                        std::uint8_t fill) {
  std::array<std::uint8_t, ByteCodes::kMostWidth> bytes;
  bytes.fill(fill);
  std::memset(bytes.data(), ' ', width);
  std::memcpy(bytes.data(), text.data(), std::min(text.size(), width));
  return bytes;
}

// Codes are dense, in the order values are first seen, the same for the same
// bytes however many values come between and whatever lies past the value.
TEST(StatsCodes, EachDistinctValueHasOneCodeInTheOrderFirstSeen) {
  for (const std::size_t width : {1, 2, 3, 6, 8, 9, 15, 16, 25, 30, 32}) {
    SCOPED_TRACE(width);
    ByteCodes codes(width);
    std::vector<std::string> values;
    const std::size_t count = width == 1 ? 64 : width == 2 ? 4096 : 20000;
    for (std::size_t k = 0; k < count; ++k) {
      std::string value(width, ' ');
      // Numbered in the value's last bytes, so that every byte of it counts.
      for (std::size_t b = 0, n = k; b < std::min<std::size_t>(width, 3); ++b, n /= 64)
        value[width - 1 - b] = static_cast<char>('0' + n % 64);
      values.push_back(value);
    }
    for (std::size_t k = 0; k < values.size(); ++k)
      EXPECT_EQ(codes.Code(ValueOf(values[k], width, 0).data()), k);
    EXPECT_EQ(codes.size(), values.size());
    for (std::size_t k = values.size(); k-- > 0;)
      ASSERT_EQ(codes.Code(ValueOf(values[k], width, static_cast<std::uint8_t>(k)).data()), k);
    EXPECT_EQ(codes.size(), values.size());
  }
}

// Blanks and zero bytes are values like any other; one blank fewer is another.
TEST(StatsCodes, BlanksAndZerosAreValues) {
  ByteCodes codes(15);
  EXPECT_EQ(codes.Code(ValueOf("LAKE FORK", 15, 'X').data()), 0u);
  EXPECT_EQ(codes.Code(ValueOf(std::string(15, '\0'), 15, 0).data()), 1u);
  EXPECT_EQ(codes.Code(ValueOf("", 15, 0).data()), 2u);
  EXPECT_EQ(codes.Code(ValueOf("LAKE FORKX", 15, 0).data()), 3u);
  EXPECT_EQ(codes.Code(ValueOf("LAKE FORK", 15, 0).data()), 0u);

  // A key made by hand codes as its bytes would.
  ByteCodes words(6);
  EXPECT_EQ(words.Code(0x0000'1122'3344'5566ull), 0u);
  EXPECT_EQ(words.Code(0xFFFF'1122'3344'5566ull), 0u);  // past the value's six bytes
  EXPECT_EQ(words.Code(0x0000'1122'3344'5567ull), 1u);
  const std::uint8_t bytes[8] = {0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0xAB, 0xCD};
  EXPECT_EQ(words.Code(bytes), 0u);
}

}  // namespace
}  // namespace lunker
