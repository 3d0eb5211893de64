#include "tools/text.h"

#include <cstdint>

#include "base/cp437.h"

namespace lunker {

std::string TrimmedUtf8(std::string_view stored) {
  std::size_t end = stored.size();
  // A NUL shows as a blank too, so a field padded with NULs trims the same way.
  while (end > 0 && (stored[end - 1] == ' ' || stored[end - 1] == '\0')) --end;
  std::string text;
  text.reserve(end);
  for (std::size_t k = 0; k < end; ++k) {
    text += Cp437Glyph(static_cast<std::uint8_t>(stored[k]));
  }
  return text;
}

}  // namespace lunker
