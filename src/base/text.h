#pragma once
// Small text helpers that the records, the screens and the report share.

#include <cstddef>
#include <string>
#include <string_view>

namespace lunker {

// Text padded on the right with blanks, or cut, to exactly width characters.
std::string FitText(std::string_view text, std::size_t width);

// Letters in capitals: a to z, and the code page 437 letters that have a
// capital in it (\x82 e acute as \x90, \xA4 n tilde as \xA5, ...); every
// other byte as it is.
std::string UpperCase(std::string text);

// UTF-8 text capitalised by UpperCase's rule: each character code page 437
// has is turned into its capital there (é into É, ñ into Ñ, a into A); every
// other character, and bytes that are not UTF-8, as they are. Text read from a
// log and text typed by the user compare alike this way.
std::string UpperCaseUtf8(std::string_view utf8);

// Text from outside (a file, a command line) as a message may quote it
// without harm: printable UTF-8 as it is; a control character (C0, DEL, C1)
// and every byte that is not UTF-8 as its code page 437 glyph, the way the
// log's own text is shown (ESC as \u2190, a NUL as \u2400), so that nothing
// quoted reaches a terminal as a control.
std::string VisibleText(std::string_view input);

// Letters a to z in capitals; every other byte as it is.
std::string AsciiUpperCase(std::string text);

// Without the blanks at either end.
std::string Trimmed(std::string_view text);

// Without the blanks at its end.
std::string WithoutTrailingBlanks(std::string_view text);

// Stored text as the tools write it: trailing blanks (and NULs) dropped and
// every byte turned into its code page 437 character in UTF-8, so that nothing
// read from a log file reaches a terminal or an exported file as a control
// character.
std::string TrimmedUtf8(std::string_view stored);
// The same appended to out, for a writer that reuses its buffer.
void AppendTrimmedUtf8(std::string& out, std::string_view stored);

}  // namespace lunker
