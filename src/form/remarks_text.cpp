/*
 * Decides where an overlong remarks line breaks and which line ends the remarks.
 */
#include "form/remarks_text.h"

#include <cctype>

#include "store/records.h"

namespace lunker {

std::size_t RemarksWrapCut(std::string_view line) {
  const auto blank = line.rfind(' ');
  // A last blank at index 70 cuts at 71, keeping the blank on the upper line.
  return blank == std::string_view::npos ? kRemarksTextWidth : blank + 1;
}

bool IsEndWord(std::string_view line) {
  if (line.size() != 3) return false;
  return std::toupper(static_cast<unsigned char>(line[0])) == 'E' &&
         std::toupper(static_cast<unsigned char>(line[1])) == 'N' &&
         std::toupper(static_cast<unsigned char>(line[2])) == 'D';
}

}  // namespace lunker
