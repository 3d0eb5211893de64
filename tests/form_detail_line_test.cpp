#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "form/detail_line.h"
#include "support/day_typing.h"
#include "support/scripted_device.h"

namespace lunker {
namespace {

// A caller that keeps what is typed as it goes is told the line after each
// field taken, the time first, and a null line when Esc in the next time
// drops the line begun; a refused number is not told.
TEST(TypeDetailLine, TellsTheCallerOfEachFieldTaken) {
  ScreenFixture f;
  f.Type("9\r30\r");
  Field(f, "north bay", 30);
  Field(f, "bass", 10);
  f.Type("1e9");  // too large for the log: refused, and typed again
  for (const char* typed : {"2", "14in", "casting", "12", "spin", "worm", "purple", "6in"}) {
    Field(f, typed, 15);
  }
  f.Press(keys::kEsc);
  FieldEditor editor(f.console, f.scheme);
  std::vector<std::optional<DetailRecord>> told;
  const FieldTaken keep = [&told](const DetailRecord* line) {
    told.push_back(line ? std::optional<DetailRecord>(*line) : std::nullopt);
  };
  std::vector<bool> ended;
  ASSERT_TRUE(f.Run([&] {
    for (;;) {
      DetailRecord line;
      const bool done =
          TypeDetailLine(f.console, f.scheme, editor, 16, line, LineTyping::NewLine, keep);
      ended.push_back(done);
      if (!done) return;
    }
  }));
  EXPECT_EQ(ended, (std::vector<bool>{true, false}));
  ASSERT_EQ(told.size(), 12u);  // eleven fields, then the drop
  ASSERT_TRUE(told[0]);
  EXPECT_EQ(told[0]->time, 930);
  EXPECT_EQ(told[0]->area, "");
  ASSERT_TRUE(told[10]);
  DetailRecord expected = SampleDetail(930);
  expected.area = "north bay";
  EXPECT_EQ(Encode(*told[10]), Encode(expected));
  EXPECT_FALSE(told[11]);
  EXPECT_EQ(f.device.beeps, 1);
}

}  // namespace
}  // namespace lunker
