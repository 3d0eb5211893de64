#include "tools/stats/stats_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lunker {
namespace {

// Codes are dense, in the order values are first seen, the same for the same
// bytes however many values come between; numbers and bytes share them.
TEST(StatsCodes, EachDistinctValueHasOneCodeInTheOrderFirstSeen) {
  StoredCodes codes;
  EXPECT_EQ(codes.Code("LAKE FORK      "), 0u);
  EXPECT_TRUE(codes.added());
  EXPECT_EQ(codes.Number(StoredCodes::kNoValue), 1u);
  EXPECT_EQ(codes.Code("LAKE FORK     "), 2u);  // one blank fewer is another value
  EXPECT_EQ(codes.Code(std::string("\0\0", 2)), 3u);
  EXPECT_EQ(codes.Code(""), 4u);
  EXPECT_EQ(codes.Number(0), 5u);
  EXPECT_EQ(codes.Number(65535), 6u);
  // Past many growths of the table every value still finds its code.
  std::vector<std::uint32_t> first;
  for (int k = 0; k < 20000; ++k) first.push_back(codes.Code("LAKE " + std::to_string(k)));
  EXPECT_EQ(first.front(), 7u);
  EXPECT_EQ(first.back(), 20006u);
  for (int k = 19999; k >= 0; --k) {
    EXPECT_EQ(codes.Code("LAKE " + std::to_string(k)), first[static_cast<std::size_t>(k)]);
    EXPECT_FALSE(codes.added());
  }
  EXPECT_EQ(codes.Code("LAKE FORK      "), 0u);
  EXPECT_EQ(codes.Number(StoredCodes::kNoValue), 1u);
  EXPECT_EQ(codes.Code(std::string("\0\0", 2)), 3u);
  EXPECT_EQ(codes.Code(""), 4u);
  EXPECT_EQ(codes.Number(0), 5u);
  EXPECT_EQ(codes.size(), 20007u);
}

}  // namespace
}  // namespace lunker
