// A day typed into the built program in a real terminal, as a user types it.

#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "store/log_files.h"
#include "store/records.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace lunker {
namespace {

using namespace std::chrono_literals;

// A file that can't be opened reads as no bytes, so a missing file shows up as a mismatch or as no
// records, not as an error here.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <std::size_t N>
void Append(std::vector<std::uint8_t>& bytes, const std::array<std::uint8_t, N>& image) {
  bytes.insert(bytes.end(), image.begin(), image.end());
}

// Types one day with two catch lines and three remarks, quits through the menu, then builds the
// same records by hand and compares the files with their encoded bytes. The typed fields follow
// the screen's order, which isn't that of DayRecord, so a key too many or too few would shift the
// fields after it.
TEST(DayEntryEndToEnd, ATypicalDayReachesTheFourFilesByteForByte) {
  TempDir dir;
  TmuxSession terminal(In(dir.path()));
  ToTheMenu(terminal);

  Keys(terminal, "1\r");
  // The wait keeps the keys from being typed before the day screen is up; the later waits do the
  // same for their screens.
  ASSERT_TRUE(terminal.WaitForText("Esc = Quit")) << terminal.Screen();
  Keys(terminal, "6\r1589");     // a one-digit month
  Keys(terminal, "big lake\r");  // lower case
  Keys(terminal, "72\r");        // air temperature
  Keys(terminal, "partly cloudy\r");
  Keys(terminal, "SW");  // fills the field: no Enter
  Keys(terminal, "12");
  Keys(terminal, "29.92");
  Keys(terminal, "-");
  Keys(terminal, "68");     // water temperature
  Keys(terminal, "2.4\r");  // level, rounded to 2
  Keys(terminal, "+");
  Keys(terminal, "stained\r");
  Keys(terminal, "FM");
  // 6 needs Enter, 15 fills the minutes and the last Enter accepts AM; the result is stored on the
  // 24-hour clock as " 615".
  Keys(terminal, "6\r15\r");  // major high 6:15 AM
  Keys(terminal, "0645 \r");  // major low 6:45 PM (any key switches to PM)
  Keys(terminal, "12\r\r");   // minor high 12:00 AM, stored as the hour after midnight
  Keys(terminal, "\r");       // minor low left out
  Keys(terminal, "windy afternoon\r");
  ASSERT_TRUE(terminal.WaitForText("Time: _.:..")) << terminal.Screen();

  Keys(terminal, "7\r30\r");  // 7:30 AM
  Keys(terminal, "north shore weeds\r");
  Keys(terminal, "bass\r");
  Keys(terminal, "3\r");
  Keys(terminal, "14in\r");
  Keys(terminal, "casting\r");
  Keys(terminal, "8\r");
  Keys(terminal, "spinning\r");
  Keys(terminal, "plastic worm\r");
  Keys(terminal, "purple\r");
  Keys(terminal, "6in\r");
  // Four digits fill the time, and the space turns it into PM: 205 + 1200 is stored as 1405.
  Keys(terminal, "0205 \r");  // 2:05 PM
  Keys(terminal, "dam\r");
  Keys(terminal, "walleye\r");
  Keys(terminal, "1\r");
  Keys(terminal, "20in\r");
  Keys(terminal, "trolling\r");
  Keys(terminal, "15\r");
  Keys(terminal, "\r");
  Keys(terminal, "crankbait\r");
  Keys(terminal, "firetiger\r");
  Keys(terminal, "\r");
  ASSERT_TRUE(terminal.WaitForText("Time: _.:..")) << terminal.Screen();
  terminal.Press("Escape");
  ASSERT_TRUE(terminal.WaitForText("1.  _....")) << terminal.Screen();

  Keys(terminal, "Fish were deep in the morning and moved up after noon.\r");
  Keys(terminal, "Wind from the southwest all day.\r");
  Keys(terminal, "Try the dam again next spring.\r");
  // END on a line of its own closes the remarks and isn't stored: three records are expected
  // below, not four.
  Keys(terminal, "END\r");
  ASSERT_TRUE(terminal.WaitForText("MORE Y/N?")) << terminal.Screen();
  Keys(terminal, "N\r");
  ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
  Keys(terminal, "5\r");
  ASSERT_EQ(terminal.WaitForExit(), 0);

  // What the keys above should give. The location is in upper case, the other texts keep the case
  // typed; the one-digit month is padded with a blank, the barometer is in hundredths (29.92 gives
  // 2992) and some numbers, such as the water temperature, stay text.
  DayRecord day;
  day.location = "BIG LAKE";
  day.date = " 61589";
  day.airTemp = 72;
  day.sky = "partly cloudy";
  day.barometer = 2992;
  day.baroTrend = '-';
  day.windDirection = "SW";
  day.windVelocity = "12";
  day.waterTemp = "68";
  day.waterLevel = 2;
  day.levelTrend = '+';
  day.waterColor = "stained";
  day.majorHi = " 615";
  day.majorLo = "1845";
  day.minorHi = "2400";
  day.minorLo = "";
  day.moon = "FM";
  day.comment = "windy afternoon";
  day.firstDetail = 1;
  day.firstRemark = 1;
  std::vector<std::uint8_t> days;
  Append(days, Encode(day));
  EXPECT_EQ(FileBytes(dir.path() / kDayFileName), days);

  std::vector<std::uint8_t> details;
  // The last two numbers are the day record and the next link, both counted from 1: the first line
  // of day 1 leads to record 2, whose link of 0 ends the chain. The remarks below are linked the
  // same way, 1 to 2 to 3.
  Append(details, Encode(DetailRecord{"north shore weeds", 730, "bass", 3, "14in", "casting", 8,
                                      "spinning", "plastic worm", "purple", "6in", 1, 2}));
  Append(details, Encode(DetailRecord{"dam", 1405, "walleye", 1, "20in", "trolling", 15, "",
                                      "crankbait", "firetiger", "", 1, 0}));
  EXPECT_EQ(FileBytes(dir.path() / kDetailFileName), details);

  std::vector<std::uint8_t> remarks;
  Append(remarks,
         Encode(RemarksRecord{"Fish were deep in the morning and moved up after noon.", 1, 2}));
  Append(remarks, Encode(RemarksRecord{"Wind from the southwest all day.", 1, 3}));
  Append(remarks, Encode(RemarksRecord{"Try the dam again next spring.", 1, 0}));
  EXPECT_EQ(FileBytes(dir.path() / kRemarksFileName), remarks);

  std::vector<std::uint8_t> index;
  // The month is padded with a zero here, "06", where the day record's date has a blank.
  Append(index, Encode(IndexEntry{"BIG LAKE", "89", "06", 1}));
  EXPECT_EQ(FileBytes(dir.path() / kIndexFileName), index);
}

// Letters beyond ASCII typed on a UTF-8 terminal: shown as typed, stored as
// their code page 437 bytes, found by the look-up and exported in UTF-8; "€",
// which the code page lacks, is left out. Under the C locale the same keys
// store nothing beyond ASCII.
TEST(DayEntryEndToEnd, LettersBeyondAsciiAreStoredInTheLogsCodePage) {
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    const bool utf8 = std::string(locale) == "C.UTF-8";
    TempDir dir;
    TmuxSession::Options options = In(dir.path());
    options.environment = {std::string("LC_ALL=") + locale};
    TmuxSession terminal(options);
    ToTheMenu(terminal);
    Keys(terminal, "1\r");
    ASSERT_TRUE(terminal.WaitForText("Esc = Quit")) << terminal.Screen();
    Keys(terminal, "6\r1589");
    Keys(terminal, "Lac L\u00e9man\u20ac");
    if (utf8) {
      // The _ right after the n shows that the euro sign took no place in the field.
      ASSERT_TRUE(terminal.WaitForText("Lac L\u00e9man_")) << terminal.Screen();
    }
    Keys(terminal, "\r");
    // One Enter for each field between location and comment, from the air temperature to the minor
    // low.
    for (int field = 0; field < 15; ++field) Keys(terminal, "\r");  // up to the comment
    Keys(terminal, "eau \u00e0 18\u00b0\r");
    ASSERT_TRUE(terminal.WaitForText("Time: _.:..")) << terminal.Screen();
    terminal.Press("Escape");
    ASSERT_TRUE(terminal.WaitForText("1.  _....")) << terminal.Screen();
    Keys(terminal, "Tr\u00e8s bon, 3 brochets\rEND\r");
    ASSERT_TRUE(terminal.WaitForText("MORE Y/N?")) << terminal.Screen();
    Keys(terminal, "N\r");
    ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
    if (utf8) {
      // Upper case reaches the letters beyond ASCII that have a capital, in
      // the stored key as in the search.
      Keys(terminal, "2\rl\u00e9man\r");
      ASSERT_TRUE(terminal.WaitForText("LAC L\u00c9MAN")) << terminal.Screen();
      Keys(terminal, "  \r");  // past Select and Change to Quit
      ASSERT_TRUE(terminal.WaitForText("1. Add Another Day's Fishin'")) << terminal.Screen();
    }
    Keys(terminal, "5\r");
    ASSERT_EQ(terminal.WaitForExit(), 0);

    const std::vector<std::uint8_t> dayBytes = FileBytes(dir.path() / kDayFileName);
    ASSERT_EQ(dayBytes.size(), kDayRecordLength);
    const DayRecord day = DecodeDayRecord(
        std::span<const std::uint8_t, kDayRecordLength>(dayBytes.data(), kDayRecordLength));
    // Nine bytes either way: the e acute is one byte in the code page, stored as its capital \x90;
    // under C it is dropped, and the ninth byte is the blank that pads the field.
    EXPECT_EQ(day.location.substr(0, 9), utf8 ? "LAC L\x90MAN" : "LAC LMAN ");
    EXPECT_EQ(day.comment.substr(0, 9), utf8 ? "eau \x85 18\xf8" : "eau  18  ");
    const std::vector<std::uint8_t> remarkBytes = FileBytes(dir.path() / kRemarksFileName);
    ASSERT_EQ(remarkBytes.size(), kRemarksRecordLength);
    const RemarksRecord remark =
        DecodeRemarksRecord(std::span<const std::uint8_t, kRemarksRecordLength>(
            remarkBytes.data(), kRemarksRecordLength));
    EXPECT_EQ(remark.text.substr(0, 20), utf8 ? "Tr\x8as bon, 3 brochets" : "Trs bon, 3 brochets ");

    if (utf8) {
      const ProcessResult exported = RunProcess({LUNKER_EXPORT_BINARY, dir.str()});
      EXPECT_EQ(exported.status, 0);
      EXPECT_NE(exported.output.find("LAC L\u00c9MAN"), std::string::npos) << exported.output;
      EXPECT_NE(exported.output.find("eau \u00e0 18\u00b0"), std::string::npos) << exported.output;
      EXPECT_NE(exported.output.find("Tr\u00e8s bon, 3 brochets"), std::string::npos)
          << exported.output;
    }
  }
}

