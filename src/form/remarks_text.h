#pragma once
// The rules a typed remarks line follows wherever remarks are typed: where a
// line that ran past the margin is cut, and the word that ends the remarks.

#include <cstddef>
#include <string_view>

namespace lunker {

// Where a remarks line of more than 75 characters is cut: after its last blank,
// or after 75 characters when it holds none, so that no typed word is lost.
std::size_t RemarksWrapCut(std::string_view line);

// True for the ending word: "END" in any mix of cases, with nothing around it.
bool IsEndWord(std::string_view line);

}  // namespace lunker
