#include "layout/day_fields.h"

#include <cassert>
#include <iterator>

#include "base/text.h"

namespace lunker {

namespace {

constexpr DayField Day(const char* name, FieldKind kind, std::size_t width,
                       std::string DayRecord::*member) {
  return {name, FieldOf::Day, kind, width, member};
}
constexpr DayField DayNumber(const char* name, FieldKind kind, std::int16_t DayRecord::*member) {
  return {name, FieldOf::Day, kind, 0, nullptr, member};
}
constexpr DayField DayTrend(const char* name, char DayRecord::*member) {
  return {name, FieldOf::Day, FieldKind::Tendency, 1, nullptr, nullptr, member};
}
constexpr DayField Line(const char* name, std::size_t width, std::string DetailRecord::*member) {
  return {name, FieldOf::Line, FieldKind::Text, width, nullptr, nullptr, nullptr, member};
}
constexpr DayField LineNumber(const char* name, FieldKind kind,
                              std::int16_t DetailRecord::*member) {
  return {name, FieldOf::Line, kind, 0, nullptr, nullptr, nullptr, nullptr, member};
}

constexpr DayField kGeneralFields[] = {
    Day("date", FieldKind::Date, kDateWidth, &DayRecord::date),
    Day("location", FieldKind::Text, kLocationWidth, &DayRecord::location),
    DayNumber("airTemp", FieldKind::Whole, &DayRecord::airTemp),
    Day("sky", FieldKind::Text, kSkyWidth, &DayRecord::sky),
    DayNumber("barometer", FieldKind::Hundredths, &DayRecord::barometer),
    DayTrend("baroTrend", &DayRecord::baroTrend),
    Day("windDirection", FieldKind::Text, kWindDirectionWidth, &DayRecord::windDirection),
    Day("windVelocity", FieldKind::Text, kWindVelocityWidth, &DayRecord::windVelocity),
    Day("waterTemp", FieldKind::Text, kWaterTempWidth, &DayRecord::waterTemp),
    DayNumber("waterLevel", FieldKind::Whole, &DayRecord::waterLevel),
    DayTrend("levelTrend", &DayRecord::levelTrend),
    Day("waterColor", FieldKind::Text, kWaterColorWidth, &DayRecord::waterColor),
    Day("majorHi", FieldKind::SolunarTime, kSolunarTimeWidth, &DayRecord::majorHi),
    Day("majorLo", FieldKind::SolunarTime, kSolunarTimeWidth, &DayRecord::majorLo),
    Day("minorHi", FieldKind::SolunarTime, kSolunarTimeWidth, &DayRecord::minorHi),
    Day("minorLo", FieldKind::SolunarTime, kSolunarTimeWidth, &DayRecord::minorLo),
    Day("moon", FieldKind::Text, kMoonWidth, &DayRecord::moon),
    Day("comment", FieldKind::Text, kCommentWidth, &DayRecord::comment),
};

constexpr DayField kLineFields[] = {
    LineNumber("time", FieldKind::LineTime, &DetailRecord::time),
    Line("area", kAreaWidth, &DetailRecord::area),
    Line("species", kSpeciesWidth, &DetailRecord::species),
    LineNumber("quantity", FieldKind::Whole, &DetailRecord::quantity),
    Line("fishSize", kFishSizeWidth, &DetailRecord::fishSize),
    Line("method", kMethodWidth, &DetailRecord::method),
    LineNumber("depth", FieldKind::Whole, &DetailRecord::depth),
    Line("tackle", kTackleWidth, &DetailRecord::tackle),
    Line("lure", kLureWidth, &DetailRecord::lure),
    Line("lureColor", kLureColorWidth, &DetailRecord::lureColor),
    Line("lureSize", kLureSizeWidth, &DetailRecord::lureSize),
};

}  // namespace

std::span<const DayField> GeneralFields() { return kGeneralFields; }
std::span<const DayField> LineFields() { return kLineFields; }

const DayField* FindField(std::string_view name) {
  for (std::span<const DayField> fields : {GeneralFields(), LineFields()}) {
    for (const DayField& field : fields) {
      if (name == field.name) return &field;
    }
  }
  return nullptr;
}

bool StoredAsText(const DayField& field) {
  return field.dayText != nullptr || field.dayTrend != nullptr || field.lineText != nullptr;
}

std::string StoredText(const DayField& field, const DayRecord& day, const DetailRecord& line) {
  if (field.dayText) return day.*field.dayText;
  if (field.dayTrend) return std::string(1, day.*field.dayTrend);
  assert(field.lineText && "a number has no stored text");
  return line.*field.lineText;
}

std::int16_t StoredNumber(const DayField& field, const DayRecord& day, const DetailRecord& line) {
  if (field.dayNumber) return day.*field.dayNumber;
  assert(field.lineNumber && "a text has no stored number");
  return line.*field.lineNumber;
}

void SetStoredText(const DayField& field, DayRecord& day, DetailRecord& line,
                   std::string_view text) {
  if (field.dayTrend) {
    day.*field.dayTrend = text.empty() ? ' ' : text.front();
  } else if (field.dayText) {
    day.*field.dayText = FitText(text, field.width);
  } else {
    assert(field.lineText && "a number has no stored text");
    line.*field.lineText = FitText(text, field.width);
  }
}

void SetStoredNumber(const DayField& field, DayRecord& day, DetailRecord& line,
                     std::int16_t number) {
  if (field.dayNumber) {
    day.*field.dayNumber = number;
  } else {
    assert(field.lineNumber && "a text has no stored number");
    line.*field.lineNumber = number;
  }
}

}  // namespace lunker
