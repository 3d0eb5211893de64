/*
 * Fits, trims, capitalises and converts text held either as code page 437 bytes or as UTF-8. The
 * two need different functions: UpperCase changes single bytes by the code page, while
 * UpperCaseUtf8 decodes a character, goes through UpperCase and encodes the result again.
 * VisibleText and AppendTrimmedUtf8 make text printable through Cp437Glyph.
 */
#include "base/text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/cp437.h"
#include "base/utf8.h"

namespace lunker {

// Counts bytes, not characters: at width 5 "bass" gains one blank and "walleye" becomes "walle".
std::string FitText(std::string_view text, std::size_t width) {
  std::string fitted(text.substr(0, std::min(width, text.size())));
  fitted.resize(width, ' ');
  return fitted;
}

std::string AsciiUpperCase(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

std::string UpperCase(std::string text) {
  // The code page 437 letters that have a capital there; the others (a grave,
  // e circumflex, ...) have none and stay as they are.
  static constexpr std::pair<unsigned char, unsigned char> kCapitals[] = {
      {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
      {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
  };
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') {
      ch = static_cast<char>(ch - 'a' + 'A');
      continue;
    }
    // The loop goes on after a match; this is harmless only while no capital in the table is also
    // listed as a small letter.
    for (const auto& [small, capital] : kCapitals) {
      if (static_cast<unsigned char>(ch) == small) ch = static_cast<char>(capital);
    }
  }
  return text;
}

std::string UpperCaseUtf8(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  for (std::size_t k = 0; k < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[k]);
    if (lead < 0x80) {
      text += lead >= 'a' && lead <= 'z' ? static_cast<char>(lead - 'a' + 'A') : utf8[k];
      ++k;
      continue;
    }
    const std::size_t start = k;
    // On success this moves k past the character, so start to k spans its bytes.
    const std::optional<char32_t> cp = DecodeUtf8(utf8, k);
    if (!cp) {
      text += utf8[k++];
      continue;
    }
    const std::optional<std::uint8_t> byte = Cp437Byte(*cp);
    const std::string capital = byte ? UpperCase(std::string(1, static_cast<char>(*byte))) : "";
    // A changed byte means there is a capital: é is 0x82, becomes 0x90 and is written as É.
    // Otherwise the original bytes are copied, as for à or a letter outside the code page.
    if (byte && static_cast<std::uint8_t>(capital[0]) != *byte) {
      text += Cp437Glyph(static_cast<std::uint8_t>(capital[0]));
    } else {
      text.append(utf8, start, k - start);
    }
  }
  return text;
}

std::string VisibleText(std::string_view input) {
  std::string text;
  text.reserve(input.size());
  const auto glyph = [&text](unsigned char byte) {
    text += byte == 0 ? std::string_view("\u2400") : Cp437Glyph(byte);
  };
  for (std::size_t k = 0; k < input.size();) {
    const unsigned char lead = static_cast<unsigned char>(input[k]);
    if (lead >= 0x20 && lead < 0x7F) {
      text += input[k++];
      continue;
    }
    const std::size_t start = k;
    // U+0080 to U+009F decode well but are controls, so they fall below the 0xA0 limit and each of
    // their bytes is drawn as a glyph.
    const std::optional<char32_t> cp = lead < 0x80 ? std::nullopt : DecodeUtf8(input, k);
    if (cp && *cp >= 0xA0) {
      text.append(input, start, k - start);
    } else {
      // A control, or bytes that are not UTF-8: each byte as its glyph.
      k = start + (cp ? k - start : 1);
      for (std::size_t j = start; j < k; ++j) glyph(static_cast<unsigned char>(input[j]));
    }
  }
  return text;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string WithoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

std::string TrimmedUtf8(std::string_view stored) {
  std::string text;
  AppendTrimmedUtf8(text, stored);
  return text;
}

// Appends to out without clearing it. Only the end is trimmed; leading blanks stay.
void AppendTrimmedUtf8(std::string& out, std::string_view stored) {
  std::size_t end = stored.size();
  // A NUL shows as a blank too, so a field padded with NULs trims the same way.
  while (end > 0 && (stored[end - 1] == ' ' || stored[end - 1] == '\0')) --end;
  for (std::size_t k = 0; k < end;) {
    // Printable ASCII is its own glyph: each run of it goes in at once.
    std::size_t run = k;
    while (run < end && static_cast<std::uint8_t>(stored[run]) >= 0x20 &&
           static_cast<std::uint8_t>(stored[run]) < 0x7F)
      ++run;
    out.append(stored.data() + k, run - k);
    if (run == end) break;
    out += Cp437Glyph(static_cast<std::uint8_t>(stored[run]));
    k = run + 1;
  }
}

}  // namespace lunker
