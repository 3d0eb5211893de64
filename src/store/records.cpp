#include "store/records.h"

#include <algorithm>
#include <cstring>

namespace lunker {

namespace {

// Writes one field of a record image; the image starts zeroed, so reserved
// bytes stay zero.
class Writer {
 public:
  explicit Writer(std::span<std::uint8_t> image) : image_(image) {}

  void Text(std::size_t offset, std::size_t width, std::string_view value) {
    std::size_t n = std::min(width, value.size());
    std::memcpy(image_.data() + offset, value.data(), n);
    std::memset(image_.data() + offset + n, ' ', width - n);
  }
  void Char(std::size_t offset, char value) { image_[offset] = static_cast<std::uint8_t>(value); }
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

  std::string Text(std::size_t offset, std::size_t width) const {
    return std::string(reinterpret_cast<const char*>(image_.data() + offset), width);
  }
  char Char(std::size_t offset) const { return static_cast<char>(image_[offset]); }
  std::int16_t Int16(std::size_t offset) const {
    auto bits = static_cast<std::uint16_t>(image_[offset] | (image_[offset + 1] << 8));
    return static_cast<std::int16_t>(bits);
  }
  std::int32_t Int32(std::size_t offset) const {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(image_[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
  }

 private:
  std::span<const std::uint8_t> image_;
};

}  // namespace

DayImage Encode(const DayRecord& r) {
  DayImage image{};
  Writer w(image);
  w.Text(0, 25, r.location);
  w.Text(25, 6, r.date);
  w.Int16(31, r.airTemp);
  w.Text(33, 15, r.sky);
  w.Int16(48, r.barometer);
  w.Char(50, r.baroTrend);
  w.Text(51, 2, r.windDirection);
  w.Text(53, 2, r.windVelocity);
  w.Text(55, 2, r.waterTemp);
  w.Int16(57, r.waterLevel);
  w.Char(59, r.levelTrend);
  w.Text(60, 10, r.waterColor);
  w.Text(70, 4, r.majorHi);
  w.Text(74, 4, r.majorLo);
  w.Text(78, 4, r.minorHi);
  w.Text(82, 4, r.minorLo);
  w.Text(86, 2, r.moon);
  w.Text(88, 25, r.comment);
  w.Int32(120, r.firstDetail);
  w.Int32(124, r.firstRemark);
  return image;
}

DetailImage Encode(const DetailRecord& r) {
  DetailImage image{};
  Writer w(image);
  w.Text(0, 30, r.area);
  w.Int16(30, r.time);
  w.Text(32, 10, r.species);
  w.Int16(42, r.quantity);
  w.Text(44, 5, r.fishSize);
  w.Text(49, 15, r.method);
  w.Int16(64, r.depth);
  w.Text(66, 15, r.tackle);
  w.Text(81, 15, r.lure);
  w.Text(96, 15, r.lureColor);
  w.Text(111, 5, r.lureSize);
  w.Int32(120, r.dayRecord);
  w.Int32(124, r.nextDetail);
  return image;
}

RemarksImage Encode(const RemarksRecord& r) {
  RemarksImage image{};
  Writer w(image);
  w.Text(0, kRemarksTextLength, r.text);
  w.Int32(75, r.dayRecord);
  w.Int32(79, r.nextRemark);
  return image;
}

IndexImage Encode(const IndexEntry& e) {
  IndexImage image{};
  Writer w(image);
  w.Text(0, 25, e.location);
  w.Text(25, 2, e.year);
  w.Text(27, 2, e.month);
  w.Int16(29, e.dayRecord);
  return image;
}

DayRecord DecodeDayRecord(std::span<const std::uint8_t, kDayRecordLength> image) {
  Reader in(image);
  DayRecord r;
  r.location = in.Text(0, 25);
  r.date = in.Text(25, 6);
  r.airTemp = in.Int16(31);
  r.sky = in.Text(33, 15);
  r.barometer = in.Int16(48);
  r.baroTrend = in.Char(50);
  r.windDirection = in.Text(51, 2);
  r.windVelocity = in.Text(53, 2);
  r.waterTemp = in.Text(55, 2);
  r.waterLevel = in.Int16(57);
  r.levelTrend = in.Char(59);
  r.waterColor = in.Text(60, 10);
  r.majorHi = in.Text(70, 4);
  r.majorLo = in.Text(74, 4);
  r.minorHi = in.Text(78, 4);
  r.minorLo = in.Text(82, 4);
  r.moon = in.Text(86, 2);
  r.comment = in.Text(88, 25);
  r.firstDetail = in.Int32(120);
  r.firstRemark = in.Int32(124);
  return r;
}

DetailRecord DecodeDetailRecord(std::span<const std::uint8_t, kDetailRecordLength> image) {
  Reader in(image);
  DetailRecord r;
  r.area = in.Text(0, 30);
  r.time = in.Int16(30);
  r.species = in.Text(32, 10);
  r.quantity = in.Int16(42);
  r.fishSize = in.Text(44, 5);
  r.method = in.Text(49, 15);
  r.depth = in.Int16(64);
  r.tackle = in.Text(66, 15);
  r.lure = in.Text(81, 15);
  r.lureColor = in.Text(96, 15);
  r.lureSize = in.Text(111, 5);
  r.dayRecord = in.Int32(120);
  r.nextDetail = in.Int32(124);
  return r;
}

RemarksRecord DecodeRemarksRecord(std::span<const std::uint8_t, kRemarksRecordLength> image) {
  Reader in(image);
  RemarksRecord r;
  r.text = in.Text(0, kRemarksTextLength);
  r.dayRecord = in.Int32(75);
  r.nextRemark = in.Int32(79);
  return r;
}

IndexEntry DecodeIndexEntry(std::span<const std::uint8_t, kIndexEntryLength> image) {
  Reader in(image);
  IndexEntry e;
  e.location = in.Text(0, 25);
  e.year = in.Text(25, 2);
  e.month = in.Text(27, 2);
  e.dayRecord = in.Int16(29);
  return e;
}

IndexKey MakeIndexKey(std::string_view location, std::string_view year, std::string_view month) {
  std::string text = FitText(location, 25) + FitText(year, 2) + FitText(month, 2);
  IndexKey key;
  std::memcpy(key.bytes.data(), text.data(), kIndexKeyLength);
  return key;
}

namespace {

// With two places, "0" + the month without its leading blanks, padded, is the
// month with its first blank turned into "0": " 7" is 07, "  " is "0 ".
void ApplyMonthRule(IndexKey& key) {
  if (key.bytes[27] == ' ') key.bytes[27] = '0';
}

}  // namespace

IndexKey KeyFromFileEntry(const IndexEntry& entry) {
  IndexKey key = MakeIndexKey(entry.location, entry.year, entry.month);
  ApplyMonthRule(key);
  return key;
}

IndexKey KeyFromIndexImage(std::span<const std::uint8_t, kIndexEntryLength> image) {
  IndexKey key;
  std::memcpy(key.bytes.data(), image.data(), kIndexKeyLength);
  ApplyMonthRule(key);
  return key;
}

}  // namespace lunker
