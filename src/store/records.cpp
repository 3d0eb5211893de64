/*
 * Turns the log's four record structs into fixed-length byte images and back. Each record kind has
 * a constexpr table giving a field's offset, width and member pointer; encoding, decoding, setting
 * links and looking up offsets all walk these tables, and static_asserts check them at compile
 * time. The member's C++ type picks the byte form: blank-padded text, a single char, or a
 * little-endian integer. The last functions build index keys and entries, bringing the month to
 * one form first so that a key made from a day matches one read from the index file.
 */
#include "store/records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace lunker {

namespace {

// Writes one field of a record image; the image starts zeroed, so reserved
// bytes stay zero.
class Writer {
 public:
  explicit Writer(std::span<std::uint8_t> image) : image_(image) {}

  // A longer value is cut and a shorter one filled with blanks: "CARP" in a width of 10 gives four
  // letters and six blanks. Nothing here compares offset + width with the image's size; the
  // static_asserts on the tables are what bound them.
  void Text(std::size_t offset, std::size_t width, std::string_view value) {
    std::size_t n = std::min(width, value.size());
    std::memcpy(image_.data() + offset, value.data(), n);
    std::memset(image_.data() + offset + n, ' ', width - n);
  }
  void Char(std::size_t offset, char value) { image_[offset] = static_cast<std::uint8_t>(value); }
  // Low byte first whatever the host's own byte order: 300 (0x012C) is stored as 2C 01. Going
  // through the unsigned type lets a negative value be split by plain shifts.
  void Int16(std::size_t offset, std::int16_t value) {
    auto bits = static_cast<std::uint16_t>(value);
    image_[offset] = static_cast<std::uint8_t>(bits & 0xFF);
    image_[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
  }
  void Int32(std::size_t offset, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) image_[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }

 private:
  std::span<std::uint8_t> image_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> image) : image_(image) {}

