#pragma once
// UTF-8 said once: the terminal's keys, the import's strict reading of a file
// and the statistics' measure of a column all decode it here.

#include <cstddef>
#include <optional>
#include <string_view>

namespace lunker {

inline bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence lead starts: 1 for ASCII, 2 to 4 for a lead
// byte; 0 for a byte no sequence starts with (a continuation, C0, C1, F5-FF).
std::size_t Utf8SequenceLength(unsigned char lead);

// One sequence of text at k, strictly: no overlong form, no surrogate,
// nothing past U+10FFFF. Moves k past it; none, k unchanged, when there is
// no whole sequence there.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& k);

// The characters of text, counted by the bytes that start one.
std::size_t Utf8Length(std::string_view text);

// The first count characters of text (all of it when it has fewer).
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

}  // namespace lunker
