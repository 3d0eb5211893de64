/*
 * Decodes UTF-8 strictly, one sequence at a time, while the counting and cutting functions only
 * tell continuation bytes from the rest and so accept malformed text too.
 */
#include "base/utf8.h"

#include <cstdint>

namespace lunker {

std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& k) {
  if (k >= text.size()) return std::nullopt;
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  const std::size_t length = Utf8SequenceLength(byte(k));
  if (length == 0 || k + length > text.size()) return std::nullopt;
  if (length == 1) return byte(k++);
  static constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // The shift leaves just the lead byte's payload bits. For C3 A9 the length is 2 and the mask
  // 0x1F, so cp starts as 3 and becomes 0xC0 | 0x29 = 0xE9.
  char32_t cp = byte(k) & (0x7F >> length);
  for (std::size_t j = 1; j < length; ++j) {
    if (!IsUtf8Continuation(byte(k + j))) return std::nullopt;
    cp = (cp << 6) | (byte(k + j) & 0x3F);
  }
  if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  k += length;
  return cp;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t length = 0;
  for (char c : text) length += !IsUtf8Continuation(static_cast<unsigned char>(c));
  return length;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t count) {
  std::size_t started = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // Cuts only where character count + 1 starts, so the continuation bytes of the last kept
    // character stay with it.
    if (!IsUtf8Continuation(static_cast<unsigned char>(text[k])) && ++started > count) {
      return text.substr(0, k);
    }
  }
  return text;
}

}  // namespace lunker
