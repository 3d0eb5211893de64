#include "shell/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/system_error.h"
#include "review/look_up.h"
#include "session/session.h"
#include "store/records.h"
#include "support/screen_fixture.h"
#include "support/test_year.h"

namespace lunker {
namespace {

using std::chrono::milliseconds;

// Start-up opens the log itself, so the fixture's own handle on it is closed first.
class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() { f.log.reset(); }

  bool RunStartUp(FileSystem& fs) {
    return f.Run([&] { result.emplace(StartUp(f.console, fs, log, kTestYear)); });
  }
  bool RunStartUp() { return RunStartUp(f.fs); }

  template <class Image>
  void WriteRecords(const char* name, const std::vector<Image>& images) {
    std::ofstream out(f.dir.path() / name, std::ios::binary | std::ios::trunc);
    for (const Image& image : images)
      out.write(reinterpret_cast<const char*>(image.data()), image.size());
  }

  ScreenFixture f;
  std::optional<ColourScheme> result;
  std::optional<Log> log;  // the log as start-up opened it
};

TEST_F(StartUpTest, FirstStartCreatesEmptyLogAndShowsWelcome) {
  const auto fresh = f.dir.path() / "fresh";
  std::filesystem::create_directory(fresh);
  PosixFileSystem fs(fresh.string());
  f.Type("x");

  ASSERT_TRUE(RunStartUp(fs));

  for (const char* name : {kDayFileName, kDetailFileName, kRemarksFileName, kIndexFileName}) {
    ASSERT_TRUE(std::filesystem::exists(fresh / name)) << name;
    EXPECT_EQ(std::filesystem::file_size(fresh / name), 0u) << name;
  }
  EXPECT_EQ(f.device.pauses, std::vector<milliseconds>{milliseconds(1500)});
  EXPECT_EQ(log->dayCount(), 0);
  EXPECT_EQ(log->index().count(), 0);
}

TEST_F(StartUpTest, WelcomeScreenLayout) {
  WelcomeScreen(f.console);

  EXPECT_EQ(f.TextAt(7, 33, 19), "W  E  L  C  O  M  E");
  EXPECT_EQ(f.TextAt(9, 40, 4), "T  O");
  EXPECT_EQ(f.TextAt(11, 36, 12), "LUNKERLEDGER");
  EXPECT_EQ(f.ColoursAt(11, 36), (ColourPair{15, 0}));
  EXPECT_EQ(f.TextAt(20, 30, 24), "System Initializing.....");
  EXPECT_EQ(f.ColoursAt(20, 48), (ColourPair{7, 0}));
  // The dots follow the text at once, and blink.
  for (int column = 49; column <= 53; ++column)
    EXPECT_EQ(f.ColoursAt(20, column), (ColourPair{23, 0})) << column;
  EXPECT_EQ(f.ColoursAt(1, 1), (ColourPair{15, 0}));  // cleared in bright white on black
  EXPECT_EQ(f.device.pauses, std::vector<milliseconds>{milliseconds(1500)});
}

TEST_F(StartUpTest, StoredDaysShowNoWelcomeAndIndexIsSortedInMemory) {
  DayRecord day;
  day.location = "LAKE";
  WriteRecords(kDayFileName, std::vector<DayImage>(3, Encode(day)));
  // Written in storage order, not key order; one month kept with its leading
  // blank; 1995 is earlier than 2026 although "95" is after "26" as text.
  WriteRecords(kIndexFileName, std::vector<IndexImage>{
                                   Encode(IndexEntry{"SMITH LAKE", "23", "11", 1}),
                                   Encode(IndexEntry{"BIG RIVER", "26", " 7", 2}),
                                   Encode(IndexEntry{"BIG RIVER", "95", "05", 3}),
                               });
  f.Type("x");

  ASSERT_TRUE(RunStartUp());

  EXPECT_TRUE(f.device.pauses.empty());
  EXPECT_EQ(log->dayCount(), 3);
  EXPECT_EQ(log->indexCount(), 3);
  ASSERT_EQ(log->index().count(), 3);
  EXPECT_EQ(log->index().at(1).key, MakeIndexKey("BIG RIVER", "95", "05"));
  EXPECT_EQ(log->index().at(2).key, MakeIndexKey("BIG RIVER", "26", "07"));
  EXPECT_EQ(log->index().at(3).key, MakeIndexKey("SMITH LAKE", "23", "11"));
  EXPECT_EQ(log->index().at(1).dayRecord, 3);
  // The file itself keeps the order in which the days were stored.
  EXPECT_EQ(f.FileBytes(kIndexFileName)[0], 'S');
}

// Neither the title nor the menu needs the index's order, so the sort is owed
// until a look-up needs it; it then runs as work that Ctrl-C may cut short.
TEST_F(StartUpTest, TheIndexSortWaitsForTheFirstLookUp) {
  DayRecord day;
  day.location = "LAKE";
  WriteRecords(kDayFileName, std::vector<DayImage>(2, Encode(day)));
  WriteRecords(kIndexFileName, std::vector<IndexImage>{Encode(IndexEntry{"POND", "91", "06", 1}),
                                                       Encode(IndexEntry{"LAKE", "91", "06", 2})});
  std::vector<std::pair<bool, bool>> interruptible;  // (begun, sort still owed)
  f.device.onInterruptible = [&](bool begun) {
    interruptible.emplace_back(begun, log->IndexSortOwed());
  };
  f.Type("x");

  ASSERT_TRUE(RunStartUp());
  EXPECT_TRUE(log->IndexSortOwed());
  EXPECT_TRUE(interruptible.empty());

  Session session{f.console, *result, *log, f.printer};
  ASSERT_FALSE(f.Run([&] { LookUp(session, 2); }));  // stopped at its first question
  EXPECT_EQ(interruptible, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
  ASSERT_EQ(log->index().count(), 2);
  EXPECT_EQ(log->index().at(1).dayRecord, 2);
  EXPECT_EQ(log->index().at(2).dayRecord, 1);
}

struct TitleCase {
  bool colour;
  ColourPair name;
};

class TitleScreenTest : public StartUpTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleScreenTest, TitlePositionsAndSchemeFollowTheDisplay) {
  f.device.colour = GetParam().colour;
  const ColourScheme scheme =
      GetParam().colour ? ColourScheme::Colour() : ColourScheme::Monochrome();

