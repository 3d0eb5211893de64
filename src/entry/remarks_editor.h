#pragma once
// The word-wrapping line editor in which the remarks of a new day are typed on
// row 22, one line of up to 75 characters at a time.

#include <functional>
#include <string>
#include <vector>

#include "console/colour_scheme.h"
#include "console/console.h"
#include "form/remarks_text.h"
#include "store/records.h"

namespace lunker {

class RemarksEditor {
 public:
  static constexpr int kRow = 22;
  static constexpr int kFirstColumn = 5;
  static constexpr int kLineLength = static_cast<int>(kRemarksTextWidth);
  static constexpr int kToneHertz = 1830;
  static constexpr int kToneMilliseconds = 55;  // one timer tick

  RemarksEditor(Console& console, const ColourScheme& scheme)
      : console_(console), scheme_(scheme) {}

  // Types lines until "END" in any case on a line of its own or, after the
  // first line, an empty line. Returns the lines to store, in order; an empty
  // first line is kept as a blank remarks line. Works in the rows 22 and 23.
  // lineEnded, when given, sees the lines to store after each one is ended.
  std::vector<std::string> EnterRemarks(
      const std::function<void(const std::vector<std::string>&)>& lineEnded = {});

  // Types one line and returns it. When a 76th character is typed the line is
  // cut after its last blank (after 75 characters when it holds none) and the
  // rest is carried to the start of the next line.
  std::string NextLine();

  int lineNumber() const { return lineNumber_; }
  const std::string& carry() const { return carry_; }

 private:
  void ShowCursor(int column);

  Console& console_;
  const ColourScheme& scheme_;
  int lineNumber_ = 0;
  std::string carry_;
};

}  // namespace lunker
