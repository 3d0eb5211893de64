#pragma once
// Code page 437 as the terminal shows it and the export writes it: every one of
// the 256 byte values has a printable glyph, so no byte from a log file reaches
// a terminal or an exported file as a control character.

#include <cstdint>
#include <optional>
#include <string_view>

namespace lunker {

// The Unicode code point drawn for a code page 437 byte.
char32_t Cp437CodePoint(std::uint8_t byte);
// The same glyph encoded in UTF-8 (one to three bytes).
std::string_view Cp437Glyph(std::uint8_t byte);
// The byte whose glyph is code point, the way back; none when code page 437
// has no such character. A blank is 32, never the 0 that is also drawn blank.
std::optional<std::uint8_t> Cp437Byte(char32_t codePoint);
// The byte, 128 to 254, whose glyph is codePoint: the letters and signs beyond
// ASCII that a typed character can become. None for any other code point.
std::optional<std::uint8_t> Cp437LetterByte(char32_t codePoint);

}  // namespace lunker
