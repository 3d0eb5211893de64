/*
 * Describes a day's general fields and its catch-line fields in two constant tables, whose rows
 * say where a value is stored and how it is captioned, shown, typed, corrected and printed. Each
 * row reaches its record through one pointer to member and leaves the others null. The functions
 * that read, write or locate a value test which pointer is set, so callers pass a field and both
 * records without a case for each name. Row order in the general table matters, because a field
 * without a caption borrows that of the row before it.
 */
#include "layout/day_fields.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <iterator>

#include "base/text.h"

// Each row of the tables names only what its field has; the rest keep the
// defaults of their members, which this warning would have spelt out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace lunker {

namespace {

// This builder and the four after it fill DayField by position. The pointer slots run day text,
// day number, day trend, line text, line number, and each nullptr skips one, so a new member
// placed among them means changing the builders too.
constexpr DayField Day(const char* name, FieldKind kind, std::size_t width,
                       std::string DayRecord::*member) {
  return {name, FieldOf::Day, kind, width, member};
}
// Width stays 0 for a number; ImagePlaceOf takes its size from the 16-bit type instead.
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

// Works on its own copy of the field and returns it, which keeps a table row a constant
// expression. Rows that pass no printed form, such as comment and depth, get a default Shown.
constexpr DayField With(DayField field, FieldScreen screen, Shown printed = {}) {
  field.screen = screen;
  field.printed = printed;
  return field;
}

using enum ShowForm;
using G = CaptionGroup;
constexpr WhenEmpty kLeft = WhenEmpty::Left;
constexpr WhenEmpty kBlanked = WhenEmpty::Blanked;
constexpr WhenEmpty kDotted = WhenEmpty::Dotted;

// A solunar time: its caption, where it stands, and its forms.
constexpr FieldScreen Solunar(const char* caption, int row, CaptionGroup group) {
  // The four solunar times share columns 66 and 70 and differ in caption, row and group alone. An
  // empty time is treated differently by the two forms: kLeft when viewed, kDotted when kept.
  return {.caption = caption,
          .captionAt = {row, 66},
          .group = group,
          .valueAt = {row, 70},
          .viewed = {Clock, 0, kLeft},
          .typedAt = {row, 70},
          .typed = kClockPlaces,
          .corrected = kClockPlaces,
          .kept = {Clock, 0, kDotted}};
}

// A text shown, typed and corrected in the same places at one width.
constexpr FieldScreen Plain(const char* caption, Spot captionAt, CaptionGroup group, Spot valueAt,
                            int width) {
  // One valueAt serves both showing and typing. A field whose places differ has to spell out its
  // row instead, as airTemp does: shown from column 12, typed from column 13.
  return {.caption = caption,
          .captionAt = captionAt,
          .group = group,
          .valueAt = valueAt,
          .viewed = {Text, width},
          .typedAt = valueAt,
          .typed = width,
          .corrected = width,
          .kept = {Text, width}};
}

// The store's widths are unsigned and the layout's are int. In LineText the width is a parameter,
// not a constant, so without this cast the braces would reject it as a narrowing conversion.
constexpr int W(std::size_t width) { return static_cast<int>(width); }

// baroTrend must stay directly after barometer, and levelTrend directly after waterLevel: neither
// has a caption, and CaptionField steps back exactly one row to find it. The date has no caption
// either and stands first, so it must not be passed to CaptionField. Rows are offsets rather than
// screen rows, which is why location can stand at -1. The kinds are written FieldKind::Text in
// full because a bare Text here means the ShowForm value.
constexpr DayField kGeneralFields[] = {
    With(Day("date", FieldKind::Date, kDateWidth, &DayRecord::date),
         {.valueAt = {0, 37}, .listColumn = 5}, {Date}),
    With(Day("location", FieldKind::Text, kLocationWidth, &DayRecord::location),
         {.caption = "Location:",
          .captionAt = {-1, 20},
          .typedAt = {-1, 30},
          .typed = 30,
          .typing = Typing::Capitals,
          .listColumn = 15},
         {Text, W(kLocationWidth)}),
    With(DayNumber("airTemp", FieldKind::Whole, &DayRecord::airTemp),
         {.caption = "Air Temp:",
          .captionAt = {2, 3},
          .group = G::Weather,
          .valueAt = {2, 12},
          .viewed = {Picture, 0, kLeft, "####"},
          .typedAt = {2, 13},
          .typed = 3,
          .corrected = 4,
          .kept = {Picture, 5, kBlanked, "####"}},
         {ListNumber}),
    With(Day("sky", FieldKind::Text, kSkyWidth, &DayRecord::sky),
         Plain("Sky:", {3, 3}, G::Weather, {3, 8}, W(kSkyWidth)), {Text, W(kSkyWidth)}),
    With(DayNumber("barometer", FieldKind::Hundredths, &DayRecord::barometer),
         {.caption = "Barometer:",
          .captionAt = {7, 3},
          .group = G::Weather,
          .valueAt = {7, 14},
          .viewed = {Barometer, 0, kLeft},
          .typedAt = {7, 14},
          .typed = 5,
          .corrected = 5,
          .kept = {Barometer, 5, kBlanked}},
         {Barometer, 0, kLeft}),
    With(DayTrend("baroTrend", &DayRecord::baroTrend),
         {.group = G::Weather,
          .valueAt = {7, 20},
          .viewed = {Mark, 0, kLeft},
          .typedAt = {7, 22},
          .typed = 1,
          .promptColumn = 20,
          .corrected = 1,
          .kept = {Mark}},
         {.form = Words, .steady = "(Steady)"}),
    With(Day("windDirection", FieldKind::Text, kWindDirectionWidth, &DayRecord::windDirection),
         Plain("Direction:", {5, 6}, G::Wind, {5, 17}, W(kWindDirectionWidth)),
         {Text, W(kWindDirectionWidth)}),
    With(Day("windVelocity", FieldKind::Text, kWindVelocityWidth, &DayRecord::windVelocity),
         {.caption = "Velocity:",
          .captionAt = {6, 6},
          .group = G::Wind,
          .valueAt = {6, 16},
          .viewed = {Text, W(kWindVelocityWidth), kLeft, nullptr, "mph", 19},
          .typedAt = {6, 16},
          .typed = W(kWindVelocityWidth),
          .typingUnit = "MPH",
          .typingUnitColumn = 19,
          .corrected = W(kWindVelocityWidth),
          .kept = {Text, W(kWindVelocityWidth)}},
         {Text, W(kWindVelocityWidth), kLeft, nullptr, " mph"}),
    With(Day("waterTemp", FieldKind::Text, kWaterTempWidth, &DayRecord::waterTemp),
         Plain("Temperature:", {2, 33}, G::Water, {2, 46}, W(kWaterTempWidth)),
         {Text, W(kWaterTempWidth)}),
    With(DayNumber("waterLevel", FieldKind::Whole, &DayRecord::waterLevel),
         {.caption = "Level:",
          .captionAt = {3, 33},
          .group = G::Water,
          .valueAt = {3, 40},
          .viewed = {Picture, 0, kLeft, "####", "ft", 45},
          .typedAt = {3, 40},
          .typed = 5,
          .typingUnit = "ft",
          .typingUnitColumn = 46,
          .corrected = 4,
          .kept = {Picture, 5, kBlanked, "####"}},
         {ListNumber}),
    With(DayTrend("levelTrend", &DayRecord::levelTrend),
         {.group = G::Water,
          .valueAt = {3, 48},
          .viewed = {Mark, 0, kLeft},
          .typedAt = {3, 51},
          .typed = 1,
          .promptColumn = 49,
          .corrected = 1,
          .kept = {Mark}},
         {.form = Words}),
    With(Day("waterColor", FieldKind::Text, kWaterColorWidth, &DayRecord::waterColor),
         Plain("Color:", {4, 33}, G::Water, {4, 40}, W(kWaterColorWidth)),
         {Text, W(kWaterColorWidth)}),
    With(Day("majorHi", FieldKind::SolunarTime, kSolunarTimeWidth, &DayRecord::majorHi),
         Solunar("Hi:", 3, G::Major), {Clock, 0, kLeft}),
    With(Day("majorLo", FieldKind::SolunarTime, kSolunarTimeWidth, &DayRecord::majorLo),
         Solunar("Lo:", 4, G::Major), {Clock, 0, kLeft}),
    With(Day("minorHi", FieldKind::SolunarTime, kSolunarTimeWidth, &DayRecord::minorHi),
         Solunar("Hi:", 6, G::Minor), {Clock, 0, kLeft}),
    With(Day("minorLo", FieldKind::SolunarTime, kSolunarTimeWidth, &DayRecord::minorLo),
         Solunar("Lo:", 7, G::Minor), {Clock, 0, kLeft}),
    With(Day("moon", FieldKind::Text, kMoonWidth, &DayRecord::moon),
         Plain("Moon:", {6, 33}, G::General, {6, 39}, W(kMoonWidth)), {Text, W(kMoonWidth)}),
    With(Day("comment", FieldKind::Text, kCommentWidth, &DayRecord::comment),
         {.caption = "Comment:",
          .captionAt = {8, 1},
          .group = G::General,
          .typedAt = {8, 10},
          .typed = W(kCommentWidth),
          .listColumn = 50}),
};

// A catch line's text field: shown, typed and corrected in the same places.
constexpr DayField LineText(const char* name, std::size_t width, std::string DetailRecord::*member,
                            const char* caption, Spot captionAt, Spot valueAt, ShowForm printed) {
  // On the screen each of these fields uses the form Text; the printed form is the caller's
  // choice, for example Text for area and TrimmedText for species.
  return With(Line(name, width, member), Plain(caption, captionAt, G::None, valueAt, W(width)),
              {printed, W(width)});
}

// Each row here has its own caption, so CaptionField returns the field itself and the order
// carries no borrowed captions. Names must also differ from those in kGeneralFields, since
// FindField searches that table first.
constexpr DayField kLineFields[] = {
    With(LineNumber("time", FieldKind::LineTime, &DetailRecord::time),
         {.caption = "Time:",
          .captionAt = {0, 1},
          .valueAt = {0, 7},
          .viewed = {Clock, 0, kLeft},
          .typedAt = {0, 7},
          .typed = kClockPlaces,
          .corrected = kClockPlaces,
          .kept = {Clock, 0, kDotted}},
         {Clock, 0, kLeft}),
    LineText("area", kAreaWidth, &DetailRecord::area, "Area:", {0, 31}, {0, 37}, Text),
    LineText("species", kSpeciesWidth, &DetailRecord::species, "Species:", {1, 3}, {1, 12},
             TrimmedText),
    With(LineNumber("quantity", FieldKind::Whole, &DetailRecord::quantity),
         {.caption = "Quantity:",
          .captionAt = {2, 3},
          .valueAt = {2, 13},
          .viewed = {ListNumber, 0, kLeft},
          .typedAt = {2, 13},
          .typed = 3,
          .corrected = 4,
          .kept = {Picture, 0, WhenEmpty::Written, "####"}},
         {Picture, 0, WhenEmpty::Written, "###"}),
    LineText("fishSize", kFishSizeWidth, &DetailRecord::fishSize, "Size:", {3, 3}, {3, 9},
             TrimmedText),
    LineText("method", kMethodWidth, &DetailRecord::method, "Method:", {1, 31}, {1, 39},
             TrimmedText),
    With(LineNumber("depth", FieldKind::Whole, &DetailRecord::depth),
         {.caption = "Depth:",
          .captionAt = {2, 31},
          .valueAt = {2, 38},
          .viewed = {ListNumber, 0, kLeft, nullptr, " ft"},
          .typedAt = {2, 38},
          .typed = 3,
          .corrected = 4,
          .kept = {Picture, 4, kBlanked, "###"}}),
    LineText("tackle", kTackleWidth, &DetailRecord::tackle, "Tackle:", {1, 55}, {1, 63}, Text),
    LineText("lure", kLureWidth, &DetailRecord::lure, "Lure/Bait:", {2, 55}, {2, 65}, Text),
    LineText("lureColor", kLureColorWidth, &DetailRecord::lureColor, "Color:", {3, 55}, {3, 62},
             TrimmedText),
    LineText("lureSize", kLureSizeWidth, &DetailRecord::lureSize, "Size:", {4, 55}, {4, 61}, Text),
};

// Looks in the general table alone. A name not found there gives a null pointer, which is still a
// valid constant, so a misspelt entry in the typing order would compile.
constexpr const DayField* Named(std::string_view name) {
  for (const DayField& field : kGeneralFields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

// Holds pointers into kGeneralFields, so a field can change its place in the typing order without
// moving in the table. The two orders do differ: wind is typed before the barometer but stands
// after it in the table. The date is the one general field left out.
constexpr const DayField* kGeneralTypingOrder[] = {
    Named("location"),     Named("airTemp"),    Named("sky"),        Named("windDirection"),
    Named("windVelocity"), Named("barometer"),  Named("baroTrend"),  Named("waterTemp"),
    Named("waterLevel"),   Named("levelTrend"), Named("waterColor"), Named("moon"),
    Named("majorHi"),      Named("majorLo"),    Named("minorHi"),    Named("minorLo"),
    Named("comment"),
};

// Gives each group one bit, at the position of its enum value: a group with value 2 adds 4 to the
// mask. The values must therefore stay below the number of bits in an unsigned.
constexpr unsigned Groups(std::initializer_list<CaptionGroup> groups) {
  unsigned bits = 0;
  for (CaptionGroup group : groups) bits |= 1u << static_cast<unsigned>(group);
  return bits;
}

// A heading may serve several groups. A wind field lights "Weather-", "Wind-" and "General", while
// a sky or air temperature field lights "Weather-" and "General" but not "Wind-". G::None is in
// none of the masks, so the catch-line texts light no heading.
constexpr Heading kGeneralHeadings[] = {
    {"Weather-", {1, 1}, Groups({G::Weather, G::Wind})},
    {"Wind-", {4, 3}, Groups({G::Wind})},
    {"Water Condition-", {1, 30}, Groups({G::Water})},
    {"Solunar Time-", {1, 60}, Groups({G::Major, G::Minor})},
    {"Major-", {2, 63}, Groups({G::Major})},
    {"Minor-", {5, 63}, Groups({G::Minor})},
    {"General", {0, 38}, Groups({G::General, G::Weather, G::Wind, G::Water, G::Major, G::Minor})},
};

}  // namespace

// The spans view constant arrays that live for the whole run, so pointers and references to their
// fields stay valid and may be kept.
std::span<const DayField> GeneralFields() { return kGeneralFields; }
std::span<const DayField> LineFields() { return kLineFields; }

std::span<const DayField* const> GeneralTypingOrder() { return kGeneralTypingOrder; }

std::span<const Heading> GeneralHeadings() { return kGeneralHeadings; }

bool HeadingLitWith(const Heading& heading, const DayField& field) {
  // Moves the group's own bit down to the lowest place and tests it there, the reverse of the
  // shift in Groups.
  return (heading.groups >> static_cast<unsigned>(field.screen.group)) & 1u;
}

// The field must be an element of one of the tables, not a copy, because its index comes from its
// address. For baroTrend the index is 5, so the result is row 4, barometer.
const DayField& CaptionField(const DayField& field) {
  if (field.screen.caption != nullptr) return field;
  const std::span<const DayField> fields =
      field.of == FieldOf::Day ? GeneralFields() : LineFields();
  const std::size_t at = static_cast<std::size_t>(&field - fields.data());
  // Rules out the first row, which has none before it. The test disappears when NDEBUG is defined,
  // so callers have to keep to the rule themselves.
  assert(at > 0 && at < fields.size() && "a field without a caption follows the one it shares");
  return fields[at - 1];
}

// The match is exact, including case. An unknown name gives a null pointer, which the caller must
// test before use.
const DayField* FindField(std::string_view name) {
  for (std::span<const DayField> fields : {GeneralFields(), LineFields()}) {
    for (const DayField& field : fields) {
      if (name == field.name) return &field;
    }
  }
  return nullptr;
}

// Tells which pair of functions suits a field: StoredText and SetStoredText when true,
// StoredNumber and SetStoredNumber when false. A trend counts as text although it is held in a
// single char.
bool StoredAsText(const DayField& field) {
  return field.dayText != nullptr || field.dayTrend != nullptr || field.lineText != nullptr;
}

// Both records are passed for any field, but just the one that owns it is read. The result is a
// copy at the stored width, with any padding blanks still in it.
std::string StoredText(const DayField& field, const DayRecord& day, const DetailRecord& line) {
  if (field.dayText) return day.*field.dayText;
  if (field.dayTrend) return std::string(1, day.*field.dayTrend);
  assert(field.lineText && "a number has no stored text");
  return line.*field.lineText;
}

// Asking for the number of a text field breaks the precondition: with assertions off, the last
// line would go through a null member pointer.
std::int16_t StoredNumber(const DayField& field, const DayRecord& day, const DetailRecord& line) {
  if (field.dayNumber) return day.*field.dayNumber;
  assert(field.lineNumber && "a text has no stored number");
  return line.*field.lineNumber;
}

void SetStoredText(const DayField& field, DayRecord& day, DetailRecord& line,
                   std::string_view text) {
  if (field.dayTrend) {
    // A trend is one character: an empty text stores a blank, and anything after the first
    // character is dropped.
    day.*field.dayTrend = text.empty() ? ' ' : text.front();
  } else {
    assert((field.dayText || field.lineText) && "a number has no stored text");
    // Fitted in the member's own storage, as FitText would: the import sets
    // millions of them.
    std::string& to = field.dayText ? day.*field.dayText : line.*field.lineText;
    to.assign(text.substr(0, std::min(field.width, text.size())));
    // The text was already cut to the width above, so this can only pad. At width 5, "AB" gains
    // three blanks, and a text of seven characters has lost its last two.
    to.resize(field.width, ' ');
  }
}

// Gives the offset and length in bytes of a field's stored form. The pointers are tested one by
// one and the last return takes what remains to be a line number, so a further kind of member
// needs its own test before it.
ImagePlace ImagePlaceOf(const DayField& field) {
  if (field.dayText != nullptr) return {ImageOffsetOf(field.dayText), field.width};
  if (field.dayNumber != nullptr) return {ImageOffsetOf(field.dayNumber), sizeof(std::int16_t)};
  if (field.dayTrend != nullptr) return {ImageOffsetOf(field.dayTrend), sizeof(char)};
  if (field.lineText != nullptr) return {ImageOffsetOf(field.lineText), field.width};
  return {ImageOffsetOf(field.lineNumber), sizeof(std::int16_t)};
}

// The number arrives already narrowed to 16 bits and is stored as it is. Range checks belong
// before the call, where NumberValue can still report a value that does not fit.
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