// Follows a chain of links through a file of count records: every link must
// name a record of the file, and no record may be reached twice.
template <class Next>
void ExpectChainEndsInsideTheFile(std::int32_t first, std::int32_t count, Next next) {
  std::set<std::int32_t> seen;
  for (std::int32_t n = first; n != 0; n = next(n)) {
    // The range is checked before next reads the record, and a failed ASSERT returns from this
    // function, so next is never handed a number outside the file.
    ASSERT_GE(n, 1);
    ASSERT_LE(n, count);
    ASSERT_TRUE(seen.insert(n).second) << "cycle at record " << n;
  }
}

// Sends a long run of random keys after one day entered in full, ends the program with a signal
// and then reads the four files directly: whole records, one index entry per day, and chains that
// stay inside their files and in their own day.
TEST(DayEntryEndToEnd, RandomKeysNeverCorruptTheLog) {
  TempDir dir;
  std::unique_ptr<TmuxSession> terminal;
  int starts = 0;
  // The random keys may well reach the menu's exit (the arrows move the bar to
  // it); the program is then started again on the same log and the keys go on.
  const auto start = [&] {
    terminal = std::make_unique<TmuxSession>(In(dir.path()));
    ++starts;
    ToTheMenu(*terminal);
  };
  start();
  // A failed ASSERT inside a lambda or helper leaves only that function, so the test has to look
  // for it here and stop.
  ASSERT_FALSE(HasFatalFailure());

  // One whole day first, so that the chains checked below are never all empty.
  Keys(*terminal, "1\r");
  ASSERT_TRUE(terminal->WaitForText("Esc = Quit")) << terminal->Screen();
  // Six digits fill the date without Enter, then comes the location; the 16 Enters leave empty the
  // 15 fields up to the comment and the comment itself.
  Keys(*terminal, "070190pond\r" + std::string(16, '\r'));
  ASSERT_TRUE(terminal->WaitForText("Time: _.:..")) << terminal->Screen();
  // Hour 7, no minutes, AM; the ten Enters then leave the catch line's other ten fields empty.
  Keys(*terminal, "7\r\r\r" + std::string(10, '\r'));
  ASSERT_TRUE(terminal->WaitForText("Time: _.:..")) << terminal->Screen();
  terminal->Press("Escape");
  ASSERT_TRUE(terminal->WaitForText("1.  _....")) << terminal->Screen();
  // An empty line ends the remarks here, as END does in the tests above.
  Keys(*terminal, "a remark\r\r");
  ASSERT_TRUE(terminal->WaitForText("MORE Y/N?")) << terminal->Screen();
  Keys(*terminal, "Y\r");
  ASSERT_TRUE(terminal->WaitForText("Esc = Quit")) << terminal->Screen();

  const std::vector<std::string> named = {"Enter", "Enter",  "Enter", "Escape", "BTab",
                                          "C-t",   "BSpace", "Tab",   "Up",     "Down",
                                          "Left",  "Right",  "F1",    "Home",   "Space"};
  const std::string typed = "0123456789+-~ aEndNYyq.";
  // The seed is fixed and the generator's output is set by the standard, so the same keys are
  // drawn on each run.
  std::mt19937 random(20240601);
  // 60 batches of 40 make 2400 keys, about a third of them named. The exit is looked for after
  // each batch, as the program may have been left by its menu.
  for (int batch = 0; batch < 60; ++batch) {
    for (int k = 0; k < 40; ++k) {
      if (random() % 3 == 0) {
        terminal->Press(named[random() % named.size()]);
      } else {
        terminal->Type(std::string(1, typed[random() % typed.size()]));
      }
    }
    // A wait of 0 ms only looks whether the program has ended. Leaving by the menu gives 0; any
    // other status is a failure.
    if (const std::optional<int> left = terminal->WaitForExit(0ms)) {
      ASSERT_EQ(*left, 0) << "the program failed; its screen:\n" << terminal->Screen();
      start();
      ASSERT_FALSE(HasFatalFailure());
      Keys(*terminal, "1\r");
    }
  }
  // Once the keys sent have been taken, nothing but the signal can end the program.
  std::this_thread::sleep_for(1000ms);
  // The last batch may have ended the program, and the signal below needs a running one.
  if (const std::optional<int> left = terminal->WaitForExit(0ms)) {
    ASSERT_EQ(*left, 0);
    start();
    ASSERT_FALSE(HasFatalFailure());
    Keys(*terminal, "1\r");
    ASSERT_TRUE(terminal->WaitForText("Esc = Quit")) << terminal->Screen();
  }
  terminal->Signal(SIGTERM);
  const std::optional<int> status = terminal->WaitForExit();
  ASSERT_TRUE(status.has_value());
  // 128 plus the signal's number, 143 for SIGTERM, is the status expected of a program ended by
  // it.
  EXPECT_EQ(*status, 128 + SIGTERM);
  RecordProperty("starts", starts);

  const std::vector<std::uint8_t> dayBytes = FileBytes(dir.path() / kDayFileName);
  const std::vector<std::uint8_t> detailBytes = FileBytes(dir.path() / kDetailFileName);
  const std::vector<std::uint8_t> remarksBytes = FileBytes(dir.path() / kRemarksFileName);
  const std::vector<std::uint8_t> indexBytes = FileBytes(dir.path() / kIndexFileName);
  EXPECT_EQ(dayBytes.size() % kDayRecordLength, 0u);
  EXPECT_EQ(detailBytes.size() % kDetailRecordLength, 0u);
  EXPECT_EQ(remarksBytes.size() % kRemarksRecordLength, 0u);
  EXPECT_EQ(indexBytes.size() % kIndexEntryLength, 0u);
  const auto days = static_cast<std::int32_t>(dayBytes.size() / kDayRecordLength);
  const auto details = static_cast<std::int32_t>(detailBytes.size() / kDetailRecordLength);
  const auto remarks = static_cast<std::int32_t>(remarksBytes.size() / kRemarksRecordLength);
  const auto entries = static_cast<std::int32_t>(indexBytes.size() / kIndexEntryLength);
  EXPECT_EQ(days, entries);

  auto detail = [&](std::int32_t n) {
    return DecodeDetailRecord(std::span<const std::uint8_t, kDetailRecordLength>(
        detailBytes.data() + (n - 1) * kDetailRecordLength, kDetailRecordLength));
  };
  auto remark = [&](std::int32_t n) {
    return DecodeRemarksRecord(std::span<const std::uint8_t, kRemarksRecordLength>(
        remarksBytes.data() + (n - 1) * kRemarksRecordLength, kRemarksRecordLength));
  };
  std::set<std::int32_t> indexed;
  for (std::int32_t i = 0; i < entries; ++i) {
    const IndexEntry entry = DecodeIndexEntry(std::span<const std::uint8_t, kIndexEntryLength>(
        indexBytes.data() + i * kIndexEntryLength, kIndexEntryLength));
    EXPECT_GE(entry.dayRecord, 1);
    EXPECT_LE(entry.dayRecord, days);
    indexed.insert(entry.dayRecord);
  }
  // With as many entries as days, numbers within 1 to days and no number twice, each day is
  // indexed exactly once.
  EXPECT_EQ(static_cast<std::int32_t>(indexed.size()), entries);  // one entry per day
  for (std::int32_t d = 1; d <= days; ++d) {
    SCOPED_TRACE("day " + std::to_string(d));
    const DayRecord day = DecodeDayRecord(std::span<const std::uint8_t, kDayRecordLength>(
        dayBytes.data() + (d - 1) * kDayRecordLength, kDayRecordLength));
    ExpectChainEndsInsideTheFile(day.firstDetail, details, [&](std::int32_t n) {
      // A record names a single day, so this also rules out two days sharing part of a chain.
      EXPECT_EQ(detail(n).dayRecord, d);
      return detail(n).nextDetail;
    });
    ExpectChainEndsInsideTheFile(day.firstRemark, remarks, [&](std::int32_t n) {
      EXPECT_EQ(remark(n).dayRecord, d);
      return remark(n).nextRemark;
    });
  }
  // Keeps the loops above from passing on an empty log.
  EXPECT_GE(days, 1);
  RecordProperty("days", days);
}

}  // namespace
}  // namespace lunker