  // No key: start-up stops in the title's wait, with the title on the screen.
  ASSERT_FALSE(RunStartUp());

  EXPECT_EQ(f.TextAt(7, 30, 14), "  LUNKERLEDGER");
  EXPECT_EQ(f.TextAt(9, 34, 8), "Ver. 1.5");
  for (auto [row, column] : {std::pair{7, 30}, {7, 32}, {7, 43}, {9, 34}, {9, 41}})
    EXPECT_EQ(f.ColoursAt(row, column), GetParam().name) << row << "," << column;
  EXPECT_EQ(f.RowText(25), std::string("Press any key to Continue...") + std::string(52, ' '));
  EXPECT_EQ(f.ColoursAt(25, 1), scheme.normal);
  EXPECT_EQ(f.ColoursAt(12, 60), scheme.normal);  // the welcome is cleared away
  EXPECT_FALSE(f.console.Cursor().visible);
  EXPECT_EQ(f.console.Cursor().startLine, scheme.cursorLine);
  EXPECT_EQ(f.console.Cursor().stopLine, scheme.cursorLine);

  f.Type("x");
  ASSERT_TRUE(RunStartUp());
  EXPECT_EQ(result->normal, scheme.normal);
  EXPECT_EQ(result->status, scheme.status);
  EXPECT_EQ(result->section, scheme.section);
}

INSTANTIATE_TEST_SUITE_P(Displays, TitleScreenTest,
                         ::testing::Values(TitleCase{true, {12, 1}}, TitleCase{false, {15, 0}}));

// A display test that fails outright is the one failure start-up survives.
class FailingDisplayDevice : public ScriptedDevice {
 public:
  bool ColourDisplay() override { throw std::runtime_error("no graphics mode"); }
};

TEST_F(StartUpTest, FailingDisplayTestChoosesMonochromeAndGoesOn) {
  FailingDisplayDevice device;
  Console console(device);
  device.Type("x");

  ASSERT_TRUE(f.Run([&] { result.emplace(StartUp(console, f.fs, log, kTestYear)); }));

  EXPECT_EQ(result->normal, ColourScheme::Monochrome().normal);
  EXPECT_EQ(result->section, ColourScheme::Monochrome().section);
  EXPECT_EQ(console.CellAt(2, 31).bg, 0);  // the heading drawn on black
}

TEST_F(StartUpTest, AnArrowEndsTheTitleAndTheHeadingBoxIsDrawn) {
  f.Press(keys::kUp);
  f.Type("3");

  ASSERT_TRUE(RunStartUp());

  EXPECT_EQ(f.device.KeysLeft(), 1u);  // only the title's key was consumed
  EXPECT_EQ(f.TextAt(1, 30, 21), "\xC9" + std::string(19, '\xCD') + "\xBB");
  EXPECT_EQ(f.TextAt(2, 30, 21), "\xBA   LUNKERLEDGER    \xBA");
  EXPECT_EQ(f.TextAt(3, 30, 21), "\xC8" + std::string(19, '\xCD') + "\xBC");
  const ColourScheme& scheme = *result;
  EXPECT_EQ(f.ColoursAt(1, 30), scheme.normal);
  EXPECT_EQ(f.ColoursAt(2, 30), scheme.normal);
  EXPECT_EQ(f.ColoursAt(2, 31), scheme.SectionColours());
  EXPECT_EQ(f.ColoursAt(2, 49), scheme.SectionColours());
  EXPECT_EQ(f.ColoursAt(2, 50), scheme.normal);
  // The rest of the screen is cleared: the title and its prompt are gone.
  EXPECT_EQ(f.RowText(7), std::string(80, ' '));
  EXPECT_EQ(f.RowText(25), std::string(80, ' '));
  EXPECT_EQ(f.ColoursAt(25, 1), scheme.normal);
  EXPECT_FALSE(f.console.Cursor().visible);
}

TEST_F(StartUpTest, LogInUseStopsBeforeAnyScreen) {
  f.ReopenLog();  // the fixture holds the log like a first instance would
  f.Type("x");

  try {
    RunStartUp();
    FAIL() << "a second start on a log in use went on";
  } catch (const SystemError& error) {
    EXPECT_NE(std::string(error.what()).find(kDayFileName), std::string::npos) << error.what();
  }
  EXPECT_TRUE(f.device.pauses.empty());
  EXPECT_EQ(f.device.KeysLeft(), 1u);
}

TEST_F(StartUpTest, DayFileThatCannotBeOpenedIsNamed) {
  // A directory where the day file belongs fails to open even for root.
  const auto broken = f.dir.path() / "broken";
  std::filesystem::create_directories(broken / kDayFileName);
  PosixFileSystem fs(broken.string());

  try {
    RunStartUp(fs);
    FAIL() << "start-up went on without a log";
  } catch (const SystemError& error) {
    EXPECT_NE(std::string(error.what()).find(kDayFileName), std::string::npos) << error.what();
  }
  EXPECT_TRUE(f.device.pauses.empty());
}

}  // namespace
}  // namespace lunker
