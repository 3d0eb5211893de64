#include "layout/stored_text.h"

#include <cctype>
#include <cstdio>

#include "base/century.h"

namespace lunker {

namespace {

std::optional<std::string> ClockTime(int hour, int minutes) {
  if (hour < 0 || hour > 24 || minutes < 0 || minutes > 59) return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", hour % 24, minutes);
  return std::string(text);
}

}  // namespace

std::optional<int> TwoDigits(std::string_view part, bool blankIsZero) {
  if (part.size() != 2) return std::nullopt;
  if (blankIsZero && part == "  ") return 0;
  const char tens = part[0] == ' ' ? '0' : part[0];
  if (!std::isdigit(static_cast<unsigned char>(tens)) ||
      !std::isdigit(static_cast<unsigned char>(part[1]))) {
    return std::nullopt;
  }
  return (tens - '0') * 10 + (part[1] - '0');
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string::npos; }

std::optional<std::string> IsoDate(std::string_view stored, int currentYear) {
  if (stored.size() != 6) return std::nullopt;
  auto month = TwoDigits(stored.substr(0, 2));
  auto day = TwoDigits(stored.substr(2, 2));
  auto year = TwoDigits(stored.substr(4, 2));
  if (!month || !day || !year || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::nullopt;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", FullYear(*year, currentYear), *month, *day);
  return std::string(text);
}

std::optional<std::string> SolunarTime(std::string_view stored) {
  if (stored.size() != 4 || Blank(stored)) return std::nullopt;
  auto hour = TwoDigits(stored.substr(0, 2));
  // Only the hour was entered: the minutes were left blank.
  auto minutes = TwoDigits(stored.substr(2, 2), true);
  if (!hour || !minutes) return std::nullopt;
  return ClockTime(*hour, *minutes);
}

std::optional<std::string> DetailTime(std::int16_t stored) {
  if (stored <= 0) return std::nullopt;
  return ClockTime(stored / 100, stored % 100);
}

}  // namespace lunker