  void Text(std::size_t offset, std::size_t width, std::string& out) const {
    out.assign(reinterpret_cast<const char*>(image_.data() + offset), width);
  }
  char Char(std::size_t offset) const { return static_cast<char>(image_[offset]); }
  // The two bytes promote to int before they are joined, so FF FF makes 65535, and the final cast
  // turns that into -1.
  std::int16_t Int16(std::size_t offset) const {
    auto bits = static_cast<std::uint16_t>(image_[offset] | (image_[offset + 1] << 8));
    return static_cast<std::int16_t>(bits);
  }
  std::int32_t Int32(std::size_t offset) const {
    std::uint32_t bits = 0;
    // Each byte is widened to unsigned 32 bits before the shift; a byte promoted to int and
    // shifted by 24 could run into the sign bit.
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(image_[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
  }

 private:
  std::span<const std::uint8_t> image_;
};

// One table per record kind: where each field lies, how wide it is and which
// member it holds. Encode and Decode both walk it, so the two cannot disagree;
// bytes no field covers are reserved and written as zero.
template <class Record>
struct Field {
  std::size_t offset;
  std::size_t width;
  // The order of these alternatives matters: WellFormed tells the types apart by their index, 1
  // for char, 2 for 16 bits and 3 for 32 bits.
  std::variant<std::string Record::*, char Record::*, std::int16_t Record::*,
               std::int32_t Record::*>
      member;
};

// Up to byte 112 each field starts where the one before it ends, as date does at 25 and airTemp at
// 25 + 6 = 31. Stored logs are read by these offsets, so moving a field changes what existing
// bytes mean.
constexpr Field<DayRecord> kDayFields[] = {
    {0, kLocationWidth, &DayRecord::location},
    {25, kDateWidth, &DayRecord::date},
    {31, 2, &DayRecord::airTemp},
    {33, kSkyWidth, &DayRecord::sky},
    {48, 2, &DayRecord::barometer},
    {50, 1, &DayRecord::baroTrend},
    {51, kWindDirectionWidth, &DayRecord::windDirection},
    {53, kWindVelocityWidth, &DayRecord::windVelocity},
    {55, kWaterTempWidth, &DayRecord::waterTemp},
    {57, 2, &DayRecord::waterLevel},
    {59, 1, &DayRecord::levelTrend},
    {60, kWaterColorWidth, &DayRecord::waterColor},
    {70, kSolunarTimeWidth, &DayRecord::majorHi},
    {74, kSolunarTimeWidth, &DayRecord::majorLo},
    {78, kSolunarTimeWidth, &DayRecord::minorHi},
    {82, kSolunarTimeWidth, &DayRecord::minorLo},
    {86, kMoonWidth, &DayRecord::moon},
    {88, kCommentWidth, &DayRecord::comment},
    // 113 to 119 reserved
    {120, 4, &DayRecord::firstDetail},
    {124, 4, &DayRecord::firstRemark},
};

constexpr Field<DetailRecord> kDetailFields[] = {
    {0, kAreaWidth, &DetailRecord::area},
    {30, 2, &DetailRecord::time},
    {32, kSpeciesWidth, &DetailRecord::species},
    {42, 2, &DetailRecord::quantity},
    {44, kFishSizeWidth, &DetailRecord::fishSize},
    {49, kMethodWidth, &DetailRecord::method},
    {64, 2, &DetailRecord::depth},
    {66, kTackleWidth, &DetailRecord::tackle},
    {81, kLureWidth, &DetailRecord::lure},
    {96, kLureColorWidth, &DetailRecord::lureColor},
    {111, kLureSizeWidth, &DetailRecord::lureSize},
    // 116 to 119 reserved
    {120, 4, &DetailRecord::dayRecord},
    {124, 4, &DetailRecord::nextDetail},
};

// No reserved bytes here: 75 + 4 + 4 is the whole 83. The links start at the odd offsets 75 and
// 79, which works because integers are put together byte by byte and need no alignment.
constexpr Field<RemarksRecord> kRemarksFields[] = {
    {0, kRemarksTextWidth, &RemarksRecord::text},
    {75, 4, &RemarksRecord::dayRecord},
    {79, 4, &RemarksRecord::nextRemark},
};

// Location, year and month fill bytes 0 to 28, and the day number follows in bytes 29 and 30. Its
// 16 bits are what limits the days an index can name.
constexpr Field<IndexEntry> kIndexFields[] = {
    {0, kLocationWidth, &IndexEntry::location},
    {25, kYearWidth, &IndexEntry::year},
    {27, kMonthWidth, &IndexEntry::month},
    {29, 2, &IndexEntry::dayRecord},
};

// Fields in ascending order, none overlapping the next or the record's end,
// and every number as wide as its type.
template <class Record, std::size_t N>
constexpr bool WellFormed(const Field<Record> (&fields)[N], std::size_t length) {
  // The end of the field before, so a gap passes and an overlap fails: after date (25 + 6) the
  // next offset may be 31 or more, but not 30.
  std::size_t end = 0;
  for (const Field<Record>& field : fields) {
    if (field.offset < end) return false;
    // Text (index 0) may have any width. For numbers the Writer goes by type and ignores width, so
    // a 4-byte link declared with width 2 would spill into the next field without this test.
    const std::size_t index = field.member.index();
    if (index == 1 && field.width != 1) return false;
    if (index == 2 && field.width != 2) return false;
    if (index == 3 && field.width != 4) return false;
    end = field.offset + field.width;
  }
  return end <= length;
}

static_assert(WellFormed(kDayFields, kDayRecordLength));
static_assert(WellFormed(kDetailFields, kDetailRecordLength));
static_assert(WellFormed(kRemarksFields, kRemarksRecordLength));
static_assert(WellFormed(kIndexFields, kIndexEntryLength));
static_assert(kIndexFields[1].offset == kLocationWidth && kIndexFields[3].offset == kIndexKeyLength,
              "the key is the entry's first bytes: location, year, month");

template <std::size_t Length, class Record, std::size_t N>
std::array<std::uint8_t, Length> EncodeWith(const Field<Record> (&fields)[N],
                                            const Record& record) {
  std::array<std::uint8_t, Length> image{};
  Writer out(image);
  for (const Field<Record>& field : fields) {
    // visit hands the lambda the member pointer in its real type, and if constexpr then compiles
    // just the branch for that type. With a plain if, each branch would have to compile for each
    // type, and a string cannot be passed to Int16.
    std::visit(
        [&](auto member) {
          using Value = std::remove_cvref_t<decltype(record.*member)>;
          if constexpr (std::is_same_v<Value, std::string>) {
            out.Text(field.offset, field.width, record.*member);
          } else if constexpr (std::is_same_v<Value, char>) {
            out.Char(field.offset, record.*member);
          } else if constexpr (std::is_same_v<Value, std::int16_t>) {
            out.Int16(field.offset, record.*member);
          } else {
            out.Int32(field.offset, record.*member);
          }
        },
        field.member);
  }
  return image;
}

// Each member of the four structs has a field in its table, so decoding into a reused record
// leaves nothing of the record before. A member added to a struct without a table field would keep
// its old value here and be lost when encoded.
template <class Record, std::size_t N>
void DecodeWith(const Field<Record> (&fields)[N], std::span<const std::uint8_t> image,
                Record& record) {
  Reader in(image);
  for (const Field<Record>& field : fields) {
    std::visit(
        [&](auto member) {
          using Value = std::remove_cvref_t<decltype(record.*member)>;
          if constexpr (std::is_same_v<Value, std::string>) {
            in.Text(field.offset, field.width, record.*member);
          } else if constexpr (std::is_same_v<Value, char>) {
            record.*member = in.Char(field.offset);
          } else if constexpr (std::is_same_v<Value, std::int16_t>) {
            record.*member = in.Int16(field.offset);
          } else {
            record.*member = in.Int32(field.offset);
          }
        },
        field.member);
  }
}

template <class Record, std::size_t N>
Record DecodeWith(const Field<Record> (&fields)[N], std::span<const std::uint8_t> image) {
  Record record;
  DecodeWith(fields, image, record);
  return record;
}

// Writes value into the 32-bit field of member, wherever the table puts it.
template <class Record, std::size_t N>
void SetLink(const Field<Record> (&fields)[N], std::span<std::uint8_t> image,
             std::int32_t Record::*member, std::int32_t value) {
  // get_if gives null for a field of another type, so the comparison is made among 32-bit members
  // alone. If no field holds the member, the image stays as it was, while HeldOffset throws in
  // that case.
  for (const Field<Record>& field : fields) {
    const auto* link = std::get_if<std::int32_t Record::*>(&field.member);
    if (link && *link == member) Writer(image).Int32(field.offset, value);
  }
}

// Where member lies in its record's image; none (-1) when no field holds it.
template <class Record, std::size_t N, class Member>
constexpr std::size_t OffsetIn(const Field<Record> (&fields)[N], Member Record::*member) {
  // Usable at compile time, which lets the static_assert below hold the header's fixed link
  // offsets to the tables. Two members of the same type are told apart by comparing the pointers:
  // firstDetail gives 120 and firstRemark 124.
  for (const Field<Record>& field : fields) {
    const auto* held = std::get_if<Member Record::*>(&field.member);
    if (held != nullptr && *held == member) return field.offset;
  }
  return static_cast<std::size_t>(-1);
}

static_assert(OffsetIn(kDayFields, &DayRecord::firstDetail) == kFirstDetailAt &&
              OffsetIn(kDayFields, &DayRecord::firstRemark) == kFirstRemarkAt &&
              OffsetIn(kDetailFields, &DetailRecord::nextDetail) == kNextDetailAt &&
              OffsetIn(kRemarksFields, &RemarksRecord::nextRemark) == kNextRemarkAt,
              "the links where the record tables put them");

template <class Record, std::size_t N, class Member>
std::size_t HeldOffset(const Field<Record> (&fields)[N], Member Record::*member) {
  const std::size_t offset = OffsetIn(fields, member);
  // As an unsigned number the -1 is the largest offset there is; handed on to a reader it would
  // point far outside the image, so it becomes an exception here.
  if (offset == static_cast<std::size_t>(-1)) throw std::invalid_argument("no such record field");
  return offset;
}

}  // namespace

// One overload for each member type that can be asked for, so &DayRecord::sky picks this one and
// gives 33. The 32-bit links have no overload; the header's constants serve them.
std::size_t ImageOffsetOf(std::string DayRecord::*member) { return HeldOffset(kDayFields, member); }
std::size_t ImageOffsetOf(std::int16_t DayRecord::*member) {
  return HeldOffset(kDayFields, member);
}
std::size_t ImageOffsetOf(char DayRecord::*member) { return HeldOffset(kDayFields, member); }
std::size_t ImageOffsetOf(std::string DetailRecord::*member) {
  return HeldOffset(kDetailFields, member);
}
std::size_t ImageOffsetOf(std::int16_t DetailRecord::*member) {
  return HeldOffset(kDetailFields, member);
}
std::size_t ImageOffsetOf(std::string RemarksRecord::*member) {
  return HeldOffset(kRemarksFields, member);
}

void SetDayLinks(std::span<std::uint8_t, kDayRecordLength> image, std::int32_t firstDetail,
                 std::int32_t firstRemark) {
  SetLink(kDayFields, image, &DayRecord::firstDetail, firstDetail);
  SetLink(kDayFields, image, &DayRecord::firstRemark, firstRemark);
}

void SetDetailLinks(std::span<std::uint8_t, kDetailRecordLength> image, std::int32_t dayRecord,
                    std::int32_t nextDetail) {
  SetLink(kDetailFields, image, &DetailRecord::dayRecord, dayRecord);
  SetLink(kDetailFields, image, &DetailRecord::nextDetail, nextDetail);
}

void SetRemarksLinks(std::span<std::uint8_t, kRemarksRecordLength> image, std::int32_t dayRecord,
                     std::int32_t nextRemark) {
  SetLink(kRemarksFields, image, &RemarksRecord::dayRecord, dayRecord);
  SetLink(kRemarksFields, image, &RemarksRecord::nextRemark, nextRemark);
}

// SetLink matches 32-bit members only, so the 16-bit day number needs a walk of its own. The key
// bytes before it stay untouched.
void SetIndexDay(std::span<std::uint8_t, kIndexEntryLength> image, std::int16_t dayRecord) {
  for (const Field<IndexEntry>& field : kIndexFields) {
    const auto* day = std::get_if<std::int16_t IndexEntry::*>(&field.member);
    if (day && *day == &IndexEntry::dayRecord) Writer(image).Int16(field.offset, dayRecord);
  }
}

DayImage Encode(const DayRecord& r) { return EncodeWith<kDayRecordLength>(kDayFields, r); }
DetailImage Encode(const DetailRecord& r) {
  return EncodeWith<kDetailRecordLength>(kDetailFields, r);
}
RemarksImage Encode(const RemarksRecord& r) {
  return EncodeWith<kRemarksRecordLength>(kRemarksFields, r);
}
IndexImage Encode(const IndexEntry& e) { return EncodeWith<kIndexEntryLength>(kIndexFields, e); }

DayRecord DecodeDayRecord(std::span<const std::uint8_t, kDayRecordLength> image) {
  return DecodeWith(kDayFields, image);
}
DetailRecord DecodeDetailRecord(std::span<const std::uint8_t, kDetailRecordLength> image) {
  return DecodeWith(kDetailFields, image);
}
RemarksRecord DecodeRemarksRecord(std::span<const std::uint8_t, kRemarksRecordLength> image) {
  return DecodeWith(kRemarksFields, image);
}
IndexEntry DecodeIndexEntry(std::span<const std::uint8_t, kIndexEntryLength> image) {
  return DecodeWith(kIndexFields, image);
}

void DecodeInto(std::span<const std::uint8_t, kDayRecordLength> image, DayRecord& record) {
  DecodeWith(kDayFields, image, record);
}

void DecodeInto(std::span<const std::uint8_t, kDetailRecordLength> image, DetailRecord& record) {
  DecodeWith(kDetailFields, image, record);
}

void DecodeInto(std::span<const std::uint8_t, kRemarksRecordLength> image, RemarksRecord& record) {
  DecodeWith(kRemarksFields, image, record);
}

// Each part is brought to its exact width before joining, so the text is 25 + 2 + 2 = 29 bytes
// long, which the memcpy relies on. A short location therefore cannot shift the year: "LAKE",
// "87", "07" gives LAKE, 21 blanks, then 8707.
IndexKey MakeIndexKey(std::string_view location, std::string_view year, std::string_view month) {
  std::string text =
      FitText(location, kLocationWidth) + FitText(year, kYearWidth) + FitText(month, kMonthWidth);
  IndexKey key;
  std::memcpy(key.bytes.data(), text.data(), kIndexKeyLength);
  return key;
}

std::string IndexMonth(std::string_view month) {
  std::string stored = FitText(month, kMonthWidth);
  // front() has a character to read because the text was just fitted to 2. Months such as "12" and
  // "7 " leave here unchanged, while an empty month has become two blanks and goes on to be "0 ".
  if (stored.front() != ' ') return stored;
  const std::size_t digits = stored.find_first_not_of(' ');
  return FitText("0" + (digits == std::string::npos ? std::string() : stored.substr(digits)),
                 kMonthWidth);
}

// A month already in index form passes through IndexMonth unchanged, "07" as well as "0 ". So this
// gives the same key for an entry built by IndexEntryOf as for the stored entry with a leading
// blank.
IndexKey KeyFromFileEntry(const IndexEntry& entry) {
  return MakeIndexKey(entry.location, entry.year, IndexMonth(entry.month));
}

IndexKey KeyFromIndexImage(std::span<const std::uint8_t, kIndexEntryLength> image) {
  return KeyFromFileEntry(DecodeIndexEntry(image));
}

// The date is fitted to 6 first, so both substr calls stay in range even for an empty date. For "
// 70487" the month " 7" becomes "07" and the year is "87". d is narrowed to 16 bits, so it must
// not exceed kMaxDays.
IndexEntry IndexEntryOf(const DayRecord& day, std::int32_t d) {
  const std::string date = FitText(day.date, kDateWidth);
  return {FitText(day.location, kLocationWidth), date.substr(4, kYearWidth),
          IndexMonth(date.substr(0, kMonthWidth)), static_cast<std::int16_t>(d)};
}

}  // namespace lunker
