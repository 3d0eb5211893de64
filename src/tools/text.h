#pragma once
// Stored text as the tools write it: trailing blanks dropped and every byte
// turned into its code page 437 character in UTF-8, so that nothing read from
// a log file reaches a terminal or an exported file as a control character.

#include <string>
#include <string_view>

namespace lunker {

std::string TrimmedUtf8(std::string_view stored);

}  // namespace lunker
