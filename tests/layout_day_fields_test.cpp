#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "form/day_layout.h"
#include "layout/day_fields.h"
#include "store/records.h"

namespace lunker {
namespace {

// A value of the field's full width that no other field holds.
void Distinct(const DayField& field, DayRecord& day, DetailRecord& line, int k) {
  if (field.kind == FieldKind::Tendency) {
    SetStoredText(field, day, line, "+");
  } else if (StoredAsText(field)) {
    SetStoredText(field, day, line, std::string(field.width, static_cast<char>('A' + k)));
  } else {
    SetStoredNumber(field, day, line, static_cast<std::int16_t>(1000 + k));
  }
}

// Each field's member is its own: a value put into one field comes back out of
// the record's byte image, at its full width, and every other field stays empty.
TEST(DayFields, EachFieldOwnsItsMemberAtItsWidth) {
  std::set<std::string> names;
  int k = 0;
  for (std::span<const DayField> fields : {GeneralFields(), LineFields()}) {
    for (const DayField& field : fields) {
      EXPECT_TRUE(names.insert(field.name).second) << field.name << " twice";
      EXPECT_EQ(FindField(field.name), &field);
      DayRecord day;
      DetailRecord line;
      Distinct(field, day, line, k);
      const DayRecord dayBack = DecodeDayRecord(Encode(day));
      const DetailRecord lineBack = DecodeDetailRecord(Encode(line));
      const DayRecord emptyDay = DecodeDayRecord(Encode(DayRecord{}));
      const DetailRecord emptyLine = DecodeDetailRecord(Encode(DetailRecord{}));
      for (std::span<const DayField> others : {GeneralFields(), LineFields()}) {
        for (const DayField& other : others) {
          const bool same = &other == &field;
          if (StoredAsText(other)) {
            const std::string expected =
                same ? StoredText(field, day, line) : StoredText(other, emptyDay, emptyLine);
            EXPECT_EQ(StoredText(other, dayBack, lineBack), expected)
                << other.name << " after setting " << field.name;
          } else {
            EXPECT_EQ(StoredNumber(other, dayBack, lineBack), same ? 1000 + k : 0)
                << other.name << " after setting " << field.name;
          }
        }
      }
      ++k;
    }
  }
  EXPECT_EQ(FindField("nosuchfield"), nullptr);
}

// The widest value a field can be shown with in the form: every place of a
// text filled, the longest numbers its picture holds (a larger one is written
// in full after a "%" wherever it stands), a time with two-digit hours.
std::size_t WidestShown(const DayField& field, const Shown& shown) {
  std::size_t widest = 0;
  for (int k = 0; k < 3; ++k) {
    DayRecord day;
    DetailRecord line;
    if (field.kind == FieldKind::Tendency) {
      SetStoredText(field, day, line, k == 0 ? "+" : "-");
    } else if (field.kind == FieldKind::SolunarTime) {
      SetStoredText(field, day, line, k == 0 ? "1230" : "2359");
    } else if (StoredAsText(field)) {
      SetStoredText(field, day, line, std::string(field.width, 'W'));
    } else if (field.kind == FieldKind::LineTime) {
      SetStoredNumber(field, day, line, k == 0 ? 1230 : 2359);
    } else {
      SetStoredNumber(field, day, line, k == 0 ? -999 : k == 1 ? 9999 : 1);
    }
    if (const std::optional<std::string> text = ShownText(shown, field, day, line)) {
      widest = std::max(widest, text->size());
    }
  }
  return widest;
}

// The cells of one screen's block, each taken by what was put there first.
class Cells {
 public:
  explicit Cells(std::string screen) : screen_(std::move(screen)) {}

  // Places text of width cells at (row, column); every cell must be free and
  // inside the 80 columns.
  void Put(const std::string& what, int row, int column, std::size_t width) {
    EXPECT_GE(column, 1) << screen_ << ": " << what;
    EXPECT_LE(column + static_cast<int>(width) - 1, kScreenColumns)
        << screen_ << ": " << what << " runs past the row's end";
    for (int c = column; c < column + static_cast<int>(width); ++c) {
      const auto [at, free] = taken_.try_emplace({row, c}, what);
      EXPECT_TRUE(free) << screen_ << ": " << what << " and " << at->second << " share row " << row
                        << " column " << c;
    }
  }

