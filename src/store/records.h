#pragma once
// Byte images of the four record kinds of the log. Encode builds the complete
// image (text padded with blanks or cut, reserved bytes zero, integers
// little-endian); Decode reads any image without failing and keeps text fields
// at their full stored width, trailing blanks included.

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/text.h"

namespace lunker {

inline constexpr std::size_t kDayRecordLength = 128;
inline constexpr std::size_t kDetailRecordLength = 128;
inline constexpr std::size_t kRemarksRecordLength = 83;
inline constexpr std::size_t kIndexEntryLength = 31;

// The widths of the text fields, which the screens, the report and the
// corrections pad and cut to. The offsets live in the codec's field tables.
inline constexpr std::size_t kLocationWidth = 25;
inline constexpr std::size_t kDateWidth = 6;
inline constexpr std::size_t kSkyWidth = 15;
inline constexpr std::size_t kWindDirectionWidth = 2;
inline constexpr std::size_t kWindVelocityWidth = 2;
inline constexpr std::size_t kWaterTempWidth = 2;
inline constexpr std::size_t kWaterColorWidth = 10;
inline constexpr std::size_t kSolunarTimeWidth = 4;
inline constexpr std::size_t kMoonWidth = 2;
inline constexpr std::size_t kCommentWidth = 25;
inline constexpr std::size_t kAreaWidth = 30;
inline constexpr std::size_t kSpeciesWidth = 10;
inline constexpr std::size_t kFishSizeWidth = 5;
inline constexpr std::size_t kMethodWidth = 15;
inline constexpr std::size_t kTackleWidth = 15;
inline constexpr std::size_t kLureWidth = 15;
inline constexpr std::size_t kLureColorWidth = 15;
inline constexpr std::size_t kLureSizeWidth = 5;
inline constexpr std::size_t kRemarksTextWidth = 75;
inline constexpr std::size_t kYearWidth = 2;
inline constexpr std::size_t kMonthWidth = 2;

inline constexpr std::size_t kIndexKeyLength = kLocationWidth + kYearWidth + kMonthWidth;

// The most days a log can hold: the index file's day number is 16 bits.
inline constexpr std::int32_t kMaxDays = 32767;

struct DayRecord {
  std::string location;  // kLocationWidth
  std::string date;      // 6: MMDDYY, one-digit parts with a leading blank
  std::int16_t airTemp = 0;
  std::string sky;             // 15
  std::int16_t barometer = 0;  // hundredths of an inch, 0 = not given
  char baroTrend = ' ';        // '+', '-' or ' '
  std::string windDirection;   // 2
  std::string windVelocity;    // 2
  std::string waterTemp;       // 2
  std::int16_t waterLevel = 0;
  char levelTrend = ' ';
  std::string waterColor;  // 10
  std::string majorHi;     // 4 each: hour (2) + minutes (2), blanks when not given
  std::string majorLo;
  std::string minorHi;
  std::string minorLo;
  std::string moon;     // 2
  std::string comment;  // kCommentWidth
  std::int32_t firstDetail = 0;
  std::int32_t firstRemark = 0;
};

struct DetailRecord {
  std::string area;       // 30
  std::int16_t time = 0;  // hour * 100 + minutes, hour 24 = after midnight, 0 = none
  std::string species;    // 10
  std::int16_t quantity = 0;
  std::string fishSize;  // 5
  std::string method;    // 15
  std::int16_t depth = 0;
  std::string tackle;     // 15
  std::string lure;       // 15
  std::string lureColor;  // 15
  std::string lureSize;   // 5
  std::int32_t dayRecord = 0;
  std::int32_t nextDetail = 0;
};

struct RemarksRecord {
  std::string text;  // kRemarksTextWidth
  std::int32_t dayRecord = 0;
  std::int32_t nextRemark = 0;
};

struct IndexEntry {
  std::string location;  // kLocationWidth
  std::string year;      // 2
  std::string month;     // 2
  std::int16_t dayRecord = 0;
};

using DayImage = std::array<std::uint8_t, kDayRecordLength>;
using DetailImage = std::array<std::uint8_t, kDetailRecordLength>;
using RemarksImage = std::array<std::uint8_t, kRemarksRecordLength>;
using IndexImage = std::array<std::uint8_t, kIndexEntryLength>;

DayImage Encode(const DayRecord& record);
DetailImage Encode(const DetailRecord& record);
RemarksImage Encode(const RemarksRecord& record);
IndexImage Encode(const IndexEntry& entry);

DayRecord DecodeDayRecord(std::span<const std::uint8_t, kDayRecordLength> image);
DetailRecord DecodeDetailRecord(std::span<const std::uint8_t, kDetailRecordLength> image);
RemarksRecord DecodeRemarksRecord(std::span<const std::uint8_t, kRemarksRecordLength> image);
IndexEntry DecodeIndexEntry(std::span<const std::uint8_t, kIndexEntryLength> image);
// The same into a record kept for the next: its strings' storage is reused,
// for a reader going through many records.
void DecodeInto(std::span<const std::uint8_t, kDayRecordLength> image, DayRecord& record);
void DecodeInto(std::span<const std::uint8_t, kDetailRecordLength> image, DetailRecord& record);
void DecodeInto(std::span<const std::uint8_t, kRemarksRecordLength> image, RemarksRecord& record);

// A record's links read straight from its byte image (the codec's tables
// are held to these places).
inline constexpr std::size_t kFirstDetailAt = 120, kFirstRemarkAt = 124, kNextDetailAt = 124,
                             kNextRemarkAt = 79;
inline std::int32_t LinkAt(const std::uint8_t* at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) |
                                   static_cast<std::uint32_t>(at[1]) << 8 |
                                   static_cast<std::uint32_t>(at[2]) << 16 |
                                   static_cast<std::uint32_t>(at[3]) << 24);
}
inline std::int32_t FirstDetailLink(const DayImage& image) {
  return LinkAt(image.data() + kFirstDetailAt);
}
inline std::int32_t FirstRemarkLink(const DayImage& image) {
  return LinkAt(image.data() + kFirstRemarkAt);
}
inline std::int32_t NextDetailLink(const DetailImage& image) {
  return LinkAt(image.data() + kNextDetailAt);
}
inline std::int32_t NextRemarkLink(const RemarksImage& image) {
  return LinkAt(image.data() + kNextRemarkAt);
}

