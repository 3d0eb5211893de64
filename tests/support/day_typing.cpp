/*
 * Turns sample values into keystrokes for the day entry form, and into the records those
 * keystrokes should give. The Type functions send the fields in the order the form asks for them,
 * with Field deciding where Enter is needed. SampleLineTyping feeds both the typed detail line and
 * SampleDetail, so the two agree, while StoreSampleDay goes past the form and writes to the log
 * directly.
 */
#include "support/day_typing.h"

#include <gtest/gtest.h>

#include "form/day_layout.h"
#include "layout/day_fields.h"
#include "support/scripted_device.h"

namespace lunker {

// The day record those keys give (links filled in by the test).
DayRecord ExpectedDay() {
  DayRecord day;
  // The location is typed as "lake x" but expected in capitals, while sky, color and comment keep
  // their case.
  day.location = "LAKE X";
  day.date = "061589";
  day.airTemp = 72;
  day.sky = "clear";
  day.barometer = 3012;
  day.baroTrend = '+';
  day.windDirection = "NW";
  day.windVelocity = "10";
  day.waterTemp = "65";
  day.waterLevel = 3;
  day.levelTrend = '-';
  day.waterColor = "green";
  day.majorHi = " 930";
  day.majorLo = "";
  day.minorHi = "1415";
  day.minorLo = "";
  day.moon = "FQ";
  day.comment = "good day";
  return day;
}

// A text field is accepted by filling it, else by Enter.
void Field(ScreenFixture& f, const std::string& text, std::size_t width) {
  f.Type(text);
  // "NW" at width 2 is accepted by its last letter; an Enter after it would go to the next field.
  if (text.size() < width) f.Press(keys::kEnter);
}

// The keys of the general section up to and including the barometer.
void TypeUpToBarometer(ScreenFixture& f, const GeneralInput& in) {
  f.Type(in.date);
  Field(f, in.location, 30);
  Field(f, in.airTemp, 3);
  Field(f, in.sky, 15);
  Field(f, in.direction, 2);
  Field(f, in.velocity, 2);
  Field(f, in.barometer, 5);
}

void TypeAfterBarometer(ScreenFixture& f, const GeneralInput& in) {
  // This is typing order, not record order: the moon comes before the four times, which carry
  // their own Enter keys.
  Field(f, in.baroTrend, 1);
  Field(f, in.waterTemp, 2);
  Field(f, in.waterLevel, 5);
  Field(f, in.levelTrend, 1);
  Field(f, in.waterColor, 10);
  Field(f, in.moon, 2);
  f.Type(in.majorHi);
  f.Type(in.majorLo);
  f.Type(in.minorHi);
  f.Type(in.minorLo);
  Field(f, in.comment, 25);
}

void TypeGeneral(ScreenFixture& f, const GeneralInput& in) {
  TypeUpToBarometer(f, in);
  TypeAfterBarometer(f, in);
}

// A detail line: its time keys, then the ten fields after it.
void TypeDetailLine(ScreenFixture& f, const std::string& time, const std::string& area,
                    const std::string& quantity, const std::string& depth) {
  std::map<std::string, std::string> typed = SampleLineTyping();
  typed["area"] = area;
  typed["quantity"] = quantity;
  typed["depth"] = depth;
  f.Type(time);
  for (const DayField& field : LineFields()) {
    // The time went in first as raw keys, and the sample map has no entry for it, so at() would
    // throw here.
    if (field.kind == FieldKind::LineTime) continue;
    Field(f, typed.at(field.name), static_cast<std::size_t>(field.screen.typed));
  }
}

// No detail lines, no remarks, and back to the menu.
void FinishDay(ScreenFixture& f) {
  // Order matters: Esc declines the detail lines, END closes the remarks, and N answers what is
  // asked last.
  f.Press(keys::kEsc);
  f.Type("END\r");
  f.Type("N\r");
}

std::map<std::string, std::string> SampleLineTyping() {
  return {{"area", "north cove"},  {"species", "bass"}, {"quantity", "2"},  {"fishSize", "14in"},
          {"method", "casting"},   {"depth", "12"},     {"tackle", "spin"}, {"lure", "worm"},
          {"lureColor", "purple"}, {"lureSize", "6in"}};
}

DetailRecord SampleDetail(std::int16_t time, const std::string& species, std::int16_t quantity) {
  DetailRecord line;
  DayRecord noDay;
  for (const auto& [name, text] : SampleLineTyping()) {
    // Each text goes through the field table's own conversion. TakeTyped also wants a day record,
    // so noDay is passed and then dropped.
    const DayField* field = FindField(name);
    EXPECT_TRUE(field && TakeTyped(*field, noDay, line, text)) << name;
  }
  line.time = time;
  line.species = species;
  line.quantity = quantity;
  return line;
}

StoredDay StoreSampleDay(Log& log, const std::string& location, const std::string& date,
                         const std::vector<DetailRecord>& details,
                         const std::vector<std::string>& remarks) {
  NewDay day;
  // No typing is converted here, so location and date must be given in the form the record holds.
  day.day = ExpectedDay();
  day.day.location = location;
  day.day.date = date;
  day.details = details;
  day.remarks = remarks;
  return log.StoreNewDay(day);
}

}  // namespace lunker
