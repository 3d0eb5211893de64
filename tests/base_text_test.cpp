#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace lunker {
namespace {

TEST(BaseText, UpperCaseReachesEveryLetterThatHasACapital) {
  const std::pair<std::string, std::string> cases[] = {
      {"big lake 12", "BIG LAKE 12"},
      {"lac l\x82man", "LAC L\x90MAN"},  // e acute
      {"\x87\x81\x84\x86\x91\x94\xA4", "\x80\x9A\x8E\x8F\x92\x99\xA5"},
      {"\x85\x88\x8A\x93\xA0", "\x85\x88\x8A\x93\xA0"},  // no capital in the code page
      {"\x90\x9A\xE1\xF8~{}", "\x90\x9A\xE1\xF8~{}"},    // capitals and signs stay
  };
  for (const auto& [typed, upper] : cases) EXPECT_EQ(UpperCase(typed), upper) << typed;
}

}  // namespace
}  // namespace lunker
