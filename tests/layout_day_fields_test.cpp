#include <gtest/gtest.h>

#include <set>
#include <string>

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

}  // namespace
}  // namespace lunker
