#pragma once
// What a user types for a day on the day entry's form, and the records that
// typing gives, so that every screen's tests can type or store a day in a line.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/log.h"
#include "store/records.h"
#include "support/screen_fixture.h"

namespace lunker {

// What a user types for one general section, field by field; time fields are
// raw keys for the time editor.
struct GeneralInput {
  std::string date = "061589";
  std::string location = "lake x";
  std::string airTemp = "72";
  std::string sky = "clear";
  std::string direction = "NW";
  std::string velocity = "10";
  std::string barometer = "30.12";
  std::string baroTrend = "+";
  std::string waterTemp = "65";
  std::string waterLevel = "3";
  std::string levelTrend = "-";
  std::string waterColor = "green";
  std::string moon = "FQ";
  std::string majorHi = "9\r30\r";  // 9:30 AM
  std::string majorLo = "\r";       // left out
  std::string minorHi = "0215x\r";  // 2:15 PM
  std::string minorLo = "\r";
  std::string comment = "good day";
};

// The day record the default GeneralInput gives (links filled in by the test).
DayRecord ExpectedDay();

// A text field is accepted by filling it, else by Enter.
void Field(ScreenFixture& f, const std::string& text, std::size_t width);

// The keys of the general section up to and including the barometer, and after it.
void TypeUpToBarometer(ScreenFixture& f, const GeneralInput& in);
void TypeAfterBarometer(ScreenFixture& f, const GeneralInput& in);
void TypeGeneral(ScreenFixture& f, const GeneralInput& in = {});

// What the sample catch line types in each field after its time, by the
// field table's names.
std::map<std::string, std::string> SampleLineTyping();

// A detail line: its time keys, then the ten fields after it, the sample's
// typing but for area, quantity and depth.
void TypeDetailLine(ScreenFixture& f, const std::string& time, const std::string& area,
                    const std::string& quantity = "2", const std::string& depth = "12");

// No detail lines, no remarks, and back to the menu.
void FinishDay(ScreenFixture& f);

// The sample line as the day entry would store it, with this time, species
// and quantity (links filled in by the store).
DetailRecord SampleDetail(std::int16_t time = 930, const std::string& species = "bass",
                          std::int16_t quantity = 2);

// Stores a day of ExpectedDay() at location and date (MMDDYY, one-digit parts
// with a leading blank) with these lines, straight through the log.
StoredDay StoreSampleDay(Log& log, const std::string& location = "LAKE X",
                         const std::string& date = "061589",
                         const std::vector<DetailRecord>& details = {},
                         const std::vector<std::string>& remarks = {});

}  // namespace lunker