// Where a field's bytes begin in its record's image, for a reader that takes
// values straight from the bytes.
std::size_t ImageOffsetOf(std::string DayRecord::*member);
std::size_t ImageOffsetOf(std::int16_t DayRecord::*member);
std::size_t ImageOffsetOf(char DayRecord::*member);
std::size_t ImageOffsetOf(std::string DetailRecord::*member);
std::size_t ImageOffsetOf(std::int16_t DetailRecord::*member);
std::size_t ImageOffsetOf(std::string RemarksRecord::*member);

// A record's links set in its byte image, every other byte kept as stored: a
// rewrite of the log moves records to new numbers without touching a field.
void SetDayLinks(std::span<std::uint8_t, kDayRecordLength> image, std::int32_t firstDetail,
                 std::int32_t firstRemark);
void SetDetailLinks(std::span<std::uint8_t, kDetailRecordLength> image, std::int32_t dayRecord,
                    std::int32_t nextDetail);
void SetRemarksLinks(std::span<std::uint8_t, kRemarksRecordLength> image, std::int32_t dayRecord,
                     std::int32_t nextRemark);
void SetIndexDay(std::span<std::uint8_t, kIndexEntryLength> image, std::int16_t dayRecord);

// Location + year + month (25 + 2 + 2), compared as unsigned bytes.
struct IndexKey {
  std::array<std::uint8_t, kIndexKeyLength> bytes{};
  friend auto operator<=>(const IndexKey&, const IndexKey&) = default;
  friend bool operator==(const IndexKey&, const IndexKey&) = default;
  std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
  std::string_view location() const { return Part(0, kLocationWidth); }
  std::string_view year() const { return Part(kLocationWidth, kYearWidth); }
  std::string_view month() const { return Part(kLocationWidth + kYearWidth, kMonthWidth); }

 private:
  std::string_view Part(std::size_t offset, std::size_t width) const {
    return {reinterpret_cast<const char*>(bytes.data()) + offset, width};
  }
};

// The month as the index keeps it: a month stored with a leading blank becomes
// "0" + the month without its leading blanks, padded to 2, so " 7" is "07" and
// two blanks are "0 ". Any other month is kept, fitted to 2.
std::string IndexMonth(std::string_view month);

// The index entry that files day d: its location, year and month (by IndexMonth).
IndexEntry IndexEntryOf(const DayRecord& day, std::int32_t d);

// Key of a new day: each part padded with blanks or cut to its width; the
// month must already carry its leading zero.
IndexKey MakeIndexKey(std::string_view location, std::string_view year, std::string_view month);

// Key of an entry read from the index file, its month taken by IndexMonth.
IndexKey KeyFromFileEntry(const IndexEntry& entry);
// The same key from an entry's byte image.
IndexKey KeyFromIndexImage(std::span<const std::uint8_t, kIndexEntryLength> image);

}  // namespace lunker
