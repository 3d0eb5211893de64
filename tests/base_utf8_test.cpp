#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "base/utf8.h"

namespace lunker {
namespace {

struct DecodeCase {
  std::string_view bytes;
  std::optional<char32_t> cp;  // none: refused, nothing taken
};

// Strict: each form a lax decoder would let through as some other character.
TEST(BaseUtf8, DecodesOneSequenceStrictly) {
  const DecodeCase cases[] = {
      {"A", U'A'},
      {"\xC3\xA9", U'\u00E9'},
      {"\xE2\x82\xAC", U'\u20AC'},
      {"\xF0\x9F\x90\x9F", U'\U0001F41F'},
      {"\xC0\xAF", std::nullopt},          // overlong '/'
      {"\xC1\xBF", std::nullopt},          // overlong
      {"\xE0\x80\xAF", std::nullopt},      // overlong, three bytes
      {"\xF0\x80\x80\xAF", std::nullopt},  // overlong, four bytes
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // past U+10FFFF
      {"\xF5\x80\x80\x80", std::nullopt},  // no lead byte
      {"\x80", std::nullopt},              // a continuation alone
      {"\xE2\x82", std::nullopt},          // cut short
      {"\xC3(", std::nullopt},             // not continued
  };
  for (const DecodeCase& c : cases) {
    std::size_t k = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, k), c.cp) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(k, c.cp ? c.bytes.size() : 0u);
  }
}

TEST(BaseUtf8, CountsAndCutsByCharacters) {
  EXPECT_EQ(Utf8Length("caf\xC3\xA9 \xE2\x82\xAC"), 6u);
  EXPECT_EQ(Utf8Prefix("caf\xC3\xA9 au lait", 4), "caf\xC3\xA9");
  EXPECT_EQ(Utf8Prefix("caf\xC3\xA9", 3), "caf");
  EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
  EXPECT_EQ(Utf8Prefix("ab", 0), "");
}

}  // namespace
}  // namespace lunker
