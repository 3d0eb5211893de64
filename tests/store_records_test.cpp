/*
 * Checks the log's fixed-width binary records byte by byte. Expected images are put together by
 * hand with Bytes and compared with what Encode makes, so a mistake that encoding and decoding
 * share cannot cancel itself out. Round trips then check decoding, first on sample values and then
 * on random bytes, and a fixture log supplies records read from a file. The last tests cover the
 * index key, whose text is location, year and month at fixed widths.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "store/records.h"

namespace lunker {
namespace {

// Builds an expected byte image piece by piece, independently of the codec.
struct Bytes {
  // Zeros are kept like other bytes, since appending a char never ends a std::string.
  std::string data;
  Bytes& Text(std::string_view s) {
    data += s;
    return *this;
  }
  Bytes& Raw(std::initializer_list<int> bytes) {
    for (int b : bytes) data += static_cast<char>(b);
    return *this;
  }
  // Strings of different lengths are never equal, so a missing or extra byte fails as well as a
  // wrong one.
  template <std::size_t N>
  bool Equals(const std::array<std::uint8_t, N>& image) const {
    return data == std::string(image.begin(), image.end());
  }
};

// Covers the layout's edge cases: a negative number, a text too long for its field, an empty text,
// and a link made of four different bytes, so that a wrong byte order shows.
DayRecord SampleDay() {
  DayRecord r;
  r.location = "TOLEDO BEND";
  r.date = " 50789";
  r.airTemp = -7;
  r.sky = "PARTLY CLOUDY WITH RAIN";  // cut at 15
  r.barometer = 3012;
  r.baroTrend = '+';
  r.windDirection = "SE";
  r.windVelocity = " 5";
  r.waterTemp = "84";
  r.waterLevel = 300;
  r.levelTrend = '-';
  r.waterColor = "green";
  r.majorHi = " 930";
  r.majorLo = "1415";
  r.minorHi = "2405";
  r.minorLo = "";
  r.moon = "fq";
  r.comment = "topwater at dawn";
  r.firstDetail = 41;
  r.firstRemark = 0x01020304;
  return r;
}

TEST(StoreRecords, DayRecordImageMatchesTheLayout) {
  Bytes want;
  // Numbers are stored low byte first in two's complement: -7 is 0xFFF9, written F9 FF, and 3012
  // is 0x0BC4, written C4 0B. Texts are padded with blanks, so the empty minorLo becomes four of
  // them.
  want.Text("TOLEDO BEND              ")
      .Text(" 50789")
      .Raw({0xF9, 0xFF})
      .Text("PARTLY CLOUDY W")
      .Raw({0xC4, 0x0B})
      .Text("+")
      .Text("SE")
      .Text(" 5")
      .Text("84")
      .Raw({0x2C, 0x01})
      .Text("-")
      .Text("green     ")
      .Text(" 930")
      .Text("1415")
      .Text("2405")
      .Text("    ")
      .Text("fq")
      .Text("topwater at dawn         ")
      .Raw({0, 0, 0, 0, 0, 0, 0})
      .Raw({41, 0, 0, 0})
      .Raw({4, 3, 2, 1});
  // Checks the hand-made image itself before it is compared: 113 bytes of fields, 7 reserved and 8
  // for the two links make 128.
  ASSERT_EQ(want.data.size(), kDayRecordLength);
  EXPECT_TRUE(want.Equals(Encode(SampleDay())));
}

TEST(StoreRecords, DetailRecordImageMatchesTheLayout) {
  DetailRecord r;
  r.area = "north point";
  r.time = 2405;
  r.species = "crappie";
  r.quantity = 22;
  r.fishSize = "1-2lb";
  r.method = "casting";
  r.depth = -1;
  r.tackle = "ultralight";
  r.lure = "minnow";
  r.lureColor = "silver";
  r.lureSize = "1/16oz";  // cut at 5
  r.dayRecord = 3;
  r.nextDetail = 0;
  Bytes want;
  // The time is a number here, 2405 or 0x0965, while the day record holds its times as four
  // characters.
  want.Text("north point                   ")
      .Raw({0x65, 0x09})
      .Text("crappie   ")
      .Raw({22, 0})
      .Text("1-2lb")
      .Text("casting        ")
      .Raw({0xFF, 0xFF})
      .Text("ultralight     ")
      .Text("minnow         ")
      .Text("silver         ")
      .Text("1/16o")
      .Raw({0, 0, 0, 0})
      .Raw({3, 0, 0, 0})
      .Raw({0, 0, 0, 0});
  ASSERT_EQ(want.data.size(), kDetailRecordLength);
  EXPECT_TRUE(want.Equals(Encode(r)));
}

TEST(StoreRecords, RemarksAndIndexImagesMatchTheLayout) {
  Bytes remark;
  // The text takes 75 bytes, 5 letters and 70 blanks, and the two links take 8. The second link is
  // the largest signed 32-bit value.
  remark.Text("Slow.").Text(std::string(70, ' ')).Raw({3, 0, 0, 0}).Raw({0xFF, 0xFF, 0xFF, 0x7F});
  ASSERT_EQ(remark.data.size(), kRemarksRecordLength);
  EXPECT_TRUE(remark.Equals(Encode(RemarksRecord{"Slow.", 3, 0x7FFFFFFF})));

  Bytes empty;
  empty.Text(std::string(75, ' ')).Raw({1, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(empty.Equals(Encode(RemarksRecord{"", 1, 0})));

  Bytes entry;
  // The record number takes only two bytes here, against four for links elsewhere; -32767 is
  // 0x8001, so 01 comes first.
  entry.Text("LAKE O THE PINES         ").Text("90").Text("12").Raw({0x01, 0x80});
  ASSERT_EQ(entry.data.size(), kIndexEntryLength);
  EXPECT_TRUE(entry.Equals(Encode(IndexEntry{"LAKE O THE PINES", "90", "12", -32767})));
}

TEST(StoreRecords, DecodeKeepsEveryFieldAtItsStoredWidth) {
  // Decoding does not trim: padding comes back as part of the text, so comparisons need the full
  // width.
  DayRecord day = DecodeDayRecord(Encode(SampleDay()));
  EXPECT_EQ(day.location, "TOLEDO BEND              ");
  EXPECT_EQ(day.sky, "PARTLY CLOUDY W");
  EXPECT_EQ(day.minorLo, "    ");
  EXPECT_EQ(day.airTemp, -7);
  EXPECT_EQ(day.barometer, 3012);
  EXPECT_EQ(day.baroTrend, '+');
  EXPECT_EQ(day.levelTrend, '-');
  EXPECT_EQ(day.waterLevel, 300);
  EXPECT_EQ(day.firstDetail, 41);
  EXPECT_EQ(day.firstRemark, 0x01020304);
  // Encoding what was decoded gives the same image again.
  EXPECT_EQ(Encode(day), Encode(SampleDay()));

  IndexEntry e = DecodeIndexEntry(Encode(IndexEntry{"LAKE", " 9", " 5", 2114}));
  EXPECT_EQ(e.location, FitText("LAKE", 25));
  EXPECT_EQ(e.year, " 9");
  EXPECT_EQ(e.month, " 5");
  EXPECT_EQ(e.dayRecord, 2114);
}

// Any bytes at all decode, and encoding them back changes nothing but the
// reserved bytes, which are always written as zeros.
TEST(StoreRecords, ArbitraryBytesDecodeAndReencodeWithReservedZeroed) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    DayImage day;
    DetailImage detail;
    RemarksImage remark;
    IndexImage entry;
    for (auto& b : day) b = static_cast<std::uint8_t>(random());
    for (auto& b : detail) b = static_cast<std::uint8_t>(random());
    for (auto& b : remark) b = static_cast<std::uint8_t>(random());
    for (auto& b : entry) b = static_cast<std::uint8_t>(random());

    DayImage dayWant = day;
    // Bytes 113 to 119 lie between the comment and firstDetail; in a detail record the gap is 116
    // to 119, before dayRecord. The other two images have no gap and must come back unchanged.
    std::fill(dayWant.begin() + 113, dayWant.begin() + 120, 0);
    EXPECT_EQ(Encode(DecodeDayRecord(day)), dayWant);
    DetailImage detailWant = detail;
    std::fill(detailWant.begin() + 116, detailWant.begin() + 120, 0);
    EXPECT_EQ(Encode(DecodeDetailRecord(detail)), detailWant);
    EXPECT_EQ(Encode(DecodeRemarksRecord(remark)), remark);
    EXPECT_EQ(Encode(DecodeIndexEntry(entry)), entry);
  }
}

TEST(StoreRecords, ForeignDayRecordDecodes) {
  std::ifstream in(std::string(LUNKER_FIXTURES) + "/foreign-log/LUNKLDG.HDR", std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  // Must stop the test on a wrong size, because the spans below point at fixed offsets. A fixture
  // that cannot be opened gives no bytes and ends here.
  ASSERT_EQ(bytes.size(), 4 * kDayRecordLength);
  DayRecord first =
      DecodeDayRecord(std::span<const std::uint8_t, kDayRecordLength>(bytes.data(), 128));
  EXPECT_EQ(first.location, FitText("TOLEDO BEND", 25));
  EXPECT_EQ(first.date, "062191");
  EXPECT_EQ(first.airTemp, 88);
  EXPECT_EQ(first.barometer, 2995);
  EXPECT_EQ(first.baroTrend, '-');
  EXPECT_EQ(first.windDirection, "SE");
  EXPECT_EQ(first.windVelocity, " 5");
  EXPECT_EQ(first.waterLevel, -3);
  EXPECT_EQ(first.majorLo, " 5  ");
  EXPECT_EQ(first.minorHi, "2410");
  EXPECT_EQ(first.minorLo, "    ");
  EXPECT_EQ(first.comment, FitText("topwater at dawn", 25));
  EXPECT_EQ(first.firstDetail, 1);
  EXPECT_EQ(first.firstRemark, 1);
  DayRecord third =
      DecodeDayRecord(std::span<const std::uint8_t, kDayRecordLength>(bytes.data() + 2 * 128, 128));
  EXPECT_EQ(third.airTemp, -7);
  EXPECT_EQ(third.majorHi, " 7 5");
}

TEST(StoreRecords, KeyFromFileEntryMonthRule) {
  struct Case {
    const char* year;
    const char* month;
    const char* keyTail;
  };
  // Only a blank first character of the month turns into 0: " 7" gives "07" and two blanks give "0
  // ". The year keeps its blanks, so " 9" stays as it is.
  for (const Case& c :
       {Case{"91", " 7", "9107"}, Case{"91", "11", "9111"}, Case{"91", "  ", "910 "},
        Case{"91", "06", "9106"}, Case{" 9", " 5", " 905"}, Case{"  ", "1 ", "  1 "}}) {
    IndexEntry entry{"TOLEDO", c.year, c.month, 1};
    IndexKey key = KeyFromFileEntry(entry);
    EXPECT_EQ(key.Text(), FitText("TOLEDO", 25) + c.keyTail) << c.year << "|" << c.month;
    // Both ways to a key must follow the same rule, or one stored entry would have two different
    // keys.
    EXPECT_EQ(KeyFromIndexImage(Encode(entry)), key) << c.year << "|" << c.month;
  }
}

TEST(StoreRecords, MakeIndexKeyPadsAndCuts) {
  const IndexKey key = MakeIndexKey("LAKE", "89", "05");
  EXPECT_EQ(key.Text(), FitText("LAKE", 25) + "8905");
  EXPECT_EQ(key.location(), FitText("LAKE", 25));
  EXPECT_EQ(key.year(), "89");
  EXPECT_EQ(key.month(), "05");
  // Each part is cut or padded on its own: the location ends at Y, "1989" keeps "19", and "5"
  // becomes "5 " with no zero put in.
  EXPECT_EQ(MakeIndexKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ12", "1989", "5").Text(),
            "ABCDEFGHIJKLMNOPQRSTUVWXY195 ");
  // Blank padding sorts a location before any longer one it begins.
  EXPECT_LT(MakeIndexKey("LAKE", "99", "12"), MakeIndexKey("LAKE A", "00", "01"));
}

}  // namespace
}  // namespace lunker