 private:
  std::string screen_;
  std::map<std::pair<int, int>, std::string> taken_;
};

void PutCaption(Cells& cells, const char* caption, Spot at) {
  cells.Put(std::string("caption ") + caption, at.row, at.column, std::strlen(caption));
}

// A value in a shown form, with its unit beside it or after it.
void PutShown(Cells& cells, const DayField& field, const Shown& shown, Spot at) {
  const std::size_t width = WidestShown(field, shown);
  if (width == 0) return;
  cells.Put(field.name, at.row, at.column, width);
  if (shown.unit && shown.unitColumn != 0) {
    cells.Put(std::string(field.name) + " unit", at.row, shown.unitColumn, std::strlen(shown.unit));
  }
}

// The day view: the weather block's captions and every value, and a catch
// line's captions and values, each on cells of their own.
TEST(DayFieldsLayout, TheDayViewPutsNoTwoThingsOnOneCell) {
  Cells general("day view, general");
  for (const DayField& field : GeneralFields()) {
    const FieldScreen& screen = field.screen;
    if (screen.caption && screen.captionAt.row >= 1 && screen.captionAt.row <= 7) {
      PutCaption(general, screen.caption, screen.captionAt);
    }
    PutShown(general, field, screen.viewed, screen.valueAt);
    if (screen.viewed.form != ShowForm::None) {
      // Every value stands inside the weather block, between its rule and its last row.
      EXPECT_GE(screen.valueAt.row, 1) << field.name;
      EXPECT_LE(screen.valueAt.row, 7) << field.name;
    }
  }
  for (const Heading& heading : GeneralHeadings()) {
    if (heading.at.row >= 1 && heading.at.row <= 7)
      PutCaption(general, heading.caption, heading.at);
  }
  Cells line("day view, catch line");
  for (const DayField& field : LineFields()) {
    PutCaption(line, field.screen.caption, field.screen.captionAt);
    PutShown(line, field, field.screen.viewed, field.screen.valueAt);
    // A line keeps to its five rows, above the "< More >" mark.
    EXPECT_GE(field.screen.valueAt.row, 0) << field.name;
    EXPECT_LE(field.screen.valueAt.row, 4) << field.name;
  }
}

// The day entry's form: every caption and heading, and each field's typing
// places with its unit and its tendency prompt.
TEST(DayFieldsLayout, TheDayEntryTypesNoTwoFieldsOnOneCell) {
  Cells general("day entry, general");
  for (const Heading& heading : GeneralHeadings()) PutCaption(general, heading.caption, heading.at);
  for (const DayField* field : GeneralTypingOrder()) {
    const FieldScreen& screen = field->screen;
    if (screen.caption) PutCaption(general, screen.caption, screen.captionAt);
    EXPECT_GT(screen.typed, 0) << field->name << " takes no places";
    general.Put(field->name, screen.typedAt.row, screen.typedAt.column,
                static_cast<std::size_t>(screen.typed));
    if (screen.typingUnit) {
      general.Put(std::string(field->name) + " unit", screen.typedAt.row, screen.typingUnitColumn,
                  std::strlen(screen.typingUnit));
    }
    if (field->kind == FieldKind::Tendency) {
      general.Put(std::string(field->name) + " prompt", screen.typedAt.row, screen.promptColumn, 2);
    }
  }
  Cells line("day entry, catch line");
  for (const DayField& field : LineFields()) {
    PutCaption(line, field.screen.caption, field.screen.captionAt);
    EXPECT_GT(field.screen.typed, 0) << field.name << " takes no places";
    line.Put(field.name, field.screen.typedAt.row, field.screen.typedAt.column,
             static_cast<std::size_t>(field.screen.typed));
  }
}

// A correction types over the values the day view shows: the places it takes
// and what it leaves there stay clear of the captions and of each other.
TEST(DayFieldsLayout, ACorrectionTypesNoTwoFieldsOnOneCell) {
  Cells general("correction, general");
  for (const DayField& field : GeneralFields()) {
    const FieldScreen& screen = field.screen;
    if (screen.caption && screen.captionAt.row >= 1 && screen.captionAt.row <= 7) {
      PutCaption(general, screen.caption, screen.captionAt);
    }
    if (screen.corrected == 0) continue;
    general.Put(field.name, screen.valueAt.row, screen.valueAt.column,
                std::max<std::size_t>(static_cast<std::size_t>(screen.corrected),
                                      WidestShown(field, screen.kept)));
  }
  Cells line("correction, catch line");
  for (const DayField& field : LineFields()) {
    PutCaption(line, field.screen.caption, field.screen.captionAt);
    line.Put(field.name, field.screen.valueAt.row, field.screen.valueAt.column,
             std::max<std::size_t>(static_cast<std::size_t>(field.screen.corrected),
                                   WidestShown(field, field.screen.kept)));
  }
}

// The day's line in the look-up list: the date as MM/DD/YY, then the
// location and the comment at their full widths, each on cells of its own.
TEST(DayFieldsLayout, TheListLineKeepsItsPartsApart) {
  Cells list("look-up list line");
  int parts = 0;
  for (const DayField& field : GeneralFields()) {
    if (field.screen.listColumn == 0) continue;
    ++parts;
    const std::size_t width = field.kind == FieldKind::Date ? field.width + 2 : field.width;
    list.Put(field.name, 0, field.screen.listColumn, width);
  }
  EXPECT_EQ(parts, 3);
}

// The typing order walks every general field after the date once, and a field
// without a caption of its own is a tendency typed under the number before it.
TEST(DayFieldsLayout, EveryGeneralFieldIsTypedOnceUnderItsCaption) {
  std::set<const DayField*> typed;
  for (const DayField* field : GeneralTypingOrder()) {
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(typed.insert(field).second) << field->name << " typed twice";
  }
  for (const DayField& field : GeneralFields()) {
    if (field.kind != FieldKind::Date) {
      EXPECT_TRUE(typed.contains(&field)) << field.name << " is never typed";
    }
    if (field.screen.caption == nullptr && field.kind != FieldKind::Date) {
      EXPECT_EQ(field.kind, FieldKind::Tendency) << field.name;
      const DayField& shared = CaptionField(field);
      EXPECT_NE(shared.screen.caption, nullptr) << field.name;
      EXPECT_NE(shared.kind, FieldKind::Tendency) << field.name;
    }
  }
}

}  // namespace
}  // namespace lunker
