#include "form/formatting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "form/numeric.h"
#include "store/records.h"

namespace lunker {

namespace {

// Two places: a blank and the digit below 10, else the number itself. Hours
// come from two characters of text, so the number never needs more than two.
std::string HourPlaces(int h) {
  if (h >= 0 && h < 10) return " " + std::to_string(h);
  return std::to_string(h);
}

}  // namespace

TwelveHourTime TimeTo12Hour(std::string_view timeText) {
  // A time text from a damaged or foreign log may be short; missing places count as blanks.
  std::string text(timeText);
  if (text.size() < 4) text.resize(4, ' ');
  int h = RoundToInt16(NumericValue(std::string_view(text).substr(0, 2))).value;
  const std::string minutes = text.substr(text.size() - 2);

  TwelveHourTime result;
  if (h >= 12 && h <= 23) {
    result.marker = "PM";
    h -= 12;
    if (h == 0) h = 12;
  } else {
    result.marker = "AM";
  }
  // 24 is the hour after midnight; 0 can only come from a log written elsewhere
  // and means the same hour.
  if (h == 24 || h == 0) h = 12;
  result.text = HourPlaces(h) + minutes;
  return result;
}

std::string ClockText(std::string_view timeText) {
  const TwelveHourTime shown = TimeTo12Hour(timeText);
  return shown.text.substr(0, 2) + ":" + shown.text.substr(2, 2) + " " + shown.marker;
}

std::string TimeNumberText(int time) {
  if (time < 0 || time > 9999) return std::to_string(time);
  const int hour = time / 100;
  const int minutes = time % 100;
  // Below 100 the hour is 0; it still gets its own two places so the minutes
  // stay in the last two.
  std::string text = HourPlaces(hour);
  text += static_cast<char>('0' + minutes / 10);
  text += static_cast<char>('0' + minutes % 10);
  return text;
}

void ShowTime(Console& console, const ColourScheme& scheme, int row, int column, int time) {
  if (time == 0) {
    WriteAt(console, row, column, "..:..", scheme.normal);
    return;
  }
  WriteAt(console, row, column, ClockText(TimeNumberText(time)), scheme.highlight);
}

std::string FormatPicture(std::string_view picture, double value) {
  const std::size_t point = picture.find('.');
  const int decimals = point == std::string_view::npos ? 0 : int(picture.size() - point - 1);

  // Round half away from zero on the scaled value first, so that 29.99 (held as
  // 29.98999...) still shows as 29.99 and 2.5 as 3.
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0.0) rounded = 0.0;  // no "-0"

  char buffer[512];
  const int written = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
  std::string text =
      written < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(written, 511));
  if (point != std::string_view::npos && decimals == 0) text += '.';

  if (text.size() > picture.size()) return "%" + text;
  return std::string(picture.size() - text.size(), ' ') + text;
}

std::string FormatBarometer(int hundredths) { return FormatPicture("##.##", hundredths / 100.0); }

std::string ListNumber(int value) {
  const std::string digits = std::to_string(value < 0 ? -static_cast<long>(value) : value);
  return (value < 0 ? "-" : " ") + digits + " ";
}

std::string DateDisplay(std::string_view date) {
  const std::string text = FitText(date, 6);
  return text.substr(0, 2) + "/" + text.substr(2, 2) + "/" + text.substr(4, 2);
}

}  // namespace lunker
