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
inline constexpr std::size_t kIndexKeyLength = 29;
inline constexpr std::size_t kRemarksTextLength = 75;

struct DayRecord {
  std::string location;  // 25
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
  std::string comment;  // 25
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
  std::string text;  // 75
  std::int32_t dayRecord = 0;
  std::int32_t nextRemark = 0;
};

struct IndexEntry {
  std::string location;  // 25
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

// Location (25) + year (2) + month (2), compared as unsigned bytes.
struct IndexKey {
  std::array<std::uint8_t, kIndexKeyLength> bytes{};
  friend auto operator<=>(const IndexKey&, const IndexKey&) = default;
  friend bool operator==(const IndexKey&, const IndexKey&) = default;
  std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

// Key of a new day: each part padded with blanks or cut to its width; the
// month must already carry its leading zero.
IndexKey MakeIndexKey(std::string_view location, std::string_view year, std::string_view month);

// Key of an entry read from the index file: a month stored with a leading
// blank becomes "0" + the month without its leading blanks, padded to 2.
IndexKey KeyFromFileEntry(const IndexEntry& entry);
// The same key straight from an entry's byte image, for loading a large index fast.
IndexKey KeyFromIndexImage(std::span<const std::uint8_t, kIndexEntryLength> image);

}  // namespace lunker
